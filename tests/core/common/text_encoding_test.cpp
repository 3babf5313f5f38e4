/*
 * Tests detection, decoding and encoding of lyric bytes in UTF-8 and several legacy encodings. The
 * sample lyrics serve both for detection and for a round trip, in which bytes decoded by
 * DecodeSongText and encoded again by EncodeSongText must come back unchanged, even bytes that do
 * not decode. Encoding a character an encoding cannot hold fails, reports that character and
 * leaves the output empty.
 */
#include "core/common/text_encoding.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Lyrics as real karaoke files carry them, a few lines each.
// German stored as UTF-8.
const std::string kGermanUtf8 = "Ich fahr zur H\xC3\xB6lle\rs\xC3\xBC\xC3\x9F" "e Tr\xC3\xA4ume";
// The same words stored as Windows-1252.
const std::string kGerman1252 = "Ich fahr zur H\xF6lle\rs\xFC\xDF" "e Tr\xE4ume";
// Vietnamese in Windows-1258: base letters with combining tone marks (0xCC, 0xEC, 0xF2, ...).
const std::string kVietnamese1258 =
    "M\xF4\xF2t con vi\xF2t xo\xCC" "e ra hai c\xE1i c\xE1nh\rN\xF3 k\xEAu r\xE3\xCCng ca\xF2" "c ca"
    "\xF2" "c ca\xF2" "c\rG\xE3\xF2p h\xF4\xCC n\xFD\xF5\xEC" "c n\xF3 bi\xCC b\xE0 bi\xCC bo\xDEm"
    "\rL\xFA" "c l\xEAn b\xF5\xCC v\xE2\xDEy c\xE1nh cho kh\xF4";
// Japanese in Shift-JIS: "さくら さくら / 野山も里も / 見わたす限り / かすみか雲か / 朝日ににおう".
const std::string kJapaneseShiftJis =
    "\x82\xB3\x82\xAD\x82\xE7 \x82\xB3\x82\xAD\x82\xE7\r\x96\xEC\x8E\x52\x82\xE0\x97\xA2\x82\xE0\r"
    "\x8C\xA9\x82\xED\x82\xBD\x82\xB7\x8C\xC0\x82\xE8\r\x82\xA9\x82\xB7\x82\xDD\x82\xA9\x89\x5F\x82\xA9\r"
    "\x92\xA9\x93\xFA\x82\xC9\x82\xC9\x82\xA8\x82\xA4";

// Text with no byte above 0x7F, and empty text, is reported as Windows-1252. Text with a single
// cut-off or ill-formed UTF-8 sequence also falls back to Windows-1252, while the largest valid
// code point still counts as UTF-8.
TEST(TextEncoding, DetectsTheEncodingOfLyrics) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string encoding;
    } const cases[] = {
        {"plain ASCII", "Twinkle twinkle\rlittle star", "Windows-1252"},
        {"nothing at all", "", "Windows-1252"},
        {"German UTF-8", kGermanUtf8, "UTF-8"},
        {"German Windows-1252", kGerman1252, "Windows-1252"},
        {"one Windows-1252 word", "Gr\xFC\xDF" "e", "Windows-1252"},
        {"Vietnamese Windows-1258", kVietnamese1258, "Windows-1258"},
        {"Japanese Shift-JIS", kJapaneseShiftJis, "Shift-JIS"},
        {"UTF-8 cut off in a character", "H\xC3\xB6lle H\xC3", "Windows-1252"},
        // Byte sequences that look like UTF-8 but are not well-formed.
        {"an encoded surrogate", kGermanUtf8 + " \xED\xA0\x80", "Windows-1252"},
        {"an overlong slash in two bytes", kGermanUtf8 + " \xC0\xAF", "Windows-1252"},
        {"an overlong slash in three bytes", kGermanUtf8 + " \xE0\x80\xAF", "Windows-1252"},
        {"a code point past U+10FFFF", kGermanUtf8 + " \xF4\x90\x80\x80", "Windows-1252"},
        {"the largest code point", kGermanUtf8 + " \xF4\x8F\xBF\xBF", "UTF-8"},
    };
    // what names each case, since the raw bytes would print unreadably.
    for (const Case& k : cases) EXPECT_EQ(DetectTextEncoding(k.bytes), k.encoding) << k.what;
}

