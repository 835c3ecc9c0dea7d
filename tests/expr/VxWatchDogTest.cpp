#include "expr/VxWatchDog.h"

#include <gtest/gtest.h>

#include <string>

#include "core/VxStringHash.h"

namespace {

TEST(VxWatchDogTest, RefreshComparesLastActivityWithTheTimeout) {
    struct Row {
        const char* minutes;       // nullptr: the default 30
        const char* lastActivity;  // nullptr: no entry
        const char* value;
    };
    const Row rows[] = {
        {nullptr, "1800", "1"},
        {nullptr, "1801", "0"},
        {nullptr, nullptr, "1"},
        {nullptr, "0", "1"},
        {nullptr, "abc", "1"},
        {nullptr, "1801 s", "0"},  // the leading number counts
        {"1", "60", "1"},
        {"1", "61", "0"},
        {"0", "61", "0"},  // 0 minutes means one
        {"99999999", "2147483647", "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.minutes ? row.minutes : "-") + " " +
                     (row.lastActivity ? row.lastActivity : "-"));
        VxWatchDog dog;
        if (row.minutes != nullptr) dog.parse(VxString(row.minutes));
        VxStringHash state;
        if (row.lastActivity != nullptr) state.set(new VxString(row.lastActivity), VxString("last_activity"));
        dog.refresh(state);
        EXPECT_EQ(row.value, std::string(dog.value().value()));
        EXPECT_EQ(std::string(dog.compose().value()), std::string(dog.get().value()));
    }
}

}  // namespace
