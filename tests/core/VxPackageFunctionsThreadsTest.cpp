#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "core/VxPackageFunctions.h"

namespace {

// Each thread has its own output buffer: what one thread's writer returned stays whole
// while another thread writes, reads and destroys trees of its own, and the other
// thread's writers give it its own texts. The other tree's texts are as long as this
// one's, so a buffer released and taken again would show the other thread's bytes.
TEST(VxPackageFunctionsThreadsTest, EachThreadKeepsItsOwnOutputBuffer) {
    using Writer = const char* (*)(const _vx_package_pack*);
    const struct {
        const char* form;
        Writer write;
        const char* mine;
        const char* other;
    } rows[] = {
        {"compact", vx_package_compact, "(=(a=1)(b=2))", "(=(x=9)(y=8))"},
        {"xml", vx_package_xml_compact,
         "<hash>\n\t<scalar name = \"a\">1</scalar>\n\t<scalar name = \"b\">2</scalar>\n</hash>\n",
         "<hash>\n\t<scalar name = \"x\">9</scalar>\n\t<scalar name = \"y\">8</scalar>\n</hash>\n"},
    };
    for (const auto& row : rows) {
        _vx_package_pack* mine = vx_package_expand("(=(a=1)(b=2))");
        const char* text = row.write(mine);
        ASSERT_NE(text, nullptr) << row.form;
        EXPECT_STREQ(text, row.mine) << row.form;
        int otherWrong = 0;
        std::thread other([&] {
            for (int i = 0; i < 100; ++i) {
                // Stray bytes between children: the reader skips them, releasing the
                // output buffer of the thread that reads.
                _vx_package_pack* tree = vx_package_xml_expand(
                    "<hash><scalar name='x'>9</scalar><scalar name='y'>8</scalar></hash>");
                const char* own = row.write(tree);
                if (!own || strcmp(own, row.other) != 0) ++otherWrong;
                vx_package_destroy(tree);
                vx_package_destroy(vx_package_expand("(=(x=9)!!(y=8))"));
                tree = vx_package_expand("(=(x=9)(y=8))");
                own = row.write(tree);
                if (!own || strcmp(own, row.other) != 0) ++otherWrong;
                vx_package_destroy(tree);
            }
        });
        other.join();
        EXPECT_EQ(otherWrong, 0) << row.form;
        EXPECT_STREQ(text, row.mine) << row.form;
        vx_package_destroy(mine);
    }
}

}  // namespace
