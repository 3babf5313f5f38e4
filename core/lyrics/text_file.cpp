/*
 * Reads and writes lyric text files. Reading loads at most kMaxTextFileBytes and rewrites a UTF-16
 * file as UTF-8 behind the UTF-8 mark. It then picks the encoding with TextFileEncoding, drops the
 * mark and converts the rest to editor text. Writing encodes the editor text and hands the bytes
 * to ReplaceFileContents.
 */
#include "core/lyrics/text_file.h"

#include <algorithm>

#include "core/common/file_reading.h"
#include "core/common/safe_file.h"
#include "core/common/text_encoding.h"
#include "core/lyrics/tapping.h"

namespace corvane {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string TextFileEncoding(std::string_view bytes, std::string_view songEncoding, bool songEncodingKnown) {
    // The mark decides on its own, whatever the song's encoding or the bytes after it.
    if (bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) return "UTF-8";
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // An empty file passes this test too, since all_of is true on no bytes, so it takes the song's
    // encoding.
    if (ascii) return std::string(songEncoding);
    const std::string detected = DetectTextEncoding(bytes);
    // Bytes that are no UTF-8 are in a code page: the song's own when it tells one.
    if (detected == "UTF-8" || !songEncodingKnown || songEncoding == "UTF-8") return detected;
    return std::string(songEncoding);
}

bool ReadLyricsTextFile(const std::string& path, std::string_view songEncoding, bool songEncodingKnown,
                        std::u16string& editorText, std::string& fileEncoding, std::string& error) {
    std::string bytes;
    if (!ReadRegularFile(path, kMaxTextFileBytes, bytes, error)) return false;
    // A file in UTF-16 (it begins with its byte-order mark) is read as the same text in UTF-8.
    if (std::string utf8; Utf16FileToUtf8(bytes, utf8)) bytes = kUtf8ByteOrderMark.data() + utf8;
    // The encoding is chosen while the mark is still there, because TextFileEncoding tests for it;
    // this is how a UTF-16 file ends up named UTF-8.
    fileEncoding = TextFileEncoding(bytes, songEncoding, songEncodingKnown);
    std::string_view text = bytes;
    // The mark is only a signal of the encoding and never reaches the editor text.
    if (text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) text.remove_prefix(kUtf8ByteOrderMark.size());
    editorText = EditorTextOfFile(text, fileEncoding);
    return true;
}

bool WriteLyricsTextFile(const std::string& path, std::string_view encoding, const std::u16string& editorText,
                         std::string& error) {
    std::string bytes;
    char32_t unencodable = 0;
    // On failure nothing is written, and `unencodable` is the character put into the message.
    if (!EncodeSongText(editorText, encoding, bytes, unencodable)) {
        error = "The text was not saved: a text file cannot hold the character " + DescribeCharacter(unencodable) + ".";
        return false;
    }
    return ReplaceFileContents(path, bytes.data(), bytes.size(), error);
}

}  // namespace corvane
