/*
 * Covers the holder count of a reference and the defaults left to a subclass that supplies only
 * the two name checks.
 */
#include "expr/VxReference.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Names : VxReference {
    bool validname(const VxString&) override { return true; }
    bool isvariable(const VxString&) override { return false; }
};

TEST(VxReferenceTest, CountBelongsToTheHoldersAndIsNeverCopied) {
    Names held;
    held.increment();
    held.increment();
    held.increment();
    held.decrement();
    EXPECT_EQ(2, held.count());

    // The copy starts at 0 although held stands at 2. After its own increment to 1, neither
    // assignment nor copy() may bring the 2 across.
    Names copied(held);
    EXPECT_EQ(0, copied.count());
    copied.increment();
    copied = held;
    copied.copy(held);
    EXPECT_EQ(1, copied.count());
}

TEST(VxReferenceTest, NamesAreTheirOwnValuesByDefault) {
    Names r;
    VxString value("old");
    r.value(VxString("x"), value);
    EXPECT_EQ("x", std::string(value.value()));
    EXPECT_EQ(180, r.type());
    EXPECT_EQ("reference", std::string(r.typeXML().value()));
    r.pack();
    EXPECT_EQ(4, r.packSize());  // the format word only
}

}  // namespace
