// Answers that any host on the network can send a client looking for its supervisor:
// the input, after four bytes of the sender's address, is unpacked as a message and read
// as a redirect, as the first answer to a discovery and as an answer findSupervisor
// collects, each against a list that already names the sender half of the time. A
// redirect names a host only when it carries one; a list never gains a name twice, nor
// more than one entry per answer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/VxDebug.h"
#include "core/VxHostname.h"
#include "core/VxString.h"
#include "core/VxTypeCodes.h"
#include "fuzz/FuzzCheck.h"
#include "net/VxDomain.h"
#include "net/VxMessage.h"
#include "net/VxSelectionAnswer.h"

using fuzzcheck::check;

namespace {

int count(const VxHostnameList& list, const VxString& name) {
    int n = 0;
    for (int i = 0; i < list.length(); ++i)
        n += list.get(i)->host() == name;
    return n;
}

}  // namespace

// Unregistered classes are logged; the log would drown the fuzzer's output.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vx_debug_filename(VxString("/dev/null"), 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 20)) return 0;
    const int sender =
        static_cast<int>((static_cast<uint32_t>(data[0]) << 24) | (data[1] << 16) | (data[2] << 8) | data[3]);
    std::vector<char> bytes(data + 4, data + size);
    VxMessage answer;
    answer.unpack(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));
    answer.address(VxAddress(sender));
    const VxString text = answer.address().stringvalue();

    VxString host("unchanged");
    const bool redirect = vx_redirect_host(answer, host);
    const bool hasHost = answer.content() != nullptr && answer.content()->type() == vxtype::VxHostname;
    check(redirect == hasHost);
    check(redirect ? host == static_cast<VxHostname*>(answer.content())->host()
                   : host == VxString("unchanged"));

    const bool known = (data[3] & 1) != 0;
    VxHostnameList hosts;
    hosts.pushOwned(new VxHostname(VxString("supervisor"), 0));
    if (known) hosts.pushOwned(new VxHostname(text, 4000));
    const int before = hosts.length();
    check(vx_discovered_host(answer, hosts) == text);
    check(hosts.length() == (known ? before : before + 1) && count(hosts, text) == 1);
    check(hosts.get(hosts.length() - 1)->host() == text);

    VxHostnameList found;
    if (known) found.pushOwned(new VxHostname(text, 0, 7));
    const bool hasDomain = answer.content() != nullptr && answer.content()->type() == vxtype::VxDomain;
    const bool added = vx_found_supervisor(answer, found);
    check(added == (hasDomain && !known));
    check(vx_found_supervisor(answer, found) == false);
    check(found.length() == ((known || added) ? 1 : 0));
    if (added) {
        const VxHostname* h = found.get(0);
        check(h->host() == text && h->port() == 0 &&
              h->id() == static_cast<VxDomain*>(answer.content())->id());
    }
    return 0;
}
