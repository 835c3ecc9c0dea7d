#ifndef VX_TESTS_SUPPORT_TEMPDIR_H
#define VX_TESTS_SUPPORT_TEMPDIR_H

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

// A fresh private directory for one test, removed with everything in it (links are
// removed, never followed) when the fixture ends.
class TempDir {
public:
    TempDir() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vxtest.XXXXXX";
        char buffer[4096];
        snprintf(buffer, sizeof buffer, "%s", pattern.c_str());
        if (mkdtemp(buffer) != nullptr) _path = buffer;
    }
    ~TempDir() {
        if (_path.empty()) return;
        // Owner rights back first, so a test that took them away still cleans up.
        nftw(
            _path.c_str(),
            [](const char* p, const struct stat* st, int, struct FTW*) {
                if (S_ISDIR(st->st_mode)) ::chmod(p, 0700);
                return 0;
            },
            16, FTW_PHYS);
        nftw(
            _path.c_str(),
            [](const char* p, const struct stat*, int, struct FTW*) {
                ::remove(p);
                return 0;
            },
            16, FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool ok() const { return !_path.empty(); }
    const std::string& path() const { return _path; }
    // Path of a name inside the directory.
    std::string operator/(const std::string& name) const { return _path + "/" + name; }

    // Writes bytes to a file inside the directory, replacing it; returns its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::string p = *this / name;
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return p;
    }

    // The file's bytes, or "<missing>" when it cannot be opened.
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        if (!in) return "<missing>";
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string _path;
};

#endif
