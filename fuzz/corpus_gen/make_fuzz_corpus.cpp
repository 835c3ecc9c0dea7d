// Writes the seed corpora of the fuzz targets: make_fuzz_corpus DIR writes DIR/<target>/
// <seed> for every target, replacing seeds of the same name. Records are filled and
// packed by the library itself, compressed frames come from its own compressor, so the
// seeds are what peers and files really hold. Regenerate after a change of a wire form:
//     build-fuzz/make_fuzz_corpus fuzz/corpus
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/VxCallRows.h"
#include "config/VxConfig.h"
#include "core/VxCompress.h"
#include "core/VxError.h"
#include "core/VxFile.h"
#include "core/VxHostname.h"
#include "core/VxMacAddress.h"
#include "core/VxMacro.h"
#include "core/VxOldError.h"
#include "core/VxPackage.h"
#include "core/VxPackageFunctions.h"
#include "core/VxPathMap.h"
#include "core/VxStringHash.h"
#include "core/VxStringList.h"
#include "core/VxTime.h"
#include "core/VxTypeCodes.h"
#include "expr/VxValue.h"
#include "farm/VxAdminResult.h"
#include "farm/VxDataTable.h"
#include "farm/VxDbField.h"
#include "farm/VxHost.h"
#include "farm/VxResult.h"
#include "fuzz/FuzzRecords.h"
#include "fuzz/FuzzSyncRecords.h"
#include "job/VxCallbackList.h"
#include "job/VxHistory.h"
#include "job/VxJob.h"
#include "job/VxJobGraph.h"
#include "job/VxLogList.h"
#include "job/VxStatus.h"
#include "job/VxWork.h"
#include "net/VxFrame.h"
#include "net/VxIntro.h"
#include "net/VxMessage.h"
#include "net/VxMessageFactory.h"
#include "tests/support/EmptyItems.h"
#include "tests/support/FarmJobs.h"
#include "tests/support/HostileConfigText.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/SyncFixtures.h"
#include "tests/support/TestContainers.h"
#include "tests/support/TestRecord.h"

namespace {

std::string root;

void makeDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        perror(path.c_str());
        exit(1);
    }
}

void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    makeDirectory(root + "/" + target);
    const std::string path = root + "/" + target + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
        perror(path.c_str());
        exit(1);
    }
}

