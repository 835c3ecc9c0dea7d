#ifndef VX_TESTS_SUPPORT_HOSTILECONFIGTEXT_H
#define VX_TESTS_SUPPORT_HOSTILECONFIGTEXT_H

#include <string>

// Configuration texts of a few hundred bytes whose headers name a hundred thousand
// sections: unbounded, each would take seconds and hundreds of megabytes to parse.

// Ten headers of 100,000 names each (140 bytes).
inline std::string repeatedRangeHeaders() {
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "[s[1-100000]]\n";
    return text;
}

// One header of 100,000 names and four options of 200 bytes for each of them.
inline std::string rangeHeaderWithOptions() {
    std::string text = "[s[1-100000]]\n";
    for (int i = 0; i < 4; ++i)
        text += "k" + std::to_string(i) + "=" + std::string(200, 'v') + "\n";
    return text;
}

#endif
