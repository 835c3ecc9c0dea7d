// A path quoted for the shell, read back by a small POSIX word reader (single quotes keep
// everything, a backslash outside quotes keeps the next byte, and no other byte may be
// special), gives the path: no byte of it can end the word or start anything else.
#include <cstdint>
#include <cstring>
#include <string>

#include "api/VxShell.h"
#include "fuzz/FuzzCheck.h"

namespace {

// The one word of text as sh reads it; false when the text is more than one plain word.
bool readWord(const std::string& text, std::string& word) {
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\'') {
            const size_t end = text.find('\'', i + 1);
            if (end == std::string::npos) return false;
            word.append(text, i + 1, end - i - 1);
            i = end + 1;
        } else if (c == '\\') {
            if (i + 1 >= text.size()) return false;
            word += text[i + 1];
            i += 2;
        } else if (std::strchr(" \t\n;&|<>()$`\"*?[]#~=!{}", c) != nullptr || c == 0) {
            return false;
        } else {
            word += c;
            ++i;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    const VxString path(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const VxString quoted = vx_shell_quote(path);
    std::string word;
    fuzzcheck::check(readWord(std::string(quoted.value(), static_cast<size_t>(quoted.length())), word));
    fuzzcheck::check(word == std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