std::string be32(uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

std::string be64(uint64_t v) { return be32(static_cast<uint32_t>(v >> 32)) + be32(static_cast<uint32_t>(v)); }

std::string bytesOf(const char* p, int n) { return std::string(p, static_cast<size_t>(n)); }

std::string binary(VxPack& r) { return fuzzrecords::written(r, false); }

std::string xmlDocument(VxPack& r) { return fuzzrecords::written(r, true); }

// ---- records -----------------------------------------------------------------------

void fillContainers(TestContainerRecord& r) {
    r.text = "scene/shot_010";
    r.number = 42;
    r.big = 1LL << 40;
    r.ratio = 0.5f;
    r.letter = 'q';
    r.flag = 1;
    r.item.id = 7;
    r.item.name = "item";
    for (int i = 0; i < 3; ++i) {
        r.items.push(new TestItem(i, "listed"));
        r.strings.push(new VxString(VxString("s") + VxString(i)));
        r.stringHash.set(new VxString(VxString("v") + VxString(i)), VxString("k") + VxString(i));
        r.itemHash.set(new TestItem(i, "hashed"), VxString("h") + VxString(i));
        r.intHash.set(i * 10, VxString("n") + VxString(i));
    }
}

void recordSeeds() {
    TestRecord plain;
    seed("fuzz_unpack", "empty", binary(plain));
    TestRecord full;
    fillEveryField(full);
    seed("fuzz_unpack", "full", binary(full));

    TestContainerRecord containers;
    fillContainers(containers);
    seed("fuzz_unpack_containers", "full", binary(containers));
    TestContainerRecord none;
    seed("fuzz_unpack_containers", "empty", binary(none));
    seed("fuzz_unpack_xml", "full", xmlDocument(containers));
    seed("fuzz_unpack_xml", "empty", xmlDocument(none));

    VxError error(3);
    error.set(VxString("JOB"), VxString("42"));
    error.set(VxString("HOST"), VxString("render<01>&"));
    seed("fuzz_error", "binary", binary(error));
    seed("fuzz_error", "xml", xmlDocument(error));
}

// One filled record of every kind the record targets decode.
std::unique_ptr<VxPack> filled(fuzzrecords::Kind kind) {
    using namespace fuzzrecords;
    std::unique_ptr<VxPack> r = make(kind);
    switch (kind) {
    case PathMap: {
        VxPathMap& map = static_cast<VxPathMap&>(*r);
        map.addToDirectMap(VxString("/mnt/projects"), VxString("P:\\projects"));
        map.addToDirectMap(VxString("//server/share"), VxString("/net/share"));
        map.addToDirectMap(VxString("C:/"), VxString("/c/"));
        break;
    }
    case Macro: {
        VxMacro& macro = static_cast<VxMacro&>(*r);
        macro.set(VxString("SCENE"), VxString("shot_010"));
        macro.set(VxString("FRAME"), VxString("0001"));
        break;
    }
    case File:
    case FileList: {
        // A file record as a peer sends it: name 0, source 2, data 1.
        RecordBytes bytes;
        bytes.text(0, "notes.txt").text(2, "/tmp/notes.txt").text(1, std::string("line 1\nline\0 2\n", 15));
        std::string packed = bytes.packed();
        if (kind == File) {
            r->unpack(&packed[0], static_cast<int>(packed.size()));
        } else {
            VxFileList& list = static_cast<VxFileList&>(*r);
            for (int i = 0; i < 2; ++i) {
                VxFile* file = new VxFile();
                file->unpack(&packed[0], static_cast<int>(packed.size()));
                list.push(file);
            }
        }
        break;
    }
    case OldError: static_cast<VxOldError&>(*r).value(VxString("no such job")); break;
    case Time: static_cast<VxTime&>(*r).value(147000000); break;
    case StringList: {
        VxStringList& list = static_cast<VxStringList&>(*r);
        list.push(new VxString("alpha"));
        list.push(new VxString(""));
        list.push(new VxString("gamma & <delta>"));
        break;
    }
    default: {
        VxStringHash& hash = static_cast<VxStringHash&>(*r);
        hash.set(new VxString("1"), VxString("one"));
        hash.set(new VxString("two words"), VxString("two"));
        hash.set(new VxString(""), VxString("empty"));
        break;
    }
    }
    return r;
}

void concreteRecordSeeds() {
    using namespace fuzzrecords;
    for (int k = 0; k < KindCount; ++k) {
        const Kind kind = static_cast<Kind>(k);
        for (int xml = 0; xml < 2; ++xml) {
            std::unique_ptr<VxPack> r = filled(kind);
            const std::string bytes = fuzzrecords::written(*r, xml != 0);
            const std::string name = std::string(fuzzrecords::name(kind)) + (xml ? "-xml" : "-binary");
            seed("fuzz_records", name, std::string(1, static_cast<char>(selector(kind, xml != 0))) + bytes);
            // recover() reads the file as archive() wrote it: the XML form without its wrapper.
            r->packXML();
            const std::string file = xml ? bytesOf(r->packContents(), r->packSize()) : bytes;
            seed("fuzz_recover", name,
                 std::string{static_cast<char>(selector(kind, xml != 0)), static_cast<char>(-4), 12} + file);
        }
    }

    // A path map, the path, a directory, a prefix and two more translations.
    std::unique_ptr<VxPack> map = filled(PathMap);
    for (int xml = 0; xml < 2; ++xml) {
        std::string bytes = binary(*map);
        if (xml) {
            map->packXML();
            bytes = bytesOf(map->packContents(), map->packSize());
        }
        const std::string header{static_cast<char>((xml ? 0x80 : 0) | (3 << 3) | 1),
                                 static_cast<char>(bytes.size() >> 8), static_cast<char>(bytes.size())};
        seed("fuzz_path", xml ? "map-xml" : "map-binary",
             header + bytes + "/MNT/Projects/show/shot\nrenders\n/mnt/projects\nshow\tSHOW\nP:\tQ:");
    }
    const char* paths[] = {"\\\\server\\share\\dir\\file.exr", "C:\\Users\\me\\scene.ma", "host:/export/a/b",
                           "relative/dir/", "/a//b/../c"};
    for (int i = 0; i < 5; ++i)
        seed("fuzz_path", "path-" + std::to_string(i),
             std::string{static_cast<char>(i), 0, 0} + paths[i] + "\n/base\n" + paths[(i + 1) % 5]);
}

// ---- compressed frames ------------------------------------------------------------

void frameSeeds() {
    TestContainerRecord r;
    fillContainers(r);
    std::string record = binary(r);
    std::string repeated;
    for (int i = 0; i < 400; ++i)
        repeated += "frame " + std::to_string(i) + " rendered on host render" + std::to_string(i % 17) + "\n";
    std::string noise;
    uint32_t x = 12345;
    for (int i = 0; i < 4000; ++i) {
        x = x * 1103515245u + 12345u;
        noise += static_cast<char>(x >> 24);
    }
    const std::pair<const char*, std::string> bodies[] = {{"record", record},
                                                          {"text", repeated},
                                                          {"zeros", std::string(30000, '\0')},
                                                          {"noise", noise},
                                                          {"empty", ""}};
    for (const auto& body : bodies) {
        std::vector<char> plain(body.second.begin(), body.second.end());
        int zlen = 0;
        char* z = VxCompress::compact(zlen, plain.data(), static_cast<int>(plain.size()));
        if (z == nullptr) {
            fprintf(stderr, "compact failed\n");
            exit(1);
        }
        const std::string frame = bytesOf(z, zlen);
        delete[] z;
        seed("fuzz_uncompact", body.first, be32(static_cast<uint32_t>(plain.size())) + frame);
        // The same frame with a length one short: the inflater must stop at the buffer.
        if (!plain.empty())
            seed("fuzz_uncompact", std::string(body.first) + "-short",
                 be32(static_cast<uint32_t>(plain.size() - 1)) + frame);
    }
}

// ---- whole frames of messages -------------------------------------------------------

std::string framed(const std::string& message) {
    std::string plain = message;
    int size = 0, err = 0;
    char* f =
        vxframe::buildFrame(plain.empty() ? nullptr : &plain[0], static_cast<int>(plain.size()), size, err);
    if (f == nullptr) {
        fprintf(stderr, "buildFrame failed\n");
        exit(1);
    }
    const std::string out = bytesOf(f, size);
    delete[] f;
    return out;
}

// A framed message per class of the factory (a default content); for every container
// class also three empty items. Then the reproducers of small inputs that once built
// gigabytes: a 7.8 KB frame of 333,325 empty assignment items, the same kind of body as
// a bare message, and archive-style file lists of empty items in both forms.
void frameMessageSeeds() {
    for (int code : vxfactory::numbers()) {
        VxMessage m(7);
        m.user("render");
        m.domain("farm.example");
        m.content(vxfactory::make(code));
        seed("fuzz_frame_message", "class_" + std::to_string(code), framed(binary(m)));
        emptyitems::Item item;
        if (emptyitems::probe(code, item))
            seed("fuzz_frame_message", "items_" + std::to_string(code),
                 framed(emptyitems::message(code, emptyitems::body(item, 3))));
    }
    const emptyitems::Item assignment{false, VxPack::FieldPack, vxtype::VxAssignment};
    seed("fuzz_frame_message", "empty-assignments-333325",
         framed(emptyitems::message(vxtype::VxAssignmentList, emptyitems::body(assignment, 333325))));
    const emptyitems::Item job{false, VxPack::FieldPack, vxtype::VxJob};
    seed("fuzz_frame_message", "empty-jobs-333325",
         framed(emptyitems::message(vxtype::VxJobList, emptyitems::body(job, 333325))));
    seed("fuzz_message", "empty-assignments-5000",
         emptyitems::message(vxtype::VxAssignmentList, emptyitems::body(assignment, 5000)));

    using namespace fuzzrecords;
    const emptyitems::Item file{false, VxPack::FieldPack, vxtype::VxFile};
    seed("fuzz_records", "filelist-empty-items-binary",
         std::string(1, static_cast<char>(selector(FileList, false))) + be32(1) +
             emptyitems::body(file, 5000));
    VxFileList files;
    std::string xml = fuzzrecords::written(files, true);
    std::string items;
    for (int i = 0; i < 9000; ++i)
        items += "<item/>";
    const size_t at = xml.find("</object>");
    if (at == std::string::npos) {
        fprintf(stderr, "no object element\n");
        exit(1);
    }
    xml.insert(at, items);
    seed("fuzz_records", "filelist-empty-items-xml",
         std::string(1, static_cast<char>(selector(FileList, true))) + xml);
}

// ---- texts ------------------------------------------------------------------------

void packageSeeds() {
    VxPackage root;
    root.name(VxString("job"));
    VxPackage* hash = new VxPackage(VxString("frames"), VxString());
    hash->push(new VxPackage(VxString("first"), VxString("1")));
    hash->push(new VxPackage(VxString("last"), VxString("100")));
    root.push(hash);
    root.push(VxString("a=b(c)\\d"));
    VxPackage* list = new VxPackage(VxString("hosts"), VxString());
    list->push(VxString("render01"));
    list->push(VxString("render02"));
    root.push(list);
    const std::string compact = root.compact().value();
    const char* texts[] = {"(=(x=1)(y=2))", "(a\\=b=c)", "(=(=(=x)))", "(a=b(c=d)xy(e=f))"};
    seed("fuzz_package_compact", "tree", compact);
    for (int i = 0; i < 4; ++i)
        seed("fuzz_package_compact", "text-" + std::to_string(i), texts[i]);

    _vx_package_pack* tree = vx_package_expand(compact.c_str());
    seed("fuzz_package_xml", "tree", vx_package_xml_compact(tree));
    vx_package_destroy(tree);
    seed("fuzz_package_xml", "attributes",
         "<hash name='h'>\n\t<scalar name = \"a\">1 &amp; 2</scalar>\n\t<array "
         "name=b><scalar>x</scalar></array>\n</hash>\n");
}

void textSeeds() {
    const char* expressions[] = {"2 + 3 * 4 max x1", "not a = b and f in '1,2,3'", "(10 - 5) - 2 << 1",
                                 "s ; z != 'and'", "x & 1 == 1 || -f"};
    for (int i = 0; i < 5; ++i)
        seed("fuzz_expression", "expr-" + std::to_string(i),
             std::string(1, static_cast<char>(i)) + expressions[i]);

    const char* ranges[] = {"1-10x3", "10-1X4,20,30-25", " 1 - 3 , 5 ", "001-003", "frame[1-3]_[a,b].exr"};
    for (int i = 0; i < 5; ++i)
        seed("fuzz_range", "range-" + std::to_string(i), std::string{4, static_cast<char>(i)} + ranges[i]);

    const char* tokens[] = {"a<=b && 'c d' , {e,{f,g}}", "key=value name:=other", "one\ttwo\tthree\r\n",
                            "\"a\\\\\",b 'x\\'y'", "seq.part/with/slashes,and,commas"};
    for (int i = 0; i < 5; ++i)
        seed("fuzz_tokenize", "text-" + std::to_string(i), tokens[i]);

    const char* values[] = {"watchdog 45\n12", "screensaver 10\n1", "loadmonitor busy|idle|300\n1",
                            "weekcalendar 0 'a' 'b' 'c' 'd' 'e' 'f' 'g'\n", "plain text value\n"};
    for (int i = 0; i < 5; ++i)
        seed("fuzz_value", "value-" + std::to_string(i), values[i]);

    const char* times[] = {"Jan 5, 2004 12:30:00", "Dec 31, 2037 23:59:59", "Feb 29,2000 0:0:0",
                           "May 1 , 1970", "None"};
    for (int i = 0; i < 5; ++i)
        seed("fuzz_time", "time-" + std::to_string(i),
             be64(static_cast<uint64_t>(i) * 0x1234567890ull) + times[i]);

    // Options byte, pattern, NUL, subject.
    const struct {
        char options;
        const char* pattern;
        const char* subject;
    } regexes[] = {
        {0, "(\\w+)_(\\d{3,4})\\.exr$", "shot_0100.exr"},
        {1, "^frame (?<n>[0-9]+) of (\\d+)", "FRAME 12 of 100"},
        {0, "(a|b)*c(?=d)", "abababcd"},
        {0, "([[:alpha:]]+)\\s+\\1?", "word  word"},
    };
    for (int i = 0; i < 4; ++i)
        seed("fuzz_regex", "regex-" + std::to_string(i),
             std::string(1, regexes[i].options) + regexes[i].pattern + std::string(1, '\0') +
                 regexes[i].subject);
    // A pattern whose backtracking grows exponentially with the subject: the bounds stop it.
    seed("fuzz_regex", "backtrack-nested",
         std::string(1, 0) + "(a+)+$" + std::string(1, '\0') + std::string(40, 'a') + "!");
}

// The supervisor's answer records, each in both forms, and a few table operations.
void syncSeeds() {
    using namespace fuzzsync;
    VxSupeList supes;
    supes.push(new VxSupe(syncSupe()));
    supes.push(new VxSupe());
    VxDataTableList tables;
    tables.push(new VxDataTable(syncTable()));
    tables.push(new VxDataTable());
    VxDbRows rows;
    fillSyncRows(rows);
    VxOptionList options;
    for (int i = 0; i < 3; ++i)
        options.push(new VxOption(i, VxString("option")));
    VxPreference preference = syncPreference(1);
    VxSync sync;
    fillSync(sync);
    VxPack* records[KindCount] = {&supes, &tables, &rows, &options, &preference, &sync};
    for (int k = 0; k < KindCount; ++k) {
        for (bool xml : {false, true}) {
            const Kind kind = static_cast<Kind>(k);
            seed("fuzz_sync_records", std::string(name(kind)) + (xml ? "-xml" : "-binary"),
                 std::string(1, static_cast<char>(selector(kind, xml))) +
                     fuzzrecords::written(*records[k], xml));
        }
    }
    // Writes of "7" and "x" to two cells, then additions of 5, INT_MAX and -1 to them.
    seed("fuzz_data_table_ops", "writes-and-adds",
         std::string("\x12\x01"
                     "7"
                     "\x34\x01"
                     "x",
                     6) +
             "\x13" + be32(5) + "\x35" + be32(0x7fffffff) + "\x13" + be32(0xffffffff));
}

// Replies of every kind a client function meets, behind a byte naming each row.
std::string packedReply(int tag, VxPack* content, int version = VxMessage::Version) {
    VxMessage m(tag);
    m.version(version);
    if (content != nullptr) m.content(content);
    m.pack();
    return bytesOf(m.packContents(), m.packSize());
}

VxLog* logOf(int jobid, int subid, const std::string& text) {
    VxLog* log = new VxLog();
    log->jobid(jobid);
    log->subid(subid);
    log->data(text.data(), static_cast<int>(text.size()));
    return log;
}

// A segment of fuzz_log_chunks: two length bytes, then a binary log list.
std::string logSegment(std::vector<VxLog*> logs) {
    VxLogList list;
    for (VxLog* log : logs)
        list.push(log);
    list.pack();
    const std::string bytes = bytesOf(list.packContents(), list.packSize());
    const size_t n = bytes.size();
    return std::string(1, static_cast<char>(n & 0xff)) + std::string(1, static_cast<char>(n >> 8)) + bytes;
}

void logChunkSeeds() {
    const std::string wideCap("\xff\x0f", 2);
    seed("fuzz_log_chunks", "chunks-then-end",
         wideCap + logSegment({logOf(7, 0, "held ")}) + logSegment({logOf(7, 0, "abc"), logOf(7, 1, "xy")}) +
             logSegment({logOf(7, 0, "d"), logOf(8, 0, "new")}) + logSegment({logOf(7, 0, "")}));
    seed("fuzz_log_chunks", "two-held-of-one-instance",
         wideCap + logSegment({logOf(3, 0, "first"), logOf(3, 0, "second")}) +
             logSegment({logOf(3, 0, "+more")}) + logSegment({}));
    // Each segment owns its logs: a new set for each.
    auto empties = [] {
        std::vector<VxLog*> logs;
        for (int i = 0; i < 40; ++i)
            logs.push_back(logOf(5, i, i == 0 ? "x" : ""));
        return logs;
    };
    seed("fuzz_log_chunks", "empty-logs-reach-the-cap",
         std::string("\x02\x00", 2) + logSegment({}) + logSegment(empties()) + logSegment(empties()));
}

void apiSeeds() {
    const size_t rows = sizeof vxrow::all / sizeof vxrow::all[0];
    for (size_t i = 0; i < rows; ++i) {
        const VxCall::Row& row = *vxrow::all[i];
        VxPack* content = nullptr;
        if (row.expected == vxtype::VxJobList) {
            VxJobList* jobs = new VxJobList();
            for (const char* name : {"first", "second"}) {
                VxJob* job = new VxJob();
                job->name(VxString(name));
                jobs->push(job);
            }
            content = jobs;
        } else if (row.expected == vxtype::VxConfig) {
            VxConfig* config = new VxConfig();
            config->option(VxString("supervisor_p_agenda_max"), VxString("4"));
            content = config;
        } else if (row.expected == vxtype::VxLogList) {
            VxLogList* logs = new VxLogList();
            logs->push(logOf(7, 0, "rendered frame 1\n"));
            logs->push(logOf(7, 1, ""));
            content = logs;
        } else if (row.expected == vxtype::VxHistoryList) {
            VxHistoryList* history = new VxHistoryList();
            history->push(new VxHistory());
            content = history;
        } else if (row.expected == vxtype::VxDataTableList) {
            VxDataTableList* tables = new VxDataTableList();
            tables->push(new VxDataTable());
            content = tables;
        } else if (row.expected == vxtype::VxAdminResult) {
            VxAdminResult* result = new VxAdminResult();
            result->hostnames().push(new VxHostname(VxString("w1"), 0));
            result->userlist().push(new VxString("ann"));
            content = result;
        } else if (row.expected == vxtype::VxResult) {
            VxResult* result = new VxResult();
            result->jobids().push(new VxJobId(12, 3));
            result->workids().push(new VxWorkId(12, VxString("frame.0001")));
            result->callbackids().push(new VxCallbackId(7, 2));
            result->hostnames().push(new VxHostname(VxString("w1"), 0));
            content = result;
        } else if (row.expected == vxtype::VxValue) {
            content = new VxValue(VxString("1"));
        } else if (row.expected == vxtype::VxJobGraph) {
            VxJobGraph* graph = new VxJobGraph();
            for (const char* name : {"first", "second"}) {
                VxJobNode* node = new VxJobNode();
                node->job().name(VxString(name));
                graph->jobs().push(node);
            }
            content = graph;
        } else if (row.expected == vxtype::VxCallbackList) {
            VxCallbackList* callbacks = new VxCallbackList();
            callbacks->push(new VxCallback());
            content = callbacks;
        } else if (row.expected != 0) {
            content = VxMessage::mapobj(row.expected);  // an empty record of the row's class
        } else {
            content = new VxIntro(VxString("6.10"));
        }
        const std::string selector(1, static_cast<char>(i));
        // Two functions of one name (a generic order and a command word) differ by tag.
        std::string name = std::string(row.name) + "-";
        for (size_t j = 0; j < i; ++j)
            if (std::strcmp(vxrow::all[j]->name, row.name) == 0)
                name = std::string(row.name) + "-" + std::to_string(row.tag) + "-";
        if (row.expected == vxtype::VxResult && row.handOver == VxCall::HandOver::Steal) {
            // What older supervisors answer: bare id lists.
            VxJobIdList* jobs = new VxJobIdList();
            jobs->push(new VxJobId(12));
            VxWorkIdList* works = new VxWorkIdList();
            works->push(new VxWorkId(12, VxString("w")));
            seed("fuzz_api_reply", name + "old-job-ids", selector + packedReply(1, jobs, 350));
            seed("fuzz_api_reply", name + "old-work-ids", selector + packedReply(1, works, 350));
        }
        if (row.expectedBefore530 == vxtype::VxHostnameList) {
            VxHostnameList* hosts = new VxHostnameList();
            hosts->push(new VxHostname(VxString("w1"), 0));
            seed("fuzz_api_reply", name + "old-host-list", selector + packedReply(1, hosts, 350));
        }
        seed("fuzz_api_reply", name + "normal", selector + packedReply(1, content));
        seed("fuzz_api_reply", name + "old-error",
             selector + packedReply(4, new VxOldError(VxString("no such key"))));
        seed("fuzz_api_reply", name + "redirect",
             selector + packedReply(7, new VxHostname(VxString("head"), 0)));
        seed("fuzz_api_reply", name + "other-class", selector + packedReply(1, new VxStringList()));
        seed("fuzz_api_reply", name + "blank", selector + packedReply(1, nullptr));
    }
    seed("fuzz_filter_param", "words", "running,pending");
    // Agenda bytes, 0xFF, p-agenda bytes (one item per byte).
    seed("fuzz_agenda_split", "spread", "abcde");
    seed("fuzz_agenda_split", "namesakes",
         "abcbdb\xff"
         "bbz");
    seed("fuzz_agenda_split", "p-agenda-only",
         std::string("\xff"
                     "ab"));
    seed("fuzz_filter_param", "signs-and-gaps", ">100\t~ann\n,,=b c,%x*");
    seed("fuzz_id_text", "subjobs", "10-12.0-3x2,7");
    seed("fuzz_id_text", "work-name", "12:frame.0001");
    seed("fuzz_id_text", "calls", "7^2-9X3");
    seed("fuzz_id_text", "rejected", "12.3:x");
    seed("fuzz_shell_quote", "plain", "/etc/vx/flight/agenda/pre/check-1.sh");
    seed("fuzz_shell_quote", "hostile", "/d/x;touch pwned $(id) `id` it's a=b\n\\");
}

// Small inputs that once asked for gigabytes of work: each must now be refused or stop
// at its bound quickly.
void amplificationSeeds() {
    // 10,916 nodes of 12 bytes and a 131 KB graph-wide requirements text: every compiled
    // job would copy the text.
    RecordBytes nodes;
    nodes.integer(1, 10916);
    for (int i = 0; i < 10916; ++i)
        nodes.nested(10, vxtype::VxJobNode, RecordBytes());
    const RecordBytes graph =
        RecordBytes().nested(2, vxtype::VxJobNodeList, nodes).text(14, std::string(131072, 'r'));
    seed("fuzz_job_graph", "compile-shared-text", std::string(1, '\0') + graph.packed());

    // A macro whose value refers to itself 25,000 times, and the value as the text.
    std::string refs;
    for (int i = 0; i < 25000; ++i)
        refs += "$a";
    VxMacro macro;
    macro.set(VxString("a"), VxString(refs.data(), static_cast<int>(refs.size())));
    seed("fuzz_records", "macro-self-reference",
         std::string(1, static_cast<char>(fuzzrecords::selector(fuzzrecords::Macro, false))) +
             fuzzrecords::written(macro, false));

    // Headers naming a hundred thousand sections, ten times over or with four long options.
    const std::string headers = repeatedRangeHeaders();
    const std::string options = rangeHeaderWithOptions();
    seed("fuzz_config_file", "headers-repeated", "\x01" + headers);
    seed("fuzz_config_file", "header-options", "\x01" + options);
    seed("fuzz_pathmap_text", "headers-repeated", headers);
    seed("fuzz_pathmap_text", "header-options", options);
}

// ---- fuzz_python_args: the administration roads -------------------------------------
//
// The first byte chooses the road: 6 values and texts through the administration readers,
// 7 preference rows (then a byte choosing binary or XML).

void pythonAdminSeeds() {
    // Value builder programs (operation, argument, bytes): texts, an edge number, None, a
    // list and a dict of them; then texts that read as ranges and configurations.
    auto op = [](int code, int arg) { return std::string{static_cast<char>(code), static_cast<char>(arg)}; };
    const std::string programs[] = {
        op(1, 5) + "admin" + op(1, 2) + "pw" + op(0, 13) + op(3, 0) + op(1, 4) + "tier" + op(6, 4) +
            "1-20x2,7",
        op(1, 4) + "lock" + op(1, 4) + "name" + op(1, 1) + "a" + op(8, 1) + op(1, 1) + "x" + op(8, 2) +
            "a = 1\nb = 'x y'\n",
        op(1, 8) + "userlist" + op(1, 2) + "u1" + op(3, 0) + op(2, 3) + "ann" + op(7, 3) +
            "shot[001-012].exr",
    };
    for (size_t i = 0; i < sizeof programs / sizeof programs[0]; ++i)
        seed("fuzz_python_args", "admin-" + std::to_string(i), std::string(1, '\x06') + programs[i]);
    VxDbRows rows;
    VxDbRow* row = new VxDbRow();
    row->pushOwned(new VxDbField(VxString("id"), 3, VxString("42")));
    row->pushOwned(new VxDbField(VxString("mode"), 1, VxString("010")));
    row->pushOwned(new VxDbField(VxString("mask"), 8, VxString("0x1f")));
    row->pushOwned(new VxDbField(VxString("path"), 253, VxString("abc")));
    row->pushOwned(new VxDbField(VxString("weight"), 5, VxString("1.5")));
    row->pushOwned(new VxDbField(VxString("big"), 8, VxString("99999999999999999999")));
    rows.pushOwned(row);
    seed("fuzz_python_args", "dbrows-binary", std::string("\x07\x00", 2) + binary(rows));
    seed("fuzz_python_args", "dbrows-xml", std::string("\x07\x01", 2) + xmlDocument(rows));
}

// ---- fuzz_python_args: the job instance road -----------------------------------------
//
// First byte 8: value builder programs whose values become report dicts and path map
// dicts (a text key holding a number, a package value, a unicode path pair), the input's
// bytes also the path translated.

void pythonInstanceSeeds() {
    auto op = [](int code, int arg) { return std::string{static_cast<char>(code), static_cast<char>(arg)}; };
    const std::string e = "\xe9";  // a Latin-1 letter, no ASCII
    const std::string programs[] = {
        op(1, 10) + "/mnt/shots" + op(1, 13) + "/net/fs/shots" + op(1, 5) + "host1" + op(0, 13) + op(1, 7) +
            "running",
        op(1, 4) + "host" + op(0, 3) + op(8, 1) + op(1, 6) + "status" + op(1, 4) + "done" + op(1, 7) +
            "package" + op(1, 1) + "x" + op(0, 12) + op(6, 2) + op(8, 2),
        op(2, 4) + "/m" + e + "d" + op(2, 3) + "/n" + e + op(1, 3) + std::string("a\0b", 3) + op(3, 0) +
            op(1, 7) + "/m" + e + "d/x",
    };
    for (size_t i = 0; i < sizeof programs / sizeof programs[0]; ++i)
        seed("fuzz_python_args", "instance-" + std::to_string(i), std::string(1, '\x08') + programs[i]);
}

// Programs of the Python value builder (two bytes an operation: the operation modulo 16,
// its argument): every kind's edges, texts with NULs and non-ASCII characters,
// subclasses, dicts and mappings, shared, deep, self-holding and doubled containers; and
// package texts, which the target also reads as such.
void pythonValueSeeds() {
    auto op = [](int code, int arg) { return std::string{static_cast<char>(code), static_cast<char>(arg)}; };
    std::string edges;
    for (int i = 0; i < 18; ++i)
        edges += op(0, i);
    seed("fuzz_python_values", "edges", edges + op(6, 4) + op(7, 4) + op(13, 3) + op(13, 4));
    seed("fuzz_python_values", "texts",
         op(1, 5) + "hello" + op(1, 3) + std::string("a\0b", 3) + op(2, 4) +
             "\xe9"
             "abc" +
             op(2, 2) + "ab" + op(6, 4));
    seed("fuzz_python_values", "scalars-and-subclasses",
         op(3, 0) + op(4, 11) + op(5, 0) + op(5, 1) + op(5, 2) + op(5, 4) + op(5, 8) + op(6, 4) + op(6, 3));
    seed("fuzz_python_values", "dicts-and-mappings",
         op(1, 1) + "k" + op(0, 1) + op(8, 1) + op(1, 1) + "m" + op(3, 0) + op(9, 1) + op(0, 2) + op(1, 2) +
             "ab" + op(8, 0x81) + op(1, 1) + "d" + op(0, 3) + op(9, 0x82));
    seed("fuzz_python_values", "shared", op(1, 1) + "x" + op(10, 0) + op(11, 0) + op(6, 3) + op(11, 0));
    seed("fuzz_python_values", "deep-past-the-bound", op(3, 0) + op(12, 255));
    seed("fuzz_python_values", "deep-within-the-bound", op(1, 1) + "v" + op(12, 249));
    seed("fuzz_python_values", "self-holding", op(0, 5) + op(14, 0) + op(11, 0));
    std::string doubled = op(1, 1) + "x";
    for (int i = 0; i < 20; ++i)
        doubled += op(15, 3);
    seed("fuzz_python_values", "doubled", doubled);
    seed("fuzz_python_values", "package-text", "(=(a=1)(b=(=2)(=x))(c=\\(\\=\\)))");
    // As deep as the target's longest input goes.
    std::string deep;
    for (int i = 0; i < 2048; ++i)
        deep += "(=";
    seed("fuzz_python_values", "package-text-deep", deep);
}

// Programs of the value builder's hostile objects (op bytes 0xf0 to 0xff, the kind modulo
// 6, then the argument) for the targets that ask for them, behind the values road's first
// byte: a job dict whose children list sits beside a key hashing like "children" that
// empties the dict; ids in a list whose length and items empty it; a package mapping that
// empties its dict when its keys are taken; numbers that raise or give the wrong type; a
// finaliser in a list of ids; unicode environment texts whose encoding empties their dict.
void pythonHostileSeeds() {
    auto op = [](int code, int arg) { return std::string{static_cast<char>(code), static_cast<char>(arg)}; };
    auto hostile = [](int kind, int arg) {
        return std::string{static_cast<char>(0xf0 + kind), static_cast<char>(arg)};
    };
    const std::string children = op(1, 4) + "name" + op(1, 2) + "c1" + op(8, 1) + op(10, 0) + op(6, 2);
    const std::string programs[][2] = {
        {"trap-children", op(1, 4) + "name" + op(1, 3) + "job" + op(1, 8) + "children" + children +
                              hostile(0, 0x02) + op(6, 1)},
        {"list-ids", op(1, 6) + "jobids" + op(1, 2) + "12" + op(1, 2) + "13" + hostile(1, 0x02) + op(8, 1)},
        {"mapping-package", op(1, 7) + "package" + op(1, 1) + "x" + hostile(2, 0x01) + op(8, 1)},
        {"numbers", op(1, 8) + "priority" + hostile(3, 0x20) + op(1, 5) + "limit" + hostile(3, 0x03) +
                        op(1, 4) + "cpus" + hostile(3, 0x11) + op(8, 3)},
        {"finaliser-ids", op(1, 6) + "jobids" + op(1, 2) + "12" + hostile(4, 0x30) + op(6, 2) + op(8, 1)},
        {"codec-env", op(1, 3) + "env" + hostile(5, 0x00) + hostile(5, 0x11) + op(8, 1) + op(8, 1)},
    };
    for (const auto& program : programs) {
        seed("fuzz_python_args", std::string("hostile-") + program[0], std::string(1, '\0') + program[1]);
        seed("fuzz_python_dicts", std::string("hostile-") + program[0], std::string(1, '\0') + program[1]);
    }
}

}  // namespace

