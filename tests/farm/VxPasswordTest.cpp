/*
 * Covers a login record with user, domain, password, two status numbers and a time. The first
 * tests pin its layout and send a list through the binary and XML forms. The last one runs a table
 * of actions that each put the password into memory and give that memory back, and a SecretWatch
 * checks that no released buffer still holds it.
 */
#include "farm/VxPassword.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/FieldRows.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"
#include "tests/support/SecretWatch.h"

namespace {

TEST(VxPasswordTest, FieldTableAndDefaultBytes) {
    VxPassword p;
    EXPECT_EQ(fieldRows(p), (std::vector<FieldRow>{{1, "user", VxPack::FieldString, 0},
                                                   {2, "domain", VxPack::FieldString, 0},
                                                   {3, "password", VxPack::FieldString, 0},
                                                   {4, "verified", VxPack::FieldInt, 0},
                                                   {5, "valid", VxPack::FieldInt, 0},
                                                   {6, "lastupdate", VxPack::FieldPack, 33}}));
    const std::string expected = RecordBytes()
                                     .text(1, "")
                                     .text(2, "")
                                     .text(3, "")
                                     .integer(4, 0)
                                     .integer(5, 0)
                                     .nested(6, 33, RecordBytes().integer(1, 0))
                                     .packed();
    EXPECT_EQ(packedBytes(p), expected);
    VxPassword back;
    back.user(VxString("kept"));  // empty texts in the bytes leave members as they are
    ASSERT_EQ(readPacked(back, expected), 0);
    EXPECT_EQ(str(back.user()), "kept");
    // Clearing the one member that was set brings back the default bytes, so decoding left nothing
    // else behind.
    back.user(VxString());
    EXPECT_EQ(packedBytes(back), expected);
    EXPECT_EQ(p.type(), 182);
    EXPECT_EQ(str(p.typeXML()), "password");
}

TEST(VxPasswordTest, ListOfTwoThroughBothForms) {
    VxPasswordList list;
    const char* users[] = {"ana", "ben"};
    for (int i = 0; i < 2; ++i) {
        VxPassword* p = new VxPassword();
        p->user(VxString(users[i]));
        p->domain(VxString("studio.example"));
        // The first password consists of the characters XML has to escape, so it comes back whole
        // only if writer and reader agree on escaping.
        p->password(VxString(i ? "s3cret" : "<&'\">"));
        // The numbers differ between fields and between entries: verified runs 1, 0 and valid runs
        // 1, 2. A swapped field or a mixed-up entry would show.
        p->verified(1 - i);
        p->valid(i + 1);
        p->lastupdate(VxTime(1000 + i));
        // The list takes over the record, so nothing here deletes it.
        list.pushOwned(p);
    }
    const std::string bytes = packedBytes(list);
    VxPasswordList back;
    ASSERT_EQ(readPacked(back, bytes), 0);
    VxPasswordList fromXml;
    ASSERT_EQ(readXML(fromXml, xmlText(list)), 0);
    for (VxPasswordList* got : {&back, &fromXml}) {
        ASSERT_EQ(got->length(), 2);
        for (int i = 0; i < 2; ++i) {
            const VxPassword& p = *got->get(i);
            EXPECT_EQ(str(p.user()), users[i]);
            EXPECT_EQ(str(p.domain()), "studio.example");
            EXPECT_EQ(str(p.password()), i ? "s3cret" : "<&'\">");
            EXPECT_EQ(p.verified(), 1 - i);
            EXPECT_EQ(p.valid(), i + 1);
            EXPECT_EQ(p.lastupdate().value(), 1000 + i);
        }
        // Packing again covers whatever the checks above don't name: the decoded list must give
        // the same bytes as the original.
        EXPECT_EQ(packedBytes(*got), bytes);
    }
    EXPECT_EQ(list.type(), 183);
    EXPECT_EQ(str(list.typeXML()), "password_list");

    VxPassword copy(*list.get(1));
    EXPECT_EQ(packedBytes(copy), packedBytes(*list.get(1)));
    const VxPassword& same = copy;
    // Self-assignment must keep the password. Wiping the old buffer before reading from the source
    // would lose it.
    copy = same;
    EXPECT_EQ(str(copy.password()), "s3cret");
}

// The password is wiped from every buffer a record gives back, however it came to hold
// it: set from a plain text, copied, decoded from either form, grown in place.
TEST(VxPasswordTest, EveryBufferThatHeldThePasswordIsWiped) {
    // Long and distinctive, so finding it in a released buffer points to the record and not to
    // chance.
    const std::string secret = "pw-7f3a9c-kept-out-of-freed-memory";
    VxPassword source;
    source.user(VxString("ana"));
    source.password(VxString(secret.c_str()));
    // These two strings hold the password in plain form. They are made before the loop and outlive
    // it, so they are not released while a watch is running.
    const std::string bytes = packedBytes(source);
    const std::string xml = xmlText(source);
    // run keeps its records local, so their buffers are given back before it returns and the watch
    // is asked.
    struct Row {
        const char* what;
        std::function<void()> run;
    };
    const Row rows[] = {
        {"set from a plain text",
         [&] {
             VxString plain(secret.c_str());
             VxPassword p;
             p.password(plain);
             // The record's own string is marked secure although nothing marked the text it was
             // set from.
             EXPECT_EQ(p.password().secure(), 1);
             plain.wipe();  // the caller's own copy is the caller's to wipe
         }},
        {"grown by a longer password",
         [&] {
             VxString plain(secret.c_str());
             VxString longer((secret + secret + secret).c_str());
             VxPassword p;
             p.password(plain);
             p.password(longer);  // the first buffer is too small: given back
             plain.wipe();
             longer.wipe();
         }},
        {"copied", [&] { VxPassword p(source); }},
        {"assigned",
         [&] {
             VxPassword p;
             p = source;
             // Assigning a blank record replaces the password, yet the member must stay secure for
             // whatever it is given next.
             p = VxPassword();
             EXPECT_EQ(p.password().secure(), 1);
         }},
        {"decoded",
         [&] {
             VxPassword p;
             // A failed ASSERT leaves just this lambda; the watch is still checked afterwards.
             ASSERT_EQ(readPacked(p, bytes), 0);
             EXPECT_EQ(str(p.password()), secret);
         }},
        {"decoded from XML",
         [&] {
             VxPassword p;
             ASSERT_EQ(readXML(p, xml), 0);
             EXPECT_EQ(str(p.password()), secret);
         }},
        // The output buffer grows from nothing to the record's size, so these also give
        // back the smaller buffers it outgrew.
        {"packed", [&] { VxPassword(source).pack(); }},
        {"packed as XML", [&] { VxPassword(source).packXML(); }},
        {"packed in both forms, one after the other, and then decoded over",
         [&] {
             // One record goes through both forms and back, so output left from one call is
             // replaced by the next. The final unpack then overwrites a password that is already
             // set.
             VxPassword p(source);
             p.pack();
             p.packXML();
             p.pack();
             ASSERT_EQ(p.unpack(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size())), 0);
         }},
        {"packed inside a list, in both forms",
         [&] {
             VxPasswordList list;
             // The list owns the record, so destroying the list releases the record's password as
             // well as the list's own output.
             list.pushOwned(new VxPassword(source));
             list.pack();
             list.packXML();
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh watch for each row, in place before the action starts, keeps the counts of one
        // row out of the next.
        SecretWatch watch(secret);
        r.run();
        // Without this check a row that released nothing would pass the next one for no reason.
        EXPECT_GT(watch.released(), 0);
        EXPECT_EQ(watch.holding(), 0);
    }
}

}  // namespace
