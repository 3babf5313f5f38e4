#include "core/common/text_encoding.h"

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>

namespace corvane {

namespace {

struct Encoding {
    const char* name;   // as the menu shows it
    const char* iconv;  // as iconv knows it: the Windows supersets where the file's program used one
};

constexpr Encoding kEncodings[] = {
    {"UTF-8", "UTF-8"},           {"Windows-1250", "CP1250"}, {"Windows-1251", "CP1251"},
    {"Windows-1252", "CP1252"},   {"Windows-1253", "CP1253"}, {"Windows-1254", "CP1254"},
    {"Windows-1257", "CP1257"},   {"Windows-1258", "CP1258"}, {"ISO-8859-1", "ISO-8859-1"},
    {"ISO-8859-2", "ISO-8859-2"}, {"ISO-8859-15", "ISO-8859-15"}, {"KOI8-R", "KOI8-R"},
    {"Shift-JIS", "CP932"},       {"GBK", "GBK"},             {"Big5", "BIG5"},
    {"EUC-KR", "CP949"},
};

// Names compared as people write them: any case, "-" and "_" alike.
bool SameName(std::string_view a, std::string_view b) {
    auto fold = [](char c) { return c == '_' ? '-' : (c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c); };
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

const Encoding* FindEncoding(std::string_view name) {
    for (const Encoding& e : kEncodings) {
        if (SameName(e.name, name)) return &e;
    }
    return nullptr;
}

// The detector's names for the offered encodings. ISO-8859-1 text reads the same as Windows-1252,
// which also shows the quotes and dashes in 0x80 .. 0x9F.
std::string FromDetectorName(std::string_view name) {
    struct Alias {
        const char* detector;
        const char* name;
    };
    static constexpr Alias kAliases[] = {
        {"ISO-8859-1", "Windows-1252"}, {"ASCII", "Windows-1252"}, {"SHIFT_JIS", "Shift-JIS"},
        {"GB18030", "GBK"},             {"GB2312", "GBK"},         {"UHC", "EUC-KR"},
    };
    for (const Alias& a : kAliases) {
        if (SameName(a.detector, name)) return a.name;
    }
    const Encoding* e = FindEncoding(name);
    return e ? e->name : std::string(kDefaultTextEncoding);
}

// One converter per direction and encoding, opened once per thread: opening one costs far more
// than converting a syllable.
iconv_t Converter(const char* to, const char* from) {
    struct Closer {
        std::map<std::pair<std::string, std::string>, iconv_t> open;
        ~Closer() {
            for (auto& [key, cd] : open) iconv_close(cd);
        }
    };
    thread_local Closer converters;
    const auto key = std::make_pair(std::string(to), std::string(from));
    const auto found = converters.open.find(key);
    if (found != converters.open.end()) return found->second;
    const iconv_t cd = iconv_open(to, from);
    converters.open.emplace(key, cd);
    return cd;
}

// Fewer non-ASCII bytes than this leave a text in Windows-1252 unless it is East Asian.
constexpr size_t kFewestNonAsciiBytes = 16;
// The most bytes the detector reads: it takes about 40 microseconds per kilobyte.
constexpr size_t kDetectorSampleBytes = 32 * 1024;

bool IsAscii(std::string_view bytes) {
    for (const char ch : bytes) {
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    }
    return true;
}

// Editor text holds a byte that could not be decoded as a code point of its own, a lone low
// surrogate (U+DC80 .. U+DCFF), which no typed text holds: encoding turns it back into the byte.
constexpr char32_t kEscapedByte = 0xDC00;

bool IsEscapedByte(char32_t c) { return c >= kEscapedByte + 0x80 && c <= kEscapedByte + 0xFF; }

// The characters of `bytes`. A byte the encoding does not define (or a character cut off) keeps
// its value as a character, or with `escape` becomes an escaped byte.
std::u32string Decode(std::string_view bytes, std::string_view encoding, bool escape = false) {
    std::u32string out;
    out.reserve(bytes.size());
    const Encoding* e = FindEncoding(encoding);
    if (e == nullptr) e = FindEncoding(kDefaultTextEncoding);
    const iconv_t cd = IsAscii(bytes) ? reinterpret_cast<iconv_t>(-1) : Converter("WCHAR_T", e->iconv);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (const char ch : bytes) out.push_back(static_cast<unsigned char>(ch));
        return out;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<wchar_t> buffer(bytes.size() + 8);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    bool flushed = false;
    while (!flushed) {
        char* to = reinterpret_cast<char*>(buffer.data());
        size_t toLeft = buffer.size() * sizeof(wchar_t);
        size_t result = 0;
        if (inLeft > 0) {
            result = iconv(cd, &in, &inLeft, &to, &toLeft);
        } else {
            // Ends a character the converter still holds back (a base letter before a tone mark).
            result = iconv(cd, nullptr, nullptr, &to, &toLeft);
            flushed = result != static_cast<size_t>(-1);
        }
        const int error = result == static_cast<size_t>(-1) ? errno : 0;
        for (const wchar_t* w = buffer.data(); w < reinterpret_cast<wchar_t*>(to); ++w) out.push_back(static_cast<char32_t>(*w));
        if (error == EILSEQ || error == EINVAL) {
            // A byte the encoding does not define, or a character cut off at the end.
            const auto byte = static_cast<unsigned char>(*in);
            out.push_back(escape && byte >= 0x80 ? kEscapedByte + byte : byte);
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else if (error != 0 && error != E2BIG) {
            break;
        }
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c >= 0x10000) {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (i + length > bytes.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

// For a character the encoding could not hold: true when it is the value of a byte the encoding
// leaves undefined, which decodes to its own value and so encodes back to it. Only control
// characters (0x80 .. 0x9F) count: nobody types them, while a letter typed must be refused.
bool IsUndefinedByte(const Encoding& e, char32_t byte) {
    if (byte < 0x80 || byte > 0x9F || SameName(e.name, "UTF-8")) return false;
    const char b = static_cast<char>(byte);
    const std::u32string decoded = Decode(std::string_view(&b, 1), e.name);
    return decoded.size() == 1 && decoded[0] == byte;
}

}  // namespace

const std::vector<std::string>& TextEncodingNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const Encoding& e : kEncodings) all.emplace_back(e.name);
        return all;
    }();
    return names;
}

std::string KnownTextEncoding(std::string_view name) {
    const Encoding* e = FindEncoding(name);
    return e ? e->name : "";
}

std::string DetectTextEncoding(std::string_view bytes) {
    if (IsAscii(bytes)) return std::string(kDefaultTextEncoding);
    if (IsValidUtf8(bytes)) return "UTF-8";
    const std::unique_ptr<uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    // The start of a long text tells as much as the whole, in a bounded time.
    const std::string_view sample = bytes.substr(0, kDetectorSampleBytes);
    if (!detector || uchardet_handle_data(detector.get(), sample.data(), sample.size()) != 0) {
        return std::string(kDefaultTextEncoding);
    }
    uchardet_data_end(detector.get());
    const char* answer = uchardet_get_charset(detector.get());
    const std::string_view name = answer ? answer : "";
    // The detector may only have been sure the text is UTF-8 when it was not; single-byte text wins.
    if (name.empty() || SameName(name, "UTF-8")) return std::string(kDefaultTextEncoding);
    const std::string found = FromDetectorName(name);
    // Single-byte code pages differ only in their accented letters, and a few of them are no
    // evidence: another code page than Windows-1252 needs a fair number. The East Asian ones are
    // told apart by the shape of their byte pairs.
    const bool eastAsian = found == "Shift-JIS" || found == "GBK" || found == "Big5" || found == "EUC-KR";
    size_t nonAscii = 0;
    for (const char ch : bytes) nonAscii += static_cast<unsigned char>(ch) >= 0x80 ? 1 : 0;
    if (!eastAsian && nonAscii < kFewestNonAsciiBytes) return std::string(kDefaultTextEncoding);
    return found;
}

std::string DecodeToUtf8(std::string_view bytes, std::string_view encoding) {
    std::string out;
    out.reserve(bytes.size());
    for (const char32_t c : Decode(bytes, encoding)) AppendUtf8(out, c);
    return out;
}

std::u16string DecodeSongText(std::string_view bytes, std::string_view encoding) {
    std::u16string out;
    out.reserve(bytes.size());
    for (const char32_t c : Decode(bytes, encoding, true)) {
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

bool EncodeSongText(std::u16string_view text, std::string_view encoding, std::string& bytes, char32_t& unencodable) {
    bytes.clear();
    const Encoding* e = FindEncoding(encoding);
    if (e == nullptr) e = FindEncoding(kDefaultTextEncoding);
    // The characters, a surrogate pair as one.
    std::vector<wchar_t> chars;
    chars.reserve(text.size());
    bool ascii = true;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        ascii = ascii && c < 0x80;
        chars.push_back(static_cast<wchar_t>(c));
    }
    if (ascii) {
        for (const wchar_t c : chars) bytes.push_back(static_cast<char>(c));
        return true;
    }
    const iconv_t cd = Converter(e->iconv, "WCHAR_T");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        unencodable = static_cast<char32_t>(chars.front());
        return false;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string buffer(4 * chars.size() + 16, '\0');
    char* in = reinterpret_cast<char*>(chars.data());
    size_t inLeft = chars.size() * sizeof(wchar_t);
    bool flushed = false;
    while (!flushed) {
        char* to = buffer.data();
        size_t toLeft = buffer.size();
        size_t result = 0;
        if (inLeft > 0) {
            result = iconv(cd, &in, &inLeft, &to, &toLeft);
        } else {
            result = iconv(cd, nullptr, nullptr, &to, &toLeft);
            flushed = result != static_cast<size_t>(-1);
        }
        const int error = result == static_cast<size_t>(-1) ? errno : 0;
        bytes.append(buffer.data(), static_cast<size_t>(to - buffer.data()));
        if (error == EILSEQ || error == EINVAL) {
            const auto c = static_cast<char32_t>(*reinterpret_cast<const wchar_t*>(in));
            if (IsEscapedByte(c)) {
                // A byte that could not be decoded goes back as it was.
                bytes.push_back(static_cast<char>(c - kEscapedByte));
                in += sizeof(wchar_t);
                inLeft -= sizeof(wchar_t);
                continue;
            }
            if (!IsUndefinedByte(*e, c)) {
                unencodable = c;
                bytes.clear();
                return false;
            }
            // A byte the encoding leaves undefined was decoded to its own value: it goes back as itself.
            bytes.push_back(static_cast<char>(c));
            in += sizeof(wchar_t);
            inLeft -= sizeof(wchar_t);
        } else if (error != 0 && error != E2BIG) {
            unencodable = inLeft > 0 ? static_cast<char32_t>(*reinterpret_cast<const wchar_t*>(in)) : 0;
            bytes.clear();
            return false;
        }
    }
    return true;
}

bool Utf16FileToUtf8(std::string_view bytes, std::string& utf8) {
    if (bytes.size() < 2) return false;
    const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    const bool little = b0 == 0xFF && b1 == 0xFE, big = b0 == 0xFE && b1 == 0xFF;
    if (!little && !big) return false;
    auto unit = [&](size_t at) -> char32_t {
        const auto lo = static_cast<unsigned char>(bytes[little ? at : at + 1]);
        const auto hi = static_cast<unsigned char>(bytes[little ? at + 1 : at]);
        return static_cast<char32_t>(hi << 8 | lo);
    };
    std::string out;
    out.reserve(bytes.size());
    for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
        char32_t c = unit(at);
        if (c >= 0xD800 && c < 0xDC00 && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 && unit(at + 2) < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
            at += 2;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    utf8 = std::move(out);
    return true;
}

std::string DescribeCharacter(char32_t c) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string code;
    for (char32_t v = c; v > 0 || code.size() < 4; v >>= 4) code.insert(code.begin(), kDigits[v & 15]);
    std::string shown;
    if (c >= 0x20 && !(c >= 0x7F && c < 0xA0)) {
        shown = "\"";
        AppendUtf8(shown, c);
        shown += "\" ";
    }
    return shown + "(U+" + code + ")";
}

}  // namespace corvane
