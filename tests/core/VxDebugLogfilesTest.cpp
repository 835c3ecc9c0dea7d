#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/VxDebug.h"
#include "core/VxStringList.h"
#include "tests/support/TempDir.h"

namespace {

TEST(VxDebugLogfilesTest, ListsExistingWeeklyFilesInWeekOrder) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string base = dir / "log";
    dir.write("log.52", "x");
    dir.write("log.0", "x");
    dir.write("log.7", "x");
    dir.write("log", "x");       // the base itself is no weekly file
    dir.write("log.53", "x");    // past the last week
    dir.write("log.07", "x");    // not how a week is written
    ASSERT_EQ(mkdir((dir / "log.3").c_str(), 0755), 0);             // a directory
    ASSERT_EQ(symlink((dir / "log.0").c_str(), (dir / "log.9").c_str()), 0);  // a link to a file counts

    VxStringList list;
    list.push(new VxString("kept"));
    vx_debug_logfiles(VxString(base.c_str()), list);
    std::vector<std::string> got;
    for (int i = 0; i < list.length(); ++i) got.push_back(list.get(i)->value());
    EXPECT_EQ(got, (std::vector<std::string>{"kept", base + ".0", base + ".7", base + ".9",
                                             base + ".52"}));
}

}  // namespace
