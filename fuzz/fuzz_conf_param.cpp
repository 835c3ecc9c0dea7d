// Configuration keys and values come from files anyone may edit: every translation must
// end without a fault. The input splits at its first "=" into key and value.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "config/VxConfParam.h"
#include "config/VxConst.h"
#include "core/VxString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const char* text = reinterpret_cast<const char*>(data);
    const void* eq = std::memchr(text, '=', size);
    const size_t split = eq != nullptr ? static_cast<size_t>(static_cast<const char*>(eq) - text) : size;
    const VxString key(text, static_cast<int>(split));
    const VxString value =
        split < size ? VxString(text + split + 1, static_cast<int>(size - split - 1)) : VxString();
    const VxString whole(text, static_cast<int>(size));

    vx_conf_param_to_string_or_integer(key, value);
    const int preempt = vx_preempt_policy_int(whole);
    if (preempt < -1 || preempt > 3) std::abort();
    const int share = vx_smart_share_mode_int(whole);
    if (share != 0 && share != 1) std::abort();
    const int exec = vx_worker_exec_mode_int(whole);
    if (exec < -1 || exec > 1) std::abort();
    vxCONST(whole);
    return 0;
}
