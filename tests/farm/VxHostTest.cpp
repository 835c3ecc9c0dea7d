/*
 * Checks the host record, above all the two texts that it interprets. The version numbers are
 * derived from the property text whenever that text is set, read or copied, and they stay as they
 * were when the text has no version key. The resource text is an account of used and total
 * amounts, which accept and release rewrite as jobs come and go. Further tests cover the field
 * table, the flag names and the cost of decoding a long property text. Most comparisons go through
 * versionOf or the packed bytes, so one string covers many fields.
 */
#include "farm/VxHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "job/VxJob.h"

#include "tests/support/FieldRows.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"
#include "tests/support/StringBytes.h"

namespace {

// Gives a value to each of the 17 fields in the table below, plus recontact and requeue, which are
// not in it. A field added to the table should be set here as well, or the byte comparisons won't
// notice when it gets lost.
VxHost fullySet() {
    VxHost h;
    h.name(VxString("node7"));
    h.address(VxAddress(0x0A000107));
    h.cluster(VxString("/farm/a"));
    h.state(VxState(VxState::Active));
    h.resources(VxString("host.processors=1/4,host.memory=512/8192"));
    h.flags(3);
    h.properties(VxString("host.vexo_version=6.10-1,host.os=linux"));
    h.stats(VxString("load=0.5"));
    h.restrictions(VxString("r"));
    h.groups(VxString("comp"));
    VxSubjob* s = new VxSubjob();
    s->id(2);
    s->pid(1207);
    s->allocations(VxString("host.processors=1"));
    // The subjob comes from new and is handed over to the host's list, so it is not deleted here.
    h.subjobs().pushOwned(s);
    h.locks(VxString("l"));
    h.reason(VxString("why"));
    h.description(VxString("rack 3"));
    h.macaddress(VxMacAddress(VxString("00:1b:63:84:45:e6")));
    h.jobtypes(VxString("cmdline,maya"));
    h.lastupdate(VxTime(8080));
    h.recontact(4);
    h.requeue(5);
    return h;
}

// Prints the version text, then major, minor, point and the quoted patch. The quotes make an empty
// patch visible, as in "6.10-1 6 10 0 ''".
std::string versionOf(const VxHost& h) {
    return str(h.version()) + " " + std::to_string(h.majorver()) + " " + std::to_string(h.minorver()) + " " +
           std::to_string(h.pointver()) + " '" + str(h.patchver()) + "'";
}

TEST(VxHostTest, FieldTableAndForms) {
    VxHost h;
    EXPECT_EQ(fieldRows(h), (std::vector<FieldRow>{{2, "name", VxPack::FieldString, 0},
                                                   {3, "address", VxPack::FieldPack, 13},
                                                   {5, "cluster", VxPack::FieldString, 0},
                                                   {6, "state", VxPack::FieldPack, 8},
                                                   {7, "resources", VxPack::FieldString, 0},
                                                   {12, "flags", VxPack::FieldInt, 0},
                                                   {13, "properties", VxPack::FieldString, 0},
                                                   {14, "stats", VxPack::FieldString, 0},
                                                   {15, "restrictions", VxPack::FieldString, 0},
                                                   {16, "groups", VxPack::FieldString, 0},
                                                   {17, "subjobs", VxPack::FieldPack, 6},
                                                   {18, "locks", VxPack::FieldString, 0},
                                                   {19, "reason", VxPack::FieldString, 0},
                                                   {20, "description", VxPack::FieldString, 0},
                                                   {21, "mac_address", VxPack::FieldPack, 155},
                                                   {22, "job_types", VxPack::FieldString, 0},
                                                   {23, "last_update", VxPack::FieldPack, 33}}));
    EXPECT_EQ(fieldTableFaults(h), "");
    // The leading space is what remains of an empty version text.
    EXPECT_EQ(versionOf(h), " 0 0 0 ''");
    EXPECT_EQ(h.recontact() + h.requeue() + h.flags(), 0);
    EXPECT_EQ(h.type(), 9);
    EXPECT_EQ(str(h.typeXML()), "host");
    EXPECT_EQ(VxHostList().type(), 12);
    EXPECT_EQ(str(VxHostList().typeXML()), "host_list");

    VxHost full = fullySet();
    const std::string bytes = packedBytes(full);
    VxHost back;
    ASSERT_EQ(readPacked(back, bytes), 0);
    // Packing the host again and comparing the bytes covers all packed fields at once, including
    // those that have no check of their own here.
    EXPECT_EQ(packedBytes(back), bytes);
    EXPECT_EQ(versionOf(back), "6.10-1 6 10 0 ''");
    ASSERT_EQ(back.subjobs().length(), 1);
    EXPECT_EQ(back.subjobs().get(0)->pid(), 1207);
    EXPECT_EQ(back.recontact(), 0);  // memory only

    VxHost fromXml;
    ASSERT_EQ(readXML(fromXml, xmlText(full)), 0);
    // The XML result is compared in its binary form, so both ways must end in the same field
    // values.
    EXPECT_EQ(packedBytes(fromXml), bytes);
    EXPECT_EQ(versionOf(fromXml), "6.10-1 6 10 0 ''");
}

TEST(VxHostTest, VersionFromProperties) {
    const struct {
        const char* properties;
        const char* version;  // version, major, minor, point, patch
    } rows[] = {
        {"host.vexo_version=6.10-1", "6.10-1 6 10 0 ''"},
        {"host.os=linux, host.vexo_version=7.2.9-beta-3", "7.2.9-beta-3 7 2 0 ''"},
        {"host.vexo_version=7", "7 7 0 0 ''"},
        {"host.vexo_version=-1", "-1 0 0 0 ''"},
        {"host.vexo_version=", " 0 0 0 ''"},
        {"host.vexo_version=x.y", "x.y 0 0 0 ''"},
        {"host.vexo_version=6.1,host.vexo_version=8.3", "8.3 8 3 0 ''"},
        // Without the host key the version stays as it was.
        {"global.vexo_version=7.0", "5.4-2 5 4 0 ''"},
        {"host.os=linux", "5.4-2 5 4 0 ''"},
        {"", "5.4-2 5 4 0 ''"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.properties);
        VxHost h;
        // Each host starts with version 5.4-2, so a row that has no host key can show that the
        // earlier version was kept and not reset.
        h.properties(VxString("host.vexo_version=5.4-2"));
        // The setter hands back the property text as it was given, blanks included.
        EXPECT_EQ(str(h.properties(VxString(row.properties))), row.properties);
        // For 6.10-1 the numbers are 6 and 10. Text that is no number gives 0, and if the key
        // appears twice the later one counts, so 6.1 followed by 8.3 ends as 8.3.
        EXPECT_EQ(versionOf(h), row.version);
    }
}

TEST(VxHostTest, DecodeDerivesTheVersionFromTheLastPropertyText) {
    // The rows start from copies of this record or append its bytes, so the same property field
    // can stand first or last among the others.
    const RecordBytes v6 = RecordBytes().text(13, "host.vexo_version=6.10-1");
    const struct {
        const char* what;
        RecordBytes body;
        const char* version;
    } rows[] = {
        {"properties first", RecordBytes(v6).text(2, "n").integer(99, 1).integer(12, 2), "6.10-1 6 10 0 ''"},
        {"properties last", RecordBytes().text(2, "n").integer(99, 1).raw(v6.b), "6.10-1 6 10 0 ''"},
        {"twice", RecordBytes(v6).text(2, "n").text(13, "host.vexo_version=8.3"), "8.3 8 3 0 ''"},
        {"without the key", RecordBytes().text(13, "host.os=linux").text(2, "n"), "5.4-2 5 4 0 ''"},
        {"an empty text keeps the old one", RecordBytes().text(13, ""), "5.4-2 5 4 0 ''"},
        {"properties as an int", RecordBytes().integer(13, 5), "5.4-2 5 4 0 ''"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        VxHost h;
        h.properties(VxString("host.vexo_version=5.4-2"));
        // Unknown field 99 and a property field of the wrong type both leave the result at 0, so
        // only the version tells whether the text was taken.
        ASSERT_EQ(readPacked(h, row.body.packed()), 0);
        EXPECT_EQ(versionOf(h), row.version);

        // The XML is written from the host just decoded, and its reader again starts from 5.4-2.
        // Where the property text has no key, that old version must survive this second way in
        // too.
        VxHost viaXml;
        viaXml.properties(VxString("host.vexo_version=5.4-2"));
        ASSERT_EQ(readXML(viaXml, xmlText(h)), 0);
        EXPECT_EQ(versionOf(viaXml), row.version);
    }
}

TEST(VxHostTest, CopyDerivesButDoesNotCopyTheVersion) {
    VxHost source = fullySet();
    VxHost target;
    target.properties(VxString("host.vexo_version=5.4-2"));
    target = source;
    EXPECT_EQ(packedBytes(target), packedBytes(source));
    // The target had 5.4-2 before, and it changes because the copied property text names 6.10-1.
    EXPECT_EQ(versionOf(target), "6.10-1 6 10 0 ''");
    EXPECT_EQ(target.recontact(), 4);
    EXPECT_EQ(target.requeue(), 5);
    ASSERT_EQ(target.subjobs().length(), 1);
    // The host owns its subjobs, so a copy needs objects of its own.
    EXPECT_NE(target.subjobs().get(0), source.subjobs().get(0));

    VxHost keeps;
    keeps.properties(VxString("host.vexo_version=5.4-2"));
    // Version and property text now disagree in the source. Only this state can show whether a
    // copy takes the version itself, which would give 6.10-1, or derives it from the text, which
    // leaves 5.4-2.
    source.properties(VxString("host.os=linux"));  // source keeps its 6.10-1
    EXPECT_EQ(versionOf(source), "6.10-1 6 10 0 ''");
    keeps.copy(source);
    EXPECT_EQ(versionOf(keeps), "5.4-2 5 4 0 ''");
    EXPECT_EQ(str(keeps.properties()), "host.os=linux");

    VxHost constructed(source);  // from the defaults: nothing to keep
    EXPECT_EQ(versionOf(constructed), " 0 0 0 ''");
    // The bytes agree although the versions differ, because the version is not a packed field.
    EXPECT_EQ(packedBytes(constructed), packedBytes(source));

    const VxHost& same = target;
    target = same;
    // A self-assignment that emptied the list first would leave no subjob, and one that appended
    // would leave two.
    EXPECT_EQ(target.subjobs().length(), 1);
    // Clearing the host must leave its name in place.
    target.clear();
    EXPECT_EQ(str(target.name()), "node7");
}

// The items of a comma list in sorted order: the accounting writes them in slot order.
std::string sortedItems(const VxString& text) {
    std::vector<std::string> items;
    std::string all = str(text);
    // An empty text gives one empty item, and neighbouring commas give an empty item between them.
    // Blanks are kept, so a stray one in the rewritten text would fail the comparison.
    for (size_t at = 0;;) {
        const size_t comma = all.find(',', at);
        items.push_back(all.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    // Empty items sort to the front, which is why an expected text below can start with a comma.
    std::sort(items.begin(), items.end());
    std::string out;
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + items[i];
    return out;
}

// A job accepted on a host, then released for the instance that held the allocations.
TEST(VxHostTest, AcceptThenRelease) {
    const struct {
        const char* resources;
        const char* reservations;
        const char* allocations;
        const char* accepted;  // items sorted
        const char* released;
    } rows[] = {
        {"host.processors=0/4", "host.processors=2", "host.processors=2", "host.processors=2/4",
         "host.processors=0/4"},
        // A greedy claim takes everything and gives back what the instance held.
        {"host.processors=1/4", "host.processors=1+", "host.processors=3", "host.processors=4/4",
         "host.processors=1/4"},
        {"host.processors=0/8", "host.processors=2+8", "host.processors=6", "host.processors=8/8",
         "host.processors=2/8"},
        {"host.processors=0/8", "host.processors=all", "host.processors=8", "host.processors=8/8",
         "host.processors=0/8"},
        {"host.processors=4/4", "host.processors=1+", "", "host.processors=4/4", "host.processors=4/4"},
        // A maximum without a sign is no greed: the count comes back.
        {"host.processors=0/8", "host.processors=2?5", "host.processors=5", "host.processors=5/8",
         "host.processors=3/8"},
        // Only host-bound classes come back.
        {"global.tokens=0/5,host.memory=0/1024", "global.tokens=1,host.memory=512", "",
         "global.tokens=1/5,host.memory=512/1024", "global.tokens=1/5,host.memory=0/1024"},
        {"scoped.disk=0/10,license.maya=0/3,scopedlicense.nuke=0/2",
         "scoped.disk=4,license.maya=1,scopedlicense.nuke=2", "",
         "license.maya=1/3,scoped.disk=4/10,scopedlicense.nuke=2/2",
         "license.maya=1/3,scoped.disk=0/10,scopedlicense.nuke=0/2"},
        // A claim the host cannot hold changes nothing, but the text is written anew: the
        // last of a repeated name wins and an unknown class leaves an empty item, which
        // the next pass reads as nothing.
        {"host.processors=1/4, host.processors=0/8 ,bogus.x=1/2", "host.gpus=1", "", ",host.processors=0/8",
         "host.processors=0/8"},
        {"unlimited.seats,host.processors=0/4", "unlimited.seats,host.processors=1", "host.processors=1",
         "host.processors=1/4,unlimited.seats", "host.processors=0/4,unlimited.seats"},
        {"host.processors=0/4", "", "", "host.processors=0/4", "host.processors=0/4"},
    };
    // With "1+" on 1/4 the claim takes all that is free and the host shows 4/4; the instance held
    // 3, so the release leads back to 1/4. With "2?5" on 0/8 the instance gets 5, but the release
    // gives back only the 2 of the reservation, which leaves 3/8.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.resources) + " | " + row.reservations);
        VxHost h;
        h.resources(VxString(row.resources));
        VxJob job;
        job.reservations(VxString(row.reservations));
        VxSubjob subjob;
        // The allocations say what the instance really held. For a greedy claim they decide the
        // amount returned, so with an empty text nothing comes back and 4/4 stays 4/4.
        subjob.allocations(VxString(row.allocations));
        h.accept(job);
        EXPECT_EQ(sortedItems(h.resources()), row.accepted);
        // The release works on the text that accept has just written, so the two calls must stay
        // in this order on the same host. Shared classes such as global and license stay counted:
        // global.tokens remains at 1/5 while host.memory returns to 0.
        h.release(job, subjob);
        EXPECT_EQ(sortedItems(h.resources()), row.released);
        // The accounting changes the host alone, and the job keeps its reservation text as
        // written.
        EXPECT_EQ(str(job.reservations()), row.reservations);
    }
}

TEST(VxHostTest, FlagsStringThroughTheWorkerFlagNames) {
    const struct {
        const char* text;
        int flags;
        const char* printed;
    } rows[] = {
        {"0", 0, "0"},
        {"dedicated,dynamic", 3, "dynamic,dedicated"},
        {"auto_mount, ssl", 0x24, "auto_mount,ssl"},
        {"3", 3, "dynamic,dedicated"},
        {"unheard_of", 0, "0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        VxHost h;
        // A flag that none of the texts name is set beforehand, so the test fails if the setter
        // adds to the old flags and does not replace them.
        h.flags(0x200);
        h.flagsstring(VxString(row.text));
        EXPECT_EQ(h.flags(), row.flags);
        // The names come out in a fixed order, whatever the order of the input:
        // "dedicated,dynamic" prints as "dynamic,dedicated". The plain number 3 is accepted too
        // and prints as the same names.
        EXPECT_EQ(str(h.flagsstring()), row.printed);
    }
}

// The version is derived from the property text after field 13 alone: deriving it after
// every field would read the whole property text again, building its property hash, once
// for each field that follows it. Reading it builds a string for each property, so the text
// buffers a decode takes show how often it was read.
TEST(VxHostTest, FieldsAfterALongPropertyTextDoNotReadItAgain) {
    // Each added name contains the current length of the text, which grows every time, so no two
    // properties share a name. The version key stands first and the long rest follows it.
    std::string properties = "host.vexo_version=6.10-1";
    while (properties.size() < 16384)
        properties += ",host.p" + std::to_string(properties.size()) + "=v";
    const int fieldsAfter = 200;
    // The buffers a decode takes of a record of the property text (withProperties) and
    // then `others` fields, flags (12) and an unknown field (99) by turns.
    auto buffersOf = [&properties](bool withProperties, int others) {
        RecordBytes body;
        if (withProperties) body.text(13, properties);
        // Even turns give a known field and odd turns an unknown one, so both paths after the
        // property text are measured.
        for (int i = 0; i < others; ++i)
            body.integer(i % 2 == 0 ? 12 : 99, i);
        // The record is packed and the host built before the counter exists, so the buffers they
        // need stay out of the figure.
        const std::string bytes = body.packed();
        VxHost h;
        size_t buffers = 0;
        {
            StringBytes counted;
            EXPECT_EQ(readPacked(h, bytes), 0);
            // The count is read while the counter is still in scope.
            buffers = StringBytes::buffers();
        }
        if (withProperties) {
            // A decode that skipped the property text would look cheap, so the version proves that
            // it was really read.
            EXPECT_EQ(versionOf(h), "6.10-1 6 10 0 ''");
        }
        return buffers;
    };
    // The two parts are measured separately first, so the limit below adapts to what the string
    // type needs and isn't a fixed number.
    const size_t propertiesOnly = buffersOf(true, 0);
    const size_t othersOnly = buffersOf(false, fieldsAfter);
    // One read of the text is hundreds of buffers: a read after each field would be
    // fieldsAfter times as many.
    EXPECT_GT(propertiesOnly, 500u);
    // Reading the text once costs no more than both parts together. Reading it again after each of
    // the 200 fields would add 200 times more than 500 buffers, over 100000, and go far past the
    // limit.
    EXPECT_LE(buffersOf(true, fieldsAfter), propertiesOnly + othersOnly);
}

}  // namespace
