#ifndef VX_TESTS_FARM_BOTHFORMS_H
#define VX_TESTS_FARM_BOTHFORMS_H

#include <gtest/gtest.h>

#include <string>

#include "core/VxPack.h"
#include "tests/support/RecordRoundTrip.h"

// Writes r in each record form, reads each into a fresh record of its class and expects
// text() of both to be want.
template <class Record, class Text>
void expectBothForms(Record& r, const std::string& want, Text text) {
    Record binary;
    ASSERT_EQ(readPacked(binary, packedBytes(r)), VxPack::Unpacked);
    EXPECT_EQ(text(binary), want) << "binary";
    Record xml;
    r.packXML();
    ASSERT_EQ(readXML(xml, std::string(r.packContents(), static_cast<size_t>(r.packSize()))),
              VxPack::UnpackedXML);
    EXPECT_EQ(text(xml), want) << "XML";
}

#endif
