#ifndef VX_TESTS_SUPPORT_ENVGUARD_H
#define VX_TESTS_SUPPORT_ENVGUARD_H

#include <stdlib.h>

#include <string>
#include <vector>

// Sets and removes process environment variables for the life of the guard; each
// variable it touched gets back the value it had before (or is removed again).
class EnvGuard {
public:
    EnvGuard() = default;
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    ~EnvGuard() {
        for (auto it = _saved.rbegin(); it != _saved.rend(); ++it) {
            if (it->had)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }

    void set(const std::string& name, const std::string& value) {
        save(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void unset(const std::string& name) {
        save(name);
        unsetenv(name.c_str());
    }

private:
    struct Saved {
        std::string name;
        bool had;
        std::string value;
    };

    void save(const std::string& name) {
        for (const Saved& s : _saved)
            if (s.name == name) return;
        const char* old = getenv(name.c_str());
        _saved.push_back(Saved{name, old != nullptr, old != nullptr ? old : ""});
    }

    std::vector<Saved> _saved;
};

#endif
