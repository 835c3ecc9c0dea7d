// Environment texts travel in job records, su's output comes from a user's login scripts
// and the binary and XML forms come from peers: none of them may make the environment
// fault. Whatever was read, the text form written back must read back as exactly the
// items it wrote: every variable and mount whose line reads back, none that does not.
// The first byte chooses the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "config/VxEnv.h"
#include "config/VxEnvTesting.h"
#include "core/VxDebug.h"
#include "core/VxString.h"
#include "core/VxStringList.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

std::string bytes(const VxString& s) { return std::string(s.value(), static_cast<size_t>(s.length())); }

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The line "name=value" reads back as this variable: the name ends at the first "=" and
// the line at a line feed, except for a shell function, which ends at its first "\n}".
bool variableLine(const std::string& name, const std::string& value) {
    if (name.empty() || name == "drivemap" || name.find_first_of("=\n") != std::string::npos) return false;
    if (value.compare(0, 4, "() {") == 0) return value.find("\n}") == value.size() - 2 && value.size() >= 6;
    return value.find('\n') == std::string::npos;
}

bool mountLine(const std::string& drive, const std::string& source) {
    return drive.find_first_of("|\n") == std::string::npos &&
           source.find_first_of("|\n") == std::string::npos;
}

Pairs variables(VxEnv& e) {
    Pairs out;
    for (int i = 0; i < e.keys().length(); ++i) {
        const VxString* name = e.keys().get(i);
        const VxString* value = e.values().get(i);
        if (name != nullptr) out.emplace_back(bytes(*name), value != nullptr ? bytes(*value) : std::string());
    }
    return out;
}

Pairs mounts(const VxEnv& e) {
    VxStringList drives;
    e.mounts(drives);
    Pairs out;
    for (int i = 0; i < drives.length(); ++i)
        out.emplace_back(bytes(*drives.get(i)), bytes(e.mount(*drives.get(i))));
    return out;
}

void checkTextForm(VxEnv& e) {
    const VxString text = e.convert();
    VxEnv back;
    back.revert(text);

    Pairs written;
    for (const auto& v : variables(e))
        if (variableLine(v.first, v.second)) written.push_back(v);
    check(variables(back) == written);

    int kept = 0;
    for (const auto& m : mounts(e)) {
        if (!mountLine(m.first, m.second)) continue;
        ++kept;
        check(bytes(back.mount(VxString(m.first.data(), static_cast<int>(m.first.size())))) == m.second);
    }
    check(back.mountcount() == kept);

    if (e.mask() >= 0) check(back.mask() == e.mask());
    const std::string cwd = bytes(e.cwd());
    check(bytes(back.cwd()) == (cwd.find('\n') == std::string::npos ? cwd : std::string()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Left-out lines are reported on the process log; keep them off the fuzzer's output.
    vx_debug_filename(VxString("/dev/null"), 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    std::vector<char> input(data + 1, data + size);  // exactly the bytes: overreads are caught
    char* p = input.empty() ? nullptr : input.data();
    const int n = static_cast<int>(input.size());
    const VxString text(p != nullptr ? p : "", n);

    VxEnv e;
    switch (data[0] % 7) {
    case 0: e.revert(p, n); break;
    case 1: e.revert(text); break;
    case 2: e.mountmap(p, n); break;
    case 3: {
        VxString user, password, share;
        VxEnv::_mountsplit(text, user, password, share);
        check(user.length() + password.length() + share.length() <= n);
        e.mount(VxString("X"), text);
        break;
    }
    case 4: _vx_env_read_login(e, p, n); break;
    case 5: e.unpack(p, n); break;
    case 6: e.unpackXML(p, n); break;
    }
    checkTextForm(e);
    return 0;
}