// DecodeToUtf8 gives UTF-8 for display. A byte with no character in Windows-1252 becomes the code
// point of the same value. A cut-off UTF-8 character is shown as its lone byte read as one
// character.
TEST(TextEncoding, ShowsTheBytesAsText) {
    struct Case {
        std::string bytes;
        std::string encoding;
        std::string utf8;
    } const cases[] = {
        {"Twin kle", "Windows-1252", "Twin kle"},
        {"Caf\xE9", "Windows-1252", "Caf\xC3\xA9"},
        {"\x80 \x93quote\x94", "Windows-1252", "\xE2\x82\xAC \xE2\x80\x9Cquote\xE2\x80\x9D"},
        {"\x81", "Windows-1252", "\xC2\x81"},  // a byte without a character keeps its value
        {"\r", "Windows-1252", "\r"},
        {"H\xC3\xB6lle", "UTF-8", "H\xC3\xB6lle"},
        {"H\xC3\xB6lle", "Windows-1252", "H\xC3\x83\xC2\xB6lle"},  // UTF-8 read as Windows-1252
        {"M\xF4\xF2t con vi\xF2t", "Windows-1258", "M\xE1\xBB\x99t con v\xE1\xBB\x8Bt"},
        {"\x82\xB3\x82\xAD\x82\xE7", "Shift-JIS", "\xE3\x81\x95\xE3\x81\x8F\xE3\x82\x89"},
        {"a\\b", "Shift-JIS", "a\\b"},  // the backslash stays one
        {"\xCF\xD2\xD3", "KOI8-R", "\xD0\xBE\xD1\x80\xD1\x81"},
        {"\xA4", "ISO-8859-15", "\xE2\x82\xAC"},
        {"\xB0\xA1", "EUC-KR", "\xEA\xB0\x80"},
        {"\xA4\xA4", "Big5", "\xE4\xB8\xAD"},
        {"\xD6\xD0", "GBK", "\xE4\xB8\xAD"},
        {"H\xC3", "UTF-8", "H\xC3\x83"},  // a cut-off character shows its byte
    };
    for (const Case& k : cases) {
        EXPECT_EQ(DecodeToUtf8(k.bytes, k.encoding), k.utf8) << k.encoding << " " << k.bytes;
    }
}

TEST(TextEncoding, EncodingTheShownTextGivesTheSameBytes) {
    struct Case {
        std::string bytes;
        std::string encoding;
    } const cases[] = {
        {"Caf\xE9 \x80 \x93quote\x94 \x81\x8D\x8F\x90\x9D", "Windows-1252"},
        {kGermanUtf8, "UTF-8"},
        {kGerman1252, "Windows-1252"},
        {kVietnamese1258, "Windows-1258"},
        {kJapaneseShiftJis, "Shift-JIS"},
        {"\xCF\xD2\xD3 \xE1\xE2", "KOI8-R"},
        {"\xB3\xEA\xB1\xB9", "Windows-1250"},
        // Bytes that cannot be decoded come back as they were.
        {"\x82\xB1\x82\xF7 ", "Shift-JIS"},
        {"\x82\xB1\xFD\xFE\xFF", "Shift-JIS"},
        {"H\xC3 \xFF\xC0\xAF", "UTF-8"},
        {"\xA4\xA4\xFF", "Big5"},
    };
    for (const Case& k : cases) {
        std::string bytes;
        char32_t unencodable = 0;
        // DecodeSongText gives the UTF-16 text that EncodeSongText takes. unencodable is read only
        // for the failure message, through DescribeCharacter.
        ASSERT_TRUE(EncodeSongText(DecodeSongText(k.bytes, k.encoding), k.encoding, bytes, unencodable))
            << k.encoding << ": " << DescribeCharacter(unencodable);
        EXPECT_EQ(bytes, k.bytes) << k.encoding;
    }
}