// A work request's replies behind four bytes of padding width (big-endian): items of
// every frame pattern, the largest sequence number and a retry delay of days; an error.
void workItemSeeds() {
    struct Item {
        const char* seedName;
        uint32_t padding;
        const char* name;
        int seq;
        int retrydelay;
    };
    const Item items[] = {
        {"single", 0, "12", 0, 0},
        {"range-step", 4, "1-10x2", 40, 7},
        {"negative-start", 4, " -5 - -1 X 2", 0, 0},
        {"wide-padding", 5000, "7-9", 2147483647, 1000000},
        {"left-padding", 0xFFFFEC78u, "7", -3, -1},
        {"widest-padding", 0x7FFFFFFFu, "2147483647-99999999999x0", 2147483645, 2147483647},
    };
    for (const Item& item : items) {
        const std::string padding{static_cast<char>(item.padding >> 24),
                                  static_cast<char>(item.padding >> 16), static_cast<char>(item.padding >> 8),
                                  static_cast<char>(item.padding)};
        VxWork* work = new VxWork();
        work->pid(12);
        work->name(VxString(item.name));
        work->seq(item.seq);
        work->retrydelay(item.retrydelay);
        work->count(1);
        work->status(VxStatus(VxStatus::Running));
        seed("fuzz_work_item", item.seedName, padding + packedReply(1, work));
    }
    seed("fuzz_work_item", "error-record", std::string(4, '\0') + packedReply(4, new VxError()));
    seed("fuzz_work_item", "blank", std::string(4, '\0') + packedReply(1, nullptr));
}

