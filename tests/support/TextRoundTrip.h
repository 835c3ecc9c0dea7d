#ifndef VX_TESTS_SUPPORT_TEXTROUNDTRIP_H
#define VX_TESTS_SUPPORT_TEXTROUNDTRIP_H

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "core/VxString.h"
#include "tests/support/RecordRoundTrip.h"

// Reads text into a container of farm texts (revert), carries it through one record form
// (XML when xml is set) into a fresh container and gives that one's text (convert).
template <class Container>
std::string textThrough(const std::string& text, bool xml) {
    Container from;
    from.revert(VxString(text.c_str()));
    Container into;
    EXPECT_EQ(readBack(from, into, xml), 0) << text;
    const VxString back = into.convert();
    return std::string(back.value(), static_cast<size_t>(back.length()));
}

#endif
