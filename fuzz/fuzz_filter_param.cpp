// vxfilterparam on any text: its fields give back the text's non-empty tokens (split at
// tab, comma and line feed), in order, each as the field's sign byte (when it has one)
// followed by its value.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/VxApi.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> tokens;
    std::string token;
    for (char c : text) {
        if (c == '\t' || c == ',' || c == '\n') {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty()) tokens.push_back(token);

    std::unique_ptr<VxFilter> filter(
        vxfilterparam(VxString("f"), VxString(text.data(), static_cast<int>(size))));
    if (size == 0) {
        fuzzcheck::check(filter == nullptr);
        return 0;
    }
    fuzzcheck::check(filter != nullptr && filter->fields().length() == static_cast<int>(tokens.size()));
    for (size_t i = 0; i < tokens.size(); ++i) {
        const VxField* field = filter->fields().get(static_cast<int>(i));
        std::string back = field->sign() != 0 ? std::string(1, field->sign()) : std::string();
        back.append(field->value().value(), static_cast<size_t>(field->value().length()));
        fuzzcheck::check(back == tokens[i]);
    }
    return 0;
}
