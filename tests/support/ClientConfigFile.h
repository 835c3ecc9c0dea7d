#ifndef VX_TESTS_SUPPORT_CLIENTCONFIGFILE_H
#define VX_TESTS_SUPPORT_CLIENTCONFIGFILE_H

#include <cstdio>
#include <fstream>
#include <string>

#include "config/VxDefaults.h"

// Writes the client configuration file that the test programs read in place of the
// machine's own (see TestMain.cpp) and removes it again when the guard ends.
class ClientConfigFile {
public:
    explicit ClientConfigFile(const std::string& text) : _path(vx_client_config_path().value()) {
        std::ofstream out(_path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    ~ClientConfigFile() { std::remove(_path.c_str()); }
    ClientConfigFile(const ClientConfigFile&) = delete;
    ClientConfigFile& operator=(const ClientConfigFile&) = delete;

    const std::string& path() const { return _path; }

private:
    std::string _path;
};

#endif