TEST(TextEncoding, RefusesACharacterTheEncodingCannotHold) {
    struct Case {
        std::u16string text;
        std::string encoding;
        char32_t unencodable;  // 0: the text encodes
        std::string bytes;
    } const cases[] = {
        {u"caf\u00e9 \u0151", "Windows-1252", U'\u0151', ""},
        {u"\u0151", "Windows-1250", 0, "\xF5"},
        {u"x\u65e5", "Windows-1258", U'\u65e5', ""},
        {u"\u1ed9", "Windows-1258", 0, "\xF4\xF2"},  // a precomposed letter becomes letter and tone mark
        {u"\u20ac", "ISO-8859-1", U'\u20ac', ""},
        {u"\u20ac", "ISO-8859-15", 0, "\xA4"},
        {u"\u0416", "KOI8-R", 0, "\xF6"},
        {u"\u00e9", "KOI8-R", U'\u00e9', ""},
        {u"\u3055\u0151", "Shift-JIS", U'\u0151', ""},
        {u"\u4e2d\U0001F600", "GBK", U'\U0001F600', ""},
        {u"\U0001F600", "UTF-8", 0, "\xF0\x9F\x98\x80"},
        {u"a\xd800", "UTF-8", U'\xd800', ""},  // half a surrogate pair
        {u"\u00f6", "EUC-KR", U'\u00f6', ""},
        {u"\u4e2d", "Big5", 0, "\xA4\xA4"},
    };
    for (const Case& k : cases) {
        // bytes starts as "old", so an expected empty result shows that a failed encoding clears
        // the output rather than leaving it.
        std::string bytes = "old";
        char32_t unencodable = 0;
        const bool encoded = EncodeSongText(k.text, k.encoding, bytes, unencodable);
        // Encoding succeeds exactly when the row's character is 0, the table's marker for text
        // that encodes.
        EXPECT_EQ(encoded, k.unencodable == 0) << k.encoding;
        if (k.unencodable != 0) {
            EXPECT_EQ(unencodable, k.unencodable) << k.encoding;
        }
        EXPECT_EQ(bytes, k.bytes) << k.encoding;
    }
}

TEST(TextEncoding, NamesAsTheyAreWritten) {
    // Names are matched regardless of case, and an underscore is taken for a hyphen; the result
    // comes back in the canonical spelling. A name written without its hyphen is not recognised
    // and gives an empty string.
    EXPECT_EQ(KnownTextEncoding("windows-1258"), "Windows-1258");
    EXPECT_EQ(KnownTextEncoding("SHIFT_JIS"), "Shift-JIS");
    EXPECT_EQ(KnownTextEncoding("utf8"), "");
    // Every listed encoding must keep ASCII letters, digits, punctuation, the backslash and a
    // carriage return unchanged, in both directions.
    for (const std::string& name : TextEncodingNames()) {
        std::string bytes;
        char32_t unencodable = 0;
        EXPECT_TRUE(EncodeSongText(u"Row, row \\ 1", name, bytes, unencodable)) << name;
        EXPECT_EQ(bytes, "Row, row \\ 1") << name;
        EXPECT_EQ(DecodeToUtf8("Row, row \\ 1 \r", name), "Row, row \\ 1 \r") << name;
    }
}

TEST(TextEncoding, DescribesACharacter) {
    // A printable character is shown in quotes before its code point. A control character such as
    // U+0081 shows only the code point.
    EXPECT_EQ(DescribeCharacter(U'\u0151'), "\"\xC5\x91\" (U+0151)");
    EXPECT_EQ(DescribeCharacter(U'\x81'), "(U+0081)");
    EXPECT_EQ(DescribeCharacter(U'\U0001F600'), "\"\xF0\x9F\x98\x80\" (U+1F600)");
}

}  // namespace
}  // namespace corvane
