/*
 * Loads a callback definition file into a list that already holds an entry and compares what was
 * added. Each loaded callback is reduced to a plain value filed under its trigger, which makes the
 * comparison independent of the order in which sections arrive.
 */
#include "job/VxCallbackList.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "tests/support/RecordBytes.h"
#include "tests/support/TempDir.h"

namespace {

VxString vx(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

struct Loaded {
    std::string triggers, code;
    int language, maximum;
    bool operator==(const Loaded& o) const {
        return triggers == o.triggers && code == o.code && language == o.language && maximum == o.maximum;
    }
};

// GoogleTest uses this operator to print the values when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Loaded& l) {
    return out << "{" << l.triggers << ", " << l.code << ", " << l.language << ", " << l.maximum << "}";
}

TEST(VxCallbackListTest, LoadsADefinitionFile) {
    TempDir dir;
    // Lines ahead of the first section make a callback named default, and a section naming two
    // triggers makes one callback for each. Sections with no code, no language or empty code add
    // nothing. That leaves four new callbacks behind the existing one, hence the length of 5.
    const std::string path = dir.write("callbacks",
                                       "language = perl\n"
                                       "code = \"print 'default'\"\n"
                                       "[ done-job-a , done-job-b ]\n"
                                       "language = python\n"
                                       "code = {notify()}\n"
                                       "max = 3\n"
                                       "[no-code]\n"
                                       "language = python\n"
                                       "[no-language]\n"
                                       "code = x\n"
                                       "[empty-code]\n"
                                       "language = tcl\n"
                                       "code = \"\"\n"
                                       "[odd]\n"
                                       "language = Cobol\n"
                                       "code = run\n");
    VxCallbackList list;
    VxCallback* existing = new VxCallback();
    existing->code(vx("first"));
    list.pushOwned(existing);
    list.load(vx(path));

    // Sections come in the file's hash order; compare as a set, the existing one first.
    ASSERT_EQ(list.length(), 5);
    EXPECT_EQ(str(list.get(0)->code()), "first");
    std::map<std::string, Loaded> got;
    for (int i = 1; i < list.length(); ++i) {
        const VxCallback& c = *list.get(i);
        // Two callbacks with the same trigger would overwrite each other here; the length check
        // above together with the four expected keys rules that out.
        got[str(c.triggers())] = Loaded{str(c.triggers()), str(c.code()), c.language(), c.maximum()};
    }
    EXPECT_EQ(got, (std::map<std::string, Loaded>{
                       {"default", {"default", "print 'default'", VxCallback::PERL, -1}},
                       {"done-job-a", {"done-job-a", "notify()", VxCallback::PYTHON, 3}},
                       {"done-job-b", {"done-job-b", "notify()", VxCallback::PYTHON, 3}},
                       {"odd", {"odd", "run", VxCallback::UNKNOWN, -1}},
                   }));

    VxCallbackList none;
    // A file that does not exist leaves the list empty.
    none.load(vx(dir / "missing"));
    EXPECT_EQ(none.length(), 0);
}

}  // namespace
