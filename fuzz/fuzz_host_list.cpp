// Host-list texts come from the environment and the client configuration file. Reading
// one must never fault, every host must be one token of the text, and adding the same
// hosts again must add none.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/VxClientConfig.h"
#include "config/VxDefaultsTesting.h"
#include "core/VxHostname.h"
#include "core/VxString.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

VxClientConfig* config = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A client configuration file that does not exist, in a directory of our own: the
    // machine's own is never read.
    char dir[] = "/tmp/vxfuzz.XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    _vx_client_config_set_path(VxString((std::string(dir) + "/vx.conf").c_str()));
    for (const char* name : {"VX_SUPERVISOR", "VX_DOMAIN", "VX_DIR"})
        unsetenv(name);
    config = new VxClientConfig();
    rmdir(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    std::vector<char> input(data, data + size);
    const VxString text(input.empty() ? "" : input.data(), static_cast<int>(input.size()));

    // The tokens: runs of bytes other than blanks and commas.
    std::vector<std::string> tokens;
    std::string token;
    for (char c : input) {
        if (c != ' ' && c != ',') {
            token += c;
        } else if (!token.empty()) {
            tokens.push_back(token);
            token.clear();
        }
    }
    if (!token.empty()) tokens.push_back(token);

    VxHostnameList& hosts = config->supervisor_hosts();
    config->supervisor_hosts(text);
    check(config->vx_supervisor().length() == text.length());
    check(hosts.length() == static_cast<int>(tokens.size()));
    for (int i = 0; i < hosts.length(); ++i) {
        const VxHostname* h = hosts.get(i);
        check(h->port() == 0);
        check(std::string(h->host().value(), static_cast<size_t>(h->host().length())) ==
              tokens[static_cast<size_t>(i)]);
    }
    for (const std::string& t : tokens)
        config->add_supervisor_host(new VxHostname(VxString(t.data(), static_cast<int>(t.size()))));
    check(hosts.length() == static_cast<int>(tokens.size()));
    hosts.clear();
    return 0;
}
