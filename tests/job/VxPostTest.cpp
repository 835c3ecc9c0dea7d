/*
 * Checks a record made of a pid, an id, a port, a trigger text and an address: its unset values,
 * its copies, the callback built from it, and its packed and XML forms. setPost supplies the
 * filled record that the callback, copy and record tests start from. Their expectations are
 * literals, so a value changed in setPost has to be changed in those tests too.
 */
#include "job/VxPost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"

namespace {

VxPost setPost() {
    VxPost p;
    p.pid(7);
    p.id(8);
    p.port(5000);
    p.triggers(VxString("done-job-a"));
    p.address(VxAddress(VxString("10.1.2.3")));
    return p;
}

TEST(VxPostTest, Defaults) {
    const VxPost p;
    EXPECT_EQ(p.pid(), -1);
    EXPECT_EQ(p.id(), -1);
    EXPECT_EQ(p.port(), -1);
    EXPECT_EQ(str(p.triggers()), "");
    EXPECT_TRUE(p.address().blank());
}

TEST(VxPostTest, CallbackOfAPost) {
    const VxCallback d = VxPost().callback();
    EXPECT_EQ(d.pid(), -1);
    EXPECT_EQ(d.id(), -1);
    EXPECT_EQ(str(d.triggers()), "");
    EXPECT_EQ(d.language(), VxCallback::POST);
    EXPECT_EQ(str(d.languagestring()), "post");
    EXPECT_EQ(str(d.code()), "0.0.0.0:-1");
    EXPECT_EQ(str(d.ready()), "0");

    const VxCallback s = setPost().callback();
    EXPECT_EQ(s.pid(), 7);
    EXPECT_EQ(s.id(), -1);  // the post's id is not carried
    EXPECT_EQ(str(s.triggers()), "done-job-a");
    EXPECT_EQ(str(s.code()), "10.1.2.3:5000");
}

TEST(VxPostTest, CopyCarriesEveryField) {
    const VxPost source = setPost();
    VxPost copied(source);
    VxPost assigned;
    assigned = source;
    for (VxPost* p : {&copied, &assigned}) {
        EXPECT_EQ(p->pid(), 7);
        EXPECT_EQ(p->id(), 8);
        EXPECT_EQ(p->port(), 5000);
        EXPECT_EQ(str(p->triggers()), "done-job-a");
        EXPECT_EQ(str(p->address().stringvalue()), "10.1.2.3");
    }
    VxPost bytes;
    bytes.triggers("abcdef", 3);
    EXPECT_EQ(str(bytes.triggers()), "abc");
    // A null pointer keeps the earlier text even with a length of 3, while a length of 0 with a
    // real pointer empties it.
    bytes.triggers(nullptr, 3);
    EXPECT_EQ(str(bytes.triggers()), "abc");
    bytes.triggers("x", 0);
    EXPECT_EQ(str(bytes.triggers()), "");
}

TEST(VxPostTest, RecordForms) {
    VxPost p = setPost();
    EXPECT_EQ(packedBytes(p), RecordBytes()
                                  .integer(2, 7)
                                  .integer(1, 8)
                                  .integer(4, 5000)
                                  .text(5, "done-job-a")
                                  .nested(3, 13, RecordBytes().integer(1, 0x0A010203))
                                  .packed());
    EXPECT_EQ(xmlElementNames(p), (std::vector<std::string>{"pid", "id", "port", "triggers", "address"}));

    VxPostList list;
    list.pushOwned(new VxPost(p));
    for (bool xml : {false, true}) {
        VxPostList back;
        ASSERT_EQ(readBack(list, back, xml), 0);
        // A wrong length ends the test here, before get(0) is used on an empty list.
        ASSERT_EQ(back.length(), 1);
        EXPECT_EQ(str(back.get(0)->callback().code()), "10.1.2.3:5000");
        EXPECT_EQ(back.get(0)->id(), 8);
    }
    EXPECT_EQ(p.type(), 133);
    EXPECT_EQ(str(p.typeXML()), "post");
    EXPECT_EQ(list.type(), 134);
    EXPECT_EQ(str(list.typeXML()), "post_list");
}

}  // namespace
