// The main() of every test program. Before any test runs it points the client
// configuration at a file in a private directory of its own, which no test leaves behind,
// and drops the farm's variables from the environment, so that no test reads the
// machine's own configuration or the settings of whoever runs the tests.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "config/VxDefaultsTesting.h"
#include "core/VxString.h"

int main(int argc, char** argv) {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/vxtestmain.XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
        std::perror("vx tests: cannot make a private directory");
        return 1;
    }
    const std::string configFile = pattern + "/vx.conf";
    _vx_client_config_set_path(VxString(configFile.c_str()));
    for (const char* name : {"VX_SUPERVISOR", "VX_DOMAIN", "VX_DIR", "VXPATH"})
        unsetenv(name);

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    unlink(configFile.c_str());
    rmdir(pattern.c_str());
    return result;
}
