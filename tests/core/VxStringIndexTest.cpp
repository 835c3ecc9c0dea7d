#include "core/VxStringIndex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/RecordBytes.h"

namespace {

// Names that repeat (so that the first of equal elements matters), the empty string and
// strings holding NUL bytes, which differ only past the NUL.
std::vector<VxString> alphabet() {
    std::vector<VxString> out;
    for (int i = 0; i < 40; ++i)
        out.emplace_back(("n" + std::to_string(i)).c_str());
    out.emplace_back();
    out.emplace_back("a\0b", 3);
    out.emplace_back("a\0c", 3);
    out.emplace_back("absent");  // never put into the list
    return out;
}

// The list's order with the null elements it may hold in front.
int nullFirst(const VxString* a, const VxString* b) {
    if (a == nullptr || b == nullptr) return (a != nullptr) - (b != nullptr);
    return vx_string_sort_func(a, b);
}

// Every way a list can change, at random, with lookups in between that must answer as the
// list's own walk does: a mutator that changed positions without the index seeing it
// shows here as a stale answer.
TEST(VxStringIndex, AnswersAsTheListsOwnWalkThroughEveryChange) {
    const std::vector<VxString> names = alphabet();
    const int present = static_cast<int>(names.size()) - 1;
    std::mt19937 random(51);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto name = [&] { return new VxString(names[static_cast<size_t>(pick(present))]); };
    VxStringList list, other;
    VxStringIndex index;
    for (int step = 0; step < 20000; ++step) {
        const int op = pick(16);
        const int n = list.length();
        SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
        switch (op) {
        case 0: list.push(nullptr); break;
        case 1: delete list.pop(); break;
        case 2: delete list.shift(); break;
        case 3: delete list.remove(n > 0 ? pick(n) : 0); break;
        case 4:
            if (n > 0) {
                const int at = pick(n);
                delete list.get(at);
                list.set(name(), at);
            }
            break;
        case 5:
            if (pick(20) == 0) list.clear();
            break;
        case 6: list.sort(nullFirst); break;
        case 7:
            if (pick(10) == 0) {
                other.clear();
                for (int i = pick(60); i > 0; --i)
                    other.pushOwned(name());
                list = other;
            }
            break;
        case 8:
            if (pick(10) == 0) {
                other.clear();
                for (int i = pick(60); i > 0; --i)
                    other.pushOwned(name());
                list.steal(other);
            }
            break;
        case 9:
            if (pick(50) == 0) index = VxStringIndex();
            break;
        default:
            // Appends, many at once now and then, so that the table grows while in step.
            for (int i = pick(10) == 0 ? pick(300) : 1; i > 0; --i)
                list.pushOwned(name());
            break;
        }
        if (pick(3) == 0) continue;  // let changes pile up between lookups
        for (const VxString& s : names)
            ASSERT_EQ(index.find(list, s), list.find(s)) << str(s) << " in " << list.length();
    }
}

}  // namespace