// ---- Python dicts ----------------------------------------------------------------------

// fuzz_python_dicts: a farm job and a host with a subjob, decoded (first byte 1 binary,
// 4 XML; 2 and 5 for the host), and a few programs of the value builder (first byte 0).
void pythonDictSeeds() {
    std::unique_ptr<VxJob> job(farmJob(7));
    job->children().pushOwned(farmJob(8));
    seed("fuzz_python_dicts", "job-binary", std::string(1, '\x01') + binary(*job));
    seed("fuzz_python_dicts", "job-xml", std::string(1, '\x04') + xmlDocument(*job));
    VxHost host;
    host.name(VxString("render1"));
    host.macaddress(VxMacAddress(VxString("0a:1b:2c:3d:4e:5f")));
    host.subjobs().pushOwned(new VxSubjob(*job->subjobs().get(0)));
    seed("fuzz_python_dicts", "host-binary", std::string(1, '\x02') + binary(host));
    seed("fuzz_python_dicts", "host-xml", std::string(1, '\x05') + xmlDocument(host));
    // Pushes of edges, texts and None, gathered into lists and dicts, shared and deep.
    const std::string programs[] = {std::string("\x00\x00\x05\x01\x03hey\x03\x00\x08\x02\x06\x03", 14),
                                    std::string("\x00\x00\x0b\x01\x04*abc\x00\x07\x08\x03\x0c\xf5", 15),
                                    std::string("\x00\x03\x00\x0e\x00\x01\x08"
                                                "10.1.2.3\x08\x83",
                                                17)};
    int i = 0;
    for (const std::string& program : programs)
        seed("fuzz_python_dicts", "values-" + std::to_string(i++), program);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    root = argv[1];
    makeDirectory(root);
    recordSeeds();
    concreteRecordSeeds();
    frameSeeds();
    frameMessageSeeds();
    packageSeeds();
    textSeeds();
    syncSeeds();
    apiSeeds();
    logChunkSeeds();
    workItemSeeds();
    amplificationSeeds();
    pythonDictSeeds();
    pythonAdminSeeds();
    pythonInstanceSeeds();
    pythonValueSeeds();
    pythonHostileSeeds();
    return 0;
}
