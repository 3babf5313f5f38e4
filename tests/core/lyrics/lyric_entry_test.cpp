#include "core/lyrics/lyric_entry.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(SetInitialSkipLine, CountsTheLineEndsBeforeTheCaret) {
    struct Case {
        std::u16string text;
        int32_t caret;
        int skipLines;
    } const cases[] = {
        {u"Twin-kle twin-kle\r\n\r\nlit-tle star", 21, 2},  // at the start of a line after an empty line
        {u"Twin-kle twin-kle\r\nlit-tle star", 19, 1},
        {u"Twin-kle twin-kle", 2, 0},                       // in the middle of a word
        {u"\r\n\r\nTwin", 4, 1},                            // only empty lines before: 1
        {u"Twin", 0, 0},                                    // nothing before the caret
        {u"  Twin", 2, 1},                                  // only blanks before
        {u"star\r\n  \r\nUp", 10, 2},                       // blanks on the empty line
    };
    for (const Case& k : cases) {
        EXPECT_EQ(SetInitialSkipLine(k.text, k.caret, false).nSkipLines, k.skipLines) << k.caret;
    }
}

TEST(SetInitialSkipLine, FindsTheChordAndLyricLinesAroundTheCaret) {
    const std::u16string text = u"Intro\r\nC      G\r\nHel-lo world\r\n";
    // The caret in front of "Hel": 17 characters before it.
    const LyricEntryCounters c = SetInitialSkipLine(text, 17, true);
    EXPECT_EQ(c.nLyricLineStart, 18);
    EXPECT_EQ(c.nChordLineStart, 8);
    EXPECT_EQ(c.nSkipLines, 1);

    const LyricEntryCounters first = SetInitialSkipLine(u"C  G\r\nla la", 6, true);
    EXPECT_EQ(first.nLyricLineStart, 7);
    EXPECT_EQ(first.nChordLineStart, 1) << "no line above: the start of the text";
    const LyricEntryCounters none = SetInitialSkipLine(u"la la", 0, true);
    EXPECT_EQ(none.nLyricLineStart, 1);
    EXPECT_EQ(none.nChordLineStart, 1);
}

}  // namespace
}  // namespace corvane
