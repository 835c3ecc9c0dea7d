// Files saved by editors that start a UTF-8 text with the byte-order mark EF BB BF: every
// reader of a configuration, path-map, callback or job-type file reads such a file as the
// same file without the mark.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/VxClientConfig.h"
#include "config/VxConfig.h"
#include "config/VxDefaults.h"
#include "config/VxDefaultsTesting.h"
#include "config/VxJobConfig.h"
#include "config/VxPathMapText.h"
#include "core/VxPath.h"
#include "core/VxPathMap.h"
#include "core/VxStringList.h"
#include "job/VxCallbackList.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kMark = "\xEF\xBB\xBF";

VxString vx(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// What each reader makes of a file, as one text.

std::string options(const VxConfig& c) {
    std::string out;
    const VxStringList keys = c.optionlist();
    for (int i = 0; i < keys.length(); ++i)
        out += "[" + str(*keys.get(i)) + "=" + str(c.option(*keys.get(i))) + "]";
    return out;
}

std::string clientConfig(const std::string&) {
    const VxClientConfig c;
    std::string out = "hosts:";
    for (int i = 0; i < c.supervisor_hosts().length(); ++i)
        out += " " + str(c.supervisor_hosts().get(i)->value());
    return out + " port:" + std::to_string(c.supervisor_port()) + " account:" + str(c.client_account());
}

std::string sectionLoaded(const std::string& path) { return options(VxConfig(vx(path))); }

std::string sectionParsed(const std::string& path) {
    VxConfig c;
    c.parse(vx(bytesOf(path)));
    return options(c);
}

// The section a site's tool merges into its configuration file.
VxConfig merging() {
    VxConfig c;
    c.option("supervisor_host", "sup2");
    c.option("client_account", "a2");
    return c;
}

std::string templateLoaded(const std::string& path) { return str(merging().loadtemplate(vx(path))); }

std::string templateGiven(const std::string& path) { return str(merging().usetemplate(vx(bytesOf(path)))); }

std::string pairs(VxPathMap& map) {
    std::string out;
    const VxStringList& keys = map.directmap_keys();
    for (int i = 0; i < keys.length(); ++i)
        out += "[" + str(*keys.get(i)) + "->" + str(*map.directmap().get(*keys.get(i))) + "]";
    return out + " " + str(VxPath(VxString("/mnt/proj/a")).translate(map));
}

std::string pathMapLoaded(const std::string& path) {
    VxPathMap map(vx(path));
    return pairs(map);
}

std::string pathMapParsed(const std::string& path) {
    VxPathMap map;
    VxPathMapText::parse(map, vx(bytesOf(path)));
    return pairs(map);
}

std::string callbacks(const std::string& path) {
    VxCallbackList list;
    list.load(vx(path));
    std::vector<std::string> each;
    for (int i = 0; i < list.length(); ++i) {
        const VxCallback& c = *list.get(i);
        each.push_back("[" + str(c.triggers()) + " " + str(c.languagestring()) + " " + str(c.code()) + " " +
                       std::to_string(c.maximum()) + "]");
    }
    std::sort(each.begin(), each.end());
    std::string out;
    for (const std::string& e : each)
        out += e;
    return out;
}

// The type "render" of the search directory two levels above its job.conf: whether it
// loads, two of its values, and whether the list of available types holds it.
std::string jobType(const std::string& path) {
    const std::string types = path.substr(0, path.rfind("/render/"));
    const VxJobConfig type(VxString("render"), vx(types));
    VxString extra = vx(types);
    VxStringList available;
    VxJobConfig::available(extra, available);
    bool listed = false;
    for (int i = 0; i < available.length(); ++i)
        listed = listed || str(*available.get(i)) == "render";
    return "valid:" + std::to_string(type.valid()) + " detail:" + str(type.detail()) +
           " cpus:" + str(type.job_cpus()) + " listed:" + (listed ? "yes" : "no");
}

class ByteOrderMark : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.ok());
        for (const char* name : {"VX_SUPERVISOR", "VX_DOMAIN", "VX_DIR", "VXPATH"})
            env.unset(name);
        _vx_default_reset_vxdir();
        mkdir((tmp / "types").c_str(), 0755);
        mkdir((tmp / "types/render").c_str(), 0755);
    }
    void TearDown() override {
        std::remove(str(vx_client_config_path()).c_str());
        _vx_default_reset_vxdir();
    }

    EnvGuard env;
    TempDir tmp;
};

// Each reader, over a file with CRLF line ends written without and then with the mark:
// the two read the same, and what they read is what the file says.
TEST_F(ByteOrderMark, EveryReaderReadsAMarkedFileAsTheSameFileWithoutIt) {
    const std::string site =
        "supervisor_host = sup1\r\n"
        "supervisor_port = 50101\r\n"
        "client_account = \"render dept\"\r\n";
    const std::string pathMap =
        "[direct]\r\n"
        "/mnt/proj = \"P:/proj\"\r\n"
        "/mnt/lib = \"L:/lib\"\r\n";
    const std::string callbackFile =
        "[done-job]\r\n"
        "language = python\r\n"
        "code = {notify()}\r\n"
        "max = 3\r\n";
    const struct {
        const char* reader;
        const char* file;  // below the test's folder; null: the client configuration file
        std::string text;
        std::string (*read)(const std::string& path);
        std::string expected;
    } rows[] = {
        {"client configuration", nullptr, site, clientConfig, "hosts: sup1 port:50101 account:render dept"},
        {"configuration section loaded", "vx.conf", site, sectionLoaded,
         "[supervisor_host=sup1][supervisor_port=50101][client_account=render dept]"},
        {"configuration text parsed", "vx.conf", site, sectionParsed,
         "[supervisor_host=sup1][supervisor_port=50101][client_account=render dept]"},
        // A commented-out setting on the first line stays a comment: the merge finds no
        // key behind the mark that the section's own reader would not find.
        {"template merge of a file", "vx.conf", "#worker_port = 1\r\n" + site, templateLoaded,
         "#worker_port = 1\r\nsupervisor_host = sup2\n#supervisor_port = 50101\r\nclient_account = a2\n"},
        {"template merge of a text", "vx.conf", "#worker_port = 1\r\n" + site, templateGiven,
         "#worker_port = 1\r\nsupervisor_host = sup2\n#supervisor_port = 50101\r\nclient_account = a2\n"},
        {"path map loaded", "map", pathMap, pathMapLoaded,
         "[/mnt/proj->P:/proj][/mnt/lib->L:/lib] P:/proj/a"},
        {"path map text parsed", "map", pathMap, pathMapParsed,
         "[/mnt/proj->P:/proj][/mnt/lib->L:/lib] P:/proj/a"},
        {"callback definitions", "callbacks", callbackFile, callbacks, "[done-job python notify() 3]"},
        {"job type refused by its first line", "types/render/job.conf",
         "required_vexo_version = 99.0\r\ndetail = {Render a scene}\r\njob_cpus = 4\r\n", jobType,
         "valid:0 detail:Render a scene cpus:4 listed:no"},
        {"job type", "types/render/job.conf", "detail = {Render a scene}\r\njob_cpus = 4\r\n", jobType,
         "valid:1 detail:Render a scene cpus:4 listed:yes"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reader);
        const std::string path = row.file != nullptr ? tmp / row.file : str(vx_client_config_path());
        const auto readAs = [&](const std::string& bytes) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
            return row.read(path);
        };
        const std::string plain = readAs(row.text);
        EXPECT_EQ(plain, row.expected);
        EXPECT_EQ(readAs(kMark + row.text), plain);
    }
}

}  // namespace
