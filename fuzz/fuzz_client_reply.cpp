// Feeds received bytes into one reused reply message, as the client does exchange after
// exchange, and applies the client's reply rules to each. The input is a selector byte
// (bit 0: the rules of a poll), two bytes giving where the first answer ends, and the
// bytes of two answers. After each answer the reply must read exactly as a fresh message
// reading the same bytes, the result must follow the tag (0 and 5 fail, anything else
// succeeds), and each failure must pause once, within its range, through the pause hook.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "config/VxDefaultsTesting.h"
#include "core/VxDebug.h"
#include "core/VxString.h"
#include "core/VxTimeTesting.h"
#include "fuzz/FuzzCheck.h"
#include "net/VxClient.h"
#include "net/VxClientTesting.h"
#include "net/VxMessage.h"

namespace {

std::vector<int> pauses;
void recordPause(int seconds) { pauses.push_back(seconds); }

VxClient* client = nullptr;

bool sameAsFresh(const VxMessage& reused, const VxMessage& fresh) {
    return reused.tag() == fresh.tag() && reused.user() == fresh.user() &&
           reused.domain() == fresh.domain() && reused.vexodomain() == fresh.vexodomain() &&
           reused.vexoregion() == fresh.vexoregion() && reused.version() == fresh.version() &&
           reused.contenttype() == fresh.contenttype() &&
           reused.macaddress().value() == fresh.macaddress().value() &&
           (reused.content() == nullptr) == (fresh.content() == nullptr) &&
           (reused.content() == nullptr || reused.content()->type() == fresh.content()->type());
}

void answer(VxMessage& reply, const char* bytes, int length, bool polled) {
    pauses.clear();
    const bool ok = _vx_client_reply(*client, bytes, length, reply, polled);

    std::vector<char> copy(bytes, bytes + length);
    VxMessage fresh;
    fresh.unpack(copy.empty() ? nullptr : copy.data(), length);
    fuzzcheck::check(sameAsFresh(reply, fresh));

    const int tag = reply.tag();
    fuzzcheck::check(ok == (tag != 0 && tag != 5));
    fuzzcheck::check(client->rejected() == (tag == 5));
    if (ok) {
        fuzzcheck::check(pauses.empty());
    } else {
        const int most = tag == 0 && polled ? 20 : 10;
        fuzzcheck::check(pauses.size() == 1 && pauses[0] >= 1 && pauses[0] <= most);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vx_debug_filename(VxString("/dev/null"), 0);
    _vx_client_config_set_path(VxString("/nonexistent/vx.conf"));
    _vx_time_sleep_hook(&recordPause);
    client = new VxClient();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > (1u << 20)) return 0;
    const bool polled = (data[0] & 1) != 0;
    size_t split = (static_cast<size_t>(data[1]) << 8) | data[2];
    const char* rest = reinterpret_cast<const char*>(data + 3);
    const size_t length = size - 3;
    if (split > length) split = length;

    VxMessage reply;
    answer(reply, rest, static_cast<int>(split), polled);
    answer(reply, rest + split, static_cast<int>(length - split), polled);
    return 0;
}
