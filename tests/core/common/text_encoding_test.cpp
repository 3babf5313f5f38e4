#include "core/common/text_encoding.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(TextEncoding, Windows1252BytesAndUtf8) {
    struct Case {
        std::string bytes, utf8;
    } const cases[] = {
        {"Twin kle", "Twin kle"},
        {"Caf\xE9", "Caf\xC3\xA9"},
        {"\x80 \x93quote\x94", "\xE2\x82\xAC \xE2\x80\x9Cquote\xE2\x80\x9D"},
        {"\x81", "\xC2\x81"},  // a byte without a character keeps its value
        {"\r", "\r"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Windows1252ToUtf8(k.bytes), k.utf8) << k.bytes;
        EXPECT_EQ(Utf8ToWindows1252(k.utf8), k.bytes) << k.bytes;
    }
    EXPECT_EQ(Utf8ToWindows1252("\xE6\x97\xA5 x"), "? x") << "what the code page cannot hold";
    EXPECT_EQ(Utf8ToWindows1252("a\xC3"), "a?") << "a cut-off character";
}

}  // namespace
}  // namespace corvane
