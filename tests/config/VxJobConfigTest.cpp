/*
 * Builds job types as directories with job.conf files and checks what VxJobConfig makes of them:
 * which directory wins, which versions are accepted, how keys and paths resolve, and which types
 * are listed. A test creates its files with type() and joins the roots with path(). It then
 * constructs the config from a name and either an explicit search path or VXPATH. The environment
 * belongs to the whole process, so the fixture clears the variables before each test.
 */
#include "config/VxJobConfig.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/VxDefaults.h"
#include "config/VxDefaultsTesting.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TempDir.h"

namespace {

VxString vx(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

// The job type's name: type() of a non-const object is the class code.
std::string typeName(const VxJobConfig& c) { return str(c.type()); }

// Type directories in a private folder.
class VxJobConfigTest : public ::testing::Test {
protected:
    // The variables are cleared before the reset, so nothing read afterwards can pick up the
    // caller's settings. If the assertion fails, the test body does not run, as it would have no
    // folder to write in.
    void SetUp() override {
        env.unset("VXPATH");
        env.unset("VX_DIR");
        _vx_default_reset_vxdir();
        ASSERT_TRUE(tmp.ok());
    }
    void TearDown() override { _vx_default_reset_vxdir(); }

    // Makes directory/name (and directory), with a job.conf holding conf unless conf is null.
    std::string type(const std::string& directory, const std::string& name, const char* conf) {
        // On an existing directory mkdir fails and the result is ignored, which lets types share a
        // root and lets a loop rewrite one type's job.conf.
        mkdir((tmp / directory).c_str(), 0755);
        const std::string dir = tmp / (directory + "/" + name);
        mkdir(dir.c_str(), 0755);
        // An empty conf still creates the file, and that is enough for a valid type; only null
        // leaves it out.
        if (conf != nullptr) tmp.write(directory + "/" + name + "/job.conf", conf);
        return dir;
    }
    std::string path(std::initializer_list<const char*> directories) const {
        std::string out;
        for (const char* d : directories) {
            if (!out.empty()) out += ":";
            out += tmp / d;
        }
        return out;
    }

    EnvGuard env;
    TempDir tmp;
};

// a/render has no job.conf, yet the search stops there instead of going on to b/render, so the
// config is invalid and keeps the bare name. With the order reversed, b/render loads and supplies
// "py".
TEST_F(VxJobConfigTest, FirstDirectoryHoldingTheTypeDecides) {
    type("a", "render", nullptr);
    type("b", "render", "execute_binding = py\n");
    env.set("VXPATH", path({"a", "b"}));

    VxJobConfig config(VxString("render"));
    EXPECT_EQ(config.valid(), 0);
    EXPECT_EQ(typeName(config), "render");
    EXPECT_EQ(str(config.execute_binding()), "");
    EXPECT_EQ(str(config.callback_library()), "") << "nothing is resolved without a job.conf";
    const std::string builtin = str(vx_default_string(VX_DEFAULT_WORKER_TEMPLATE_PATH));
    // The directories from VXPATH come first, followed by the built-in template path three times.
    EXPECT_EQ(str(config.path()), path({"a", "b"}) + ":" + builtin + ":" + builtin + ":" + builtin);

    VxString extra;
    VxStringList types;
    VxJobConfig::available(extra, types);
    // Listing follows the same rule: a/render without a job.conf hides the loadable b/render.
    EXPECT_EQ(types.length(), 0);

    VxJobConfig fromB(VxString("render"), vx(path({"b", "a"})));
    EXPECT_EQ(fromB.valid(), 1);
    EXPECT_EQ(str(fromB.execute_binding()), "py");
    EXPECT_EQ(typeName(fromB), tmp / "b/render") << "a loaded type names its directory";
}

// Empty path segments stand for no directory, not for the current one. The name must match
// exactly, so neither "Render" nor "render/" finds render.
TEST_F(VxJobConfigTest, SearchFindsNothing) {
    type("a", "render", "");
    const char* paths[] = {"", ":", "::", "/no/such/dir"};
    for (const char* p : paths) {
        SCOPED_TRACE(p);
        VxJobConfig config(VxString("render"), VxString(p));
        EXPECT_EQ(config.valid(), 0);
        EXPECT_EQ(typeName(config), "render");
    }
    const char* names[] = {"Render", ".", "..", "", "render/"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        tmp.write("job.conf", "");    // what ".." would load
        tmp.write("a/job.conf", "");  // what "." would load
        VxJobConfig config(VxString(name), vx(":" + path({"a"}) + "::"));
        EXPECT_EQ(config.valid(), 0);
        EXPECT_EQ(typeName(config), name);
    }
    // The same padded path does find render, so the failures above come from the names.
    EXPECT_EQ(VxJobConfig(VxString("render"), vx(":" + path({"a"}) + "::")).valid(), 1);
}

// The rows fit a running version of 6.1 compared as a decimal number: 6.1, 6.10 and 6.100 are
// equal, and 6.2 is refused as newer. The minimum may be lower, but the required version must be
// equal, so "6" passes as a minimum and fails as a requirement. A second dot ends the number,
// which is why 6.1.2 passes as 6.1. Empty text sets no condition.
TEST_F(VxJobConfigTest, VersionGates) {
    struct Case {
        const char* minimum;
        const char* required;
        unsigned char valid;
    } cases[] = {
        {"6.10", "6.1", 1}, {"6.1", "6.10", 1}, {"6.100", "6.100", 1}, {"6.11", "", 0}, {"7", "", 0},
        {"6.2", "", 0},     {"6", "", 1},       {"", "6", 0},          {"", "6.11", 0}, {"", "6.1.0", 1},
        {"6.1.2", "", 1},   {"", "", 1},        {"", "abc", 1},        {"", ".", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.minimum) + " / " + c.required);
        type("t", "gate",
             (std::string("minimum_vexo_version = \"") + c.minimum + "\"\nrequired_vexo_version = \"" +
              c.required + "\"\njob_cpus = 4\n")
                 .c_str());
        VxJobConfig config(VxString("gate"), vx(path({"t"})));
        EXPECT_EQ(config.valid(), c.valid);
        EXPECT_EQ(str(config.minimum_vexo_version()), c.minimum);
        EXPECT_EQ(str(config.required_vexo_version()), c.required);
        EXPECT_EQ(str(config.job_cpus()), "4") << "a refused type keeps its values";
    }
}

// The binding decides which keys count, and the library follows it. With the osx binding set, a
// plain library is ignored even if the osx library is absent, so the first case yields just the
// directory and a slash. Without it, an osx library is ignored, as the fourth case shows.
TEST_F(VxJobConfigTest, OsxKeysWinWhenTheirBindingIsSet) {
    typedef const VxString& (VxJobConfig::*Accessor)() const;
    struct Prefix {
        const char* name;
        Accessor binding;
        Accessor library;
    } prefixes[] = {
        {"gui_job_display", &VxJobConfig::gui_job_display_binding, &VxJobConfig::gui_job_display_library},
        {"gui_subjob_display", &VxJobConfig::gui_subjob_display_binding,
         &VxJobConfig::gui_subjob_display_library},
        {"gui_submit", &VxJobConfig::gui_submit_binding, &VxJobConfig::gui_submit_library},
        {"execute", &VxJobConfig::execute_binding, &VxJobConfig::execute_library},
    };
    struct Case {
        const char* keys;  // "%" stands for the prefix
        const char* binding;
        const char* library;  // "@" stands for the type directory
    } cases[] = {
        {"%_binding_osx = py\n%_library = x.so\n", "py", "@/"},
        {"%_binding = b\n%_library = x.so\n", "b", "@/x.so"},
        {"%_binding_osx = py\n%_library_osx = o.so\n%_binding = b\n%_library = x.so\n", "py", "@/o.so"},
        {"%_library_osx = o.so\n%_binding = b\n%_library = /abs/x.so\n", "b", "/abs/x.so"},
        {"", "", "@/"},
    };
    for (const Prefix& p : prefixes) {
        for (const Case& c : cases) {
            std::string conf = c.keys;
            // The search restarts at the front after each replacement and ends because no prefix
            // name contains a percent sign.
            for (size_t at; (at = conf.find('%')) != std::string::npos;)
                conf.replace(at, 1, p.name);
            SCOPED_TRACE(conf);
            const std::string dir = type("t", "osx", conf.c_str());
            VxJobConfig config(VxString("osx"), vx(path({"t"})));
            EXPECT_EQ(str((config.*p.binding)()), c.binding);
            std::string library = c.library;
            if (library[0] == '@') library.replace(0, 1, dir);
            EXPECT_EQ(str((config.*p.library)()), library);
        }
    }
}

TEST_F(VxJobConfigTest, LoadedValues) {
    const std::string dir =
        type("b", "render",
             "callback_library = lib/cb.conf\n"
             "detail = \"Render frames\"\n"
             "short_detail = render\n"
             "version = 2.1\n"
             "parent_type = base\n"
             "job_priority = 50\njob_cluster = /farm\njob_requirements = r\n"
             "job_restrictions = s\njob_reservations = host.processors=1\njob_kind = k\n"
             "job_label = l\njob_account = a\njob_hosts = h\njob_groups = g\n"
             "job_flags = auto_mount\njob_cpus = 4\njob_name = n\njob_status = waiting\n");
    VxJobConfig config(VxString("render"), vx(path({"b"})));
    ASSERT_EQ(config.valid(), 1);
    EXPECT_EQ(config.type(), 76) << "the class code, not the type";
    EXPECT_EQ(str(config.callback_library()), dir + "/lib/cb.conf");
    EXPECT_EQ(str(config.gui_icon()), dir + "/") << "an absent path key resolves to the directory";
    // A second argument of 1 gives the value resolved as a path, like the accessor; 0 gives the
    // stored text, and a missing key gives empty text.
    EXPECT_EQ(str(config.option(VxString("gui_icon"), 1)), str(config.gui_icon()));
    EXPECT_EQ(str(config.option(VxString("job_cpus"), 0)), "4");
    EXPECT_EQ(str(config.option(VxString("parent_type"), 0)), "base");
    EXPECT_EQ(str(config.option(VxString("missing"), 0)), "");
    EXPECT_EQ(str(config.detail()), "Render frames");
    EXPECT_EQ(str(config.short_detail()), "render");
    EXPECT_EQ(str(config.version()), "2.1");
    // Values stay text as written in the file. "host.processors=1" shows that only the first
    // equals sign separates key from value.
    const std::vector<std::string> jobValues = {
        str(config.job_priority()),     str(config.job_cluster()),      str(config.job_requirements()),
        str(config.job_restrictions()), str(config.job_reservations()), str(config.job_kind()),
        str(config.job_label()),        str(config.job_account()),      str(config.job_hosts()),
        str(config.job_groups()),       str(config.job_flags()),        str(config.job_cpus()),
        str(config.job_name()),         str(config.job_status())};
    EXPECT_EQ(jobValues, (std::vector<std::string>{"50", "/farm", "r", "s", "host.processors=1", "k", "l",
                                                   "a", "h", "g", "auto_mount", "4", "n", "waiting"}));
    EXPECT_EQ(str(config.vx_dir()), "/Applications/zadu/vexo");
}

// A value is kept whole if it starts with a slash, two backslashes, or a drive or host name
// followed by a colon and a slash or backslash. Other values are appended to the directory, with a
// slash added unless it already ends in one. "C:" has nothing after the colon, so it is relative
// and gives /t/render/C:. An empty value gives the directory with its slash.
TEST_F(VxJobConfigTest, ResolvePath) {
    struct Case {
        const char* directory;
        const char* value;
        const char* resolved;
    } cases[] = {
        {"/t/render", "/opt/cb.conf", "/opt/cb.conf"},
        {"/t/render", "C:\\lib\\cb.dll", "C:\\lib\\cb.dll"},
        {"/t/render", "C:/lib/cb.dll", "C:/lib/cb.dll"},
        {"/t/render", "\\\\srv\\share\\cb", "\\\\srv\\share\\cb"},
        {"/t/render", "srv:/export/cb", "srv:/export/cb"},
        {"/t/render", "lib/cb.conf", "/t/render/lib/cb.conf"},
        {"/t/render/", "lib/cb.conf", "/t/render/lib/cb.conf"},
        {"/t/render", "lib\\cb.dll", "/t/render/lib\\cb.dll"},
        {"/t/render", "C:", "/t/render/C:"},
        {"/t/render", "", "/t/render/"},
        {"", "cb.conf", "/cb.conf"},
        {"", "", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.directory) + " + " + c.value);
        EXPECT_EQ(str(vx_job_config_resolve_path(VxString(c.directory), VxString(c.value))), c.resolved);
    }
}

// The first directory holding a name settles it: render appears once, and a/broken, without a
// job.conf, hides the valid b/broken. The dot name, the plain file and the type needing version 9
// are left out. That leaves comp, render and extra, the last from the directory passed as an
// argument.
TEST_F(VxJobConfigTest, AvailableListsEachValidTypeOnce) {
    type("a", "render", "");
    type("a", ".hidden", "");
    type("a", "broken", nullptr);
    tmp.write("a/plainfile", "");
    type("a", "old", "minimum_vexo_version = 9\n");
    type("b", "render", "");
    type("b", "comp", "");
    type("b", "broken", "");
    type("c", "extra", "");
    env.set("VXPATH", path({"a", "b"}));

    VxString extra(path({"c"}).c_str());
    VxStringList types;
    // An entry is already present, to show that available() appends and leaves earlier entries in
    // place.
    types.push(new VxString("kept"));
    VxJobConfig::available(extra, types);
    std::vector<std::string> names;
    for (int i = 1; i < types.length(); ++i)
        names.push_back(str(*types.get(i)));
    // Sorting keeps the check independent of the order in which the types are listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(str(*types.get(0)), "kept");
    EXPECT_EQ(names, (std::vector<std::string>{"comp", "extra", "render"}));
}

}  // namespace
