#ifndef VX_FUZZ_FUZZREPLY_H
#define VX_FUZZ_FUZZREPLY_H

#include <cstddef>
#include <cstdint>

#include "config/VxDefaultsTesting.h"
#include "core/VxDebug.h"
#include "core/VxTimeTesting.h"
#include "net/VxClient.h"
#include "net/VxClientTesting.h"
#include "net/VxMessage.h"

// Received reply bytes read as a client reads them, for the fuzz targets that judge
// replies: no log, no configuration file, no pauses.
namespace fuzzreply {

inline void noPause(int) {}

inline VxClient*& client() {
    static VxClient* c = nullptr;
    return c;
}

// Called once from LLVMFuzzerInitialize.
inline void init() {
    vx_debug_filename(VxString("/dev/null"), 0);
    _vx_client_config_set_path(VxString("/nonexistent/vx.conf"));
    _vx_time_sleep_hook(&noPause);
    client() = new VxClient();
}

// The bytes as one received reply: false when the client takes them as no reply.
inline bool read(const uint8_t* data, size_t size, VxMessage& reply) {
    return _vx_client_reply(*client(), reinterpret_cast<const char*>(data), static_cast<int>(size), reply,
                            false);
}

}  // namespace fuzzreply

#endif
