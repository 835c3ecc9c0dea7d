/*
 * Tests the bundle that carries jobs, hosts, job ids, access lists, host configurations and
 * passwords together with a time and four integer words. fillSync loads the sample and
 * expectFilled reads it back part by part, so encoding, assignment and self-copying are all judged
 * by the same check. The last test looks at memory instead of content: SecretWatch follows the
 * buffers a bundle gives back while packing and tells whether any of them still holds a password.
 */
#include "farm/VxSync.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FieldRows.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"
#include "tests/support/SecretWatch.h"
#include "tests/support/SyncFixtures.h"

namespace {

// Everything fillSync() put in, in order.
void expectFilled(VxSync& s) {
    // Lengths are asserted before elements are fetched. A failed ASSERT returns from this
    // function, so the lines below cannot use a missing element, but the calling test carries on.
    ASSERT_EQ(s.jobs().length(), 2);
    EXPECT_EQ(s.jobs().get(0)->id(), 10);
    EXPECT_EQ(str(s.jobs().get(0)->name()), "job10");
    EXPECT_EQ(s.jobs().get(1)->id(), 11);
    ASSERT_EQ(s.jobs().get(1)->children().length(), 1);
    EXPECT_EQ(s.jobs().get(1)->children().get(0)->id(), 12);

    ASSERT_EQ(s.hosts().length(), 1);
    EXPECT_EQ(str(s.hosts().get(0)->name()), "node1");
    ASSERT_EQ(s.hosts().get(0)->subjobs().length(), 1);
    EXPECT_EQ(s.hosts().get(0)->subjobs().get(0)->pid(), 10);

    ASSERT_EQ(s.jobids().length(), 3);
    const struct {
        const char* key;
        const char* id;
    } ids[] = {{"a", "10"}, {"b", "11.2"}, {"c", "12.*"}};
    for (const auto& e : ids) {
        // The job ids sit in a hash, so they are looked up by key and their order is not relied
        // on. The three samples cover a plain id, one with a numbered part and one with a star.
        const VxJobId* id = s.jobids().get(VxString(e.key));
        ASSERT_NE(id, nullptr) << e.key;
        EXPECT_EQ(str(id->value()), e.id);
    }

    ASSERT_EQ(s.access().length(), 1);
    const VxAccess& access = *s.access().get(0);
    EXPECT_EQ(str(access.name()), "ana");
    EXPECT_EQ(access.access(), 0x11);
    // These two groups belong to the entry for ana and are separate from the bundle's own group
    // list, which is checked just after.
    ASSERT_EQ(access.groupaccess().length(), 2);
    EXPECT_EQ(str(access.groupaccess().get(0)->name()), "lighting");
    EXPECT_EQ(str(access.groupaccess().get(1)->name()), "comp");
    EXPECT_EQ(access.groupaccess().get(1)->access(), 0x40);
    ASSERT_EQ(s.groupaccess().length(), 1);
    EXPECT_EQ(str(s.groupaccess().get(0)->name()), "fx");

    ASSERT_EQ(s.hostconfigs().length(), 1);
    EXPECT_EQ(str(s.hostconfigs().get(0)->name()), "node1");
    EXPECT_EQ(str(s.hostconfigs().get(0)->option(VxString("worker_cpus"))), "8");
    ASSERT_EQ(s.passwords().length(), 1);
    EXPECT_EQ(str(s.passwords().get(0)->user()), "ana");
    EXPECT_EQ(str(s.passwords().get(0)->password()), "sealed");
    EXPECT_EQ(s.passwords().get(0)->valid(), 1);

    EXPECT_EQ(s.lastupdate().value(), 5000);
    EXPECT_EQ(s.serverid(), 3);
    EXPECT_EQ(s.maxjobid(), 12);
    EXPECT_EQ(s.content(), 0x7f);
    EXPECT_EQ(s.mode(), 2);
}

TEST(VxSyncTest, FieldTable) {
    VxSync s;
    // The ids skip 3 to 9, 13 and 19. They are written into the packed form, so closing the gaps
    // would change how existing bytes are read.
    EXPECT_EQ(fieldRows(s), (std::vector<FieldRow>{{1, "jobs", VxPack::FieldPack, 5},
                                                   {2, "hosts", VxPack::FieldPack, 12},
                                                   {10, "last_update", VxPack::FieldPack, 33},
                                                   {11, "jobids", VxPack::FieldPack, 174},
                                                   {12, "server_id", VxPack::FieldInt, 0},
                                                   {14, "max_jobid", VxPack::FieldInt, 0},
                                                   {15, "content", VxPack::FieldInt, 0},
                                                   {16, "hostconfigs", VxPack::FieldPack, 51},
                                                   {17, "access", VxPack::FieldPack, 96},
                                                   {18, "group_access", VxPack::FieldPack, 102},
                                                   {20, "passwords", VxPack::FieldPack, 183},
                                                   {21, "mode", VxPack::FieldInt, 0}}));
    EXPECT_EQ(s.type(), 171);
    EXPECT_EQ(str(s.typeXML()), "sync");
    EXPECT_EQ(s.jobids().type(), 174);
    EXPECT_EQ(str(s.jobids().typeXML()), "job_id_hash");
}

// Every bundle writes its four words, so a new one holds zeros, never stray memory.
TEST(VxSyncTest, WordsStartAtZero) {
    VxSync s;
    EXPECT_EQ(s.serverid(), 0);
    EXPECT_EQ(s.maxjobid(), 0);
    EXPECT_EQ(s.content(), 0);
    EXPECT_EQ(s.mode(), 0);
    const std::string bytes = packedBytes(s);
    for (int id : {12, 14, 15, 21}) {
        // Builds the packed form of one zero integer field, which must then appear somewhere in
        // the bundle's bytes. This shows that a zero word is written out and not left off.
        const std::string field = RecordBytes().integer(id, 0).b;
        EXPECT_NE(bytes.find(field), std::string::npos) << id;
    }
}

TEST(VxSyncTest, BothForms) {
    VxSync s;
    fillSync(s);
    // The sample is checked before it is encoded, so a fault in the fixture is not mistaken for
    // one in the encoding.
    expectFilled(s);
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xml" : "binary");
        VxSync back;
        ASSERT_EQ(xml ? readXML(back, xmlText(s)) : readPacked(back, packedBytes(s)), 0);
        expectFilled(back);
    }
}

