#include "core/lyrics/text_file.h"

#include "core/common/file_reading.h"
#include "core/common/safe_file.h"
#include "core/common/text_encoding.h"
#include "core/lyrics/tapping.h"

namespace corvane {

bool ReadLyricsTextFile(const std::string& path, std::string_view encoding, std::u16string& editorText,
                        std::string& error) {
    std::string bytes;
    if (!ReadRegularFile(path, kMaxTextFileBytes, bytes, error)) return false;
    editorText = EditorTextOfFile(bytes, encoding);
    return true;
}

bool WriteLyricsTextFile(const std::string& path, std::string_view encoding, const std::u16string& editorText,
                         std::string& error) {
    std::string bytes;
    char32_t unencodable = 0;
    if (!EncodeSongText(editorText, encoding, bytes, unencodable)) {
        error = "The text was not saved: a text file cannot hold the character " + DescribeCharacter(unencodable) + ".";
        return false;
    }
    return ReplaceFileContents(path, bytes.data(), bytes.size(), error);
}

}  // namespace corvane