TEST(VxSyncTest, CopiesReplaceAndShareNothing) {
    VxSync source;
    fillSync(source);
    VxSync target;
    // Job 99 and the key "z" are not in the source, so finding either after the assignment would
    // mean it merged instead of replacing.
    VxJob* stale = new VxJob();
    stale->id(99);
    target.jobs().push(stale);
    target.jobids().set(new VxJobId(99), VxString("z"));
    target = source;
    expectFilled(target);
    EXPECT_EQ(target.jobids().get(VxString("z")), nullptr);

    // Separate elements: changing or emptying the source leaves the copy whole (ASan
    // reports any element the two still share).
    EXPECT_NE(target.jobs().get(0), source.jobs().get(0));
    EXPECT_NE(target.jobids().get(VxString("a")), source.jobids().get(VxString("a")));
    EXPECT_NE(target.access().get(0)->groupaccess().get(0), source.access().get(0)->groupaccess().get(0));
    EXPECT_NE(target.hostconfigs().get(0), source.hostconfigs().get(0));
    // These two edits change elements in place: if the copy shared them, it would show job id 1 or
    // 2 CPUs instead of 10 and 8. Clearing the seven collections afterwards catches sharing that
    // an edit alone would miss.
    source.jobs().get(0)->id(1);
    source.hostconfigs().get(0)->option(VxString("worker_cpus"), VxString("2"));
    source.jobs().clear();
    source.hosts().clear();
    source.jobids().clear();
    source.access().clear();
    source.groupaccess().clear();
    source.hostconfigs().clear();
    source.passwords().clear();
    expectFilled(target);

    VxSync built(target);
    expectFilled(built);
    // Assignment and copy are both tried on the object itself. Either would lose everything if it
    // emptied the target before reading the source.
    VxSync& same = built;
    built = same;
    built.copy(built);
    expectFilled(built);
}

// A bundle of many password records packs into buffers that grow many times over, the
// passwords nested two levels down (the list, then each record): every buffer the
// bundle gives back, outgrown or last, is wiped of each of them, in both forms.
TEST(VxSyncTest, PackedPasswordsAreWipedFromEveryBufferGivenBack) {
    const int count = 50;
    // Numbers from 1000 to 1049 keep the texts equally long, so none is contained in another and a
    // search finds just the one it is meant to.
    const auto secretOf = [](int i) { return "sync-pw-" + std::to_string(1000 + i) + "-never-left-behind"; };
    VxSync sync;
    fillSync(sync);
    for (int i = 0; i < count; ++i) {
        VxPassword* p = new VxPassword();
        p->user(VxString(("user" + std::to_string(i)).c_str()));
        p->password(VxString(secretOf(i).c_str()));
        sync.passwords().pushOwned(p);
    }
    for (bool xml : {false, true}) {
        // Samples the first, middle and last of the added passwords, indexes 0, 25 and 49, since
        // early records are carried through more buffer growth than late ones.
        for (int i : {0, count / 2, count - 1}) {
            SCOPED_TRACE((xml ? "XML, password " : "binary, password ") + std::to_string(i));
            // The watch must exist before the copy is made, so that it sees each buffer from the
            // start of packing.
            SecretWatch watch(secretOf(i));
            {
                VxSync copy(sync);
                xml ? copy.packXML() : copy.pack();
                ASSERT_FALSE(copy.packIncomplete());
                const std::string packed(copy.packContents(), static_cast<size_t>(copy.packSize()));
                // The password has to be present in the packed bytes, otherwise finding no trace
                // of it later would prove nothing.
                EXPECT_NE(packed.find(secretOf(i)), std::string::npos);
            }
            // The counts are read after the inner block has destroyed the copy, so its last buffer
            // is included. Requiring at least one released buffer keeps the zero below from
            // passing just because nothing was watched.
            EXPECT_GT(watch.released(), 0);
            EXPECT_EQ(watch.holding(), 0);
        }
    }
}

}  // namespace
