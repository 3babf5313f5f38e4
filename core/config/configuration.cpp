/*
 * Converts the configuration file between bytes and a Configuration record, and moves that record
 * to and from the live Settings, Page, Song and MidiOut. ReadConfiguration walks the little-endian
 * fields in a fixed order through FieldReader. The first short or out-of-range field stops every
 * later read, so the rest keep their defaults and `damaged` is set. WriteConfiguration always
 * writes the version 3 layout in the same order through FieldWriter. ApplyConfiguration spreads a
 * read record over the program's objects, and CurrentConfiguration gathers it back, clamping
 * values into the ranges the reader accepts.
 */
#include "core/config/configuration.h"

#include <algorithm>

#include "core/common/settings.h"
#include "core/page/page_layout.h"
#include "core/playback/midi_out.h"
#include "core/songstore/song.h"

namespace corvane {

namespace {

// Reads little-endian fields; once the data runs out or a field is impossible, every later
// read fails and the fields keep their defaults.
class FieldReader {
public:
    explicit FieldReader(std::string_view data) : data_(data) {}
    bool ok() const { return ok_; }

    // The sign comes from the high byte: bytes FE FF give 0xFFFE, which becomes -2.
    bool Int16(int16_t& value) {
        uint32_t v = 0;
        if (!Bytes(2, v)) return false;
        value = static_cast<int16_t>(static_cast<uint16_t>(v));
        return true;
    }
    bool Int32(int32_t& value) {
        uint32_t v = 0;
        if (!Bytes(4, v)) return false;
        value = static_cast<int32_t>(v);
        return true;
    }
    bool Boolean(bool& value) {
        int16_t v = 0;
        if (!Int16(v)) return false;
        value = v != 0;
        return true;
    }
    // The count is an int16 prefix. A negative count, or one longer than the bytes left, fails the
    // reader and leaves `value` as it was.
    bool String(std::string& value) {
        int16_t count = 0;
        if (!Int16(count)) return false;
        // The subtraction cannot wrap, because `at_` never moves past the end of the data.
        if (count < 0 || static_cast<size_t>(count) > data_.size() - at_) return ok_ = false;
        value.assign(data_.substr(at_, static_cast<size_t>(count)));
        at_ += static_cast<size_t>(count);
        return true;
    }
    bool Raw(std::array<uint8_t, 2>& value) {
        // Raw checks `ok_` itself because it does not go through Bytes.
        if (!ok_ || data_.size() - at_ < 2) return ok_ = false;
        value = {static_cast<uint8_t>(data_[at_]), static_cast<uint8_t>(data_[at_ + 1])};
        at_ += 2;
        return true;
    }
    // A value that is there but cannot be used: the rest of the file is not trusted either.
    void Damage() { ok_ = false; }

private:
    // Assembles the value from the last byte down, so bytes 34 12 give 0x1234.
    bool Bytes(int count, uint32_t& value) {
        if (!ok_ || data_.size() - at_ < static_cast<size_t>(count)) return ok_ = false;
        value = 0;
        for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(data_[at_ + static_cast<size_t>(i)]);
        at_ += static_cast<size_t>(count);
        return true;
    }

    std::string_view data_;
    size_t at_ = 0;
    bool ok_ = true;
};

class FieldWriter {
public:
    // Keeps the low 16 bits, written low byte first: 0x1234 becomes 34 12.
    void Int16(int value) { Bytes(static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(value))), 2); }
    void Int32(int32_t value) { Bytes(static_cast<uint32_t>(value), 4); }
    // True is written as -1 (FF FF); the reader takes any non-zero value as true.
    void Boolean(bool value) { Int16(value ? -1 : 0); }
    void String(const std::string& value) {
        // Strings are cut at 32767 bytes, the largest count the reader accepts as a non-negative
        // int16.
        const size_t count = std::min<size_t>(value.size(), 32767);
        Int16(static_cast<int>(count));
        out_.append(value, 0, count);
    }
    void Raw(const std::array<uint8_t, 2>& value) {
        out_.push_back(static_cast<char>(value[0]));
        out_.push_back(static_cast<char>(value[1]));
    }
    std::string Take() { return std::move(out_); }

private:
    void Bytes(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) out_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    std::string out_;
};

// Fills a copy and assigns it only when every field has been read and checked, so a failure leaves
// the caller's font as it was. With `wideSize` the size is an int32 (the editor font) instead of
// an int16.
bool ReadFont(FieldReader& in, FontSetting& font, bool wideSize) {
    FontSetting read = font;
    if (wideSize) {
        int32_t size = 0;
        if (!in.Int32(size)) return false;
        read.size = size;
    } else {
        int16_t size = 0;
        if (!in.Int16(size)) return false;
        read.size = size;
    }
    int32_t colour = 0;
    if (!in.String(read.name) || !in.Boolean(read.bold) || !in.Boolean(read.italic) || !in.Boolean(read.underline) ||
        !in.Boolean(read.strikethrough) || !in.Int32(colour)) {
        return false;
    }
    read.colour = static_cast<uint32_t>(colour);
    // A size outside 1..500, an empty name or a colour wider than 24 bits damages the file, so no
    // later field is read.
    if (read.size < 1 || read.size > 500 || read.name.empty() || read.colour > 0xFFFFFF) {
        in.Damage();
        return false;
    }
    font = read;
    return true;
}

void WriteFont(FieldWriter& out, const FontSetting& font, bool wideSize) {
    if (wideSize) {
        out.Int32(font.size);
    } else {
        out.Int16(font.size);
    }
    out.String(font.name);
    out.Boolean(font.bold);
    out.Boolean(font.italic);
    out.Boolean(font.underline);
    out.Boolean(font.strikethrough);
    out.Int32(static_cast<int32_t>(font.colour));
}

// Reads an int16 field that must lie within a range; outside it the field keeps its default
// and the file counts as damaged from there on.
bool Ranged(FieldReader& in, int16_t& field, int low, int high) {
    // The value is read into a local, so `field` changes only when the value lies within range.
    int16_t v = 0;
    if (!in.Int16(v)) return false;
    if (v < low || v > high) {
        in.Damage();
        return false;
    }
    field = v;
    return true;
}

}  // namespace

Configuration ReadConfiguration(std::string_view bytes, bool& damaged) {
    Configuration c;
    FieldReader in(bytes);
    int16_t version = 0;
    // The version picks the layout: below 2, one int16 stands where the three fonts are; below 3,
    // the playlist fields are absent. If this read fails, every later read fails too.
    in.Int16(version);
    in.Int16(c.reserved1);
    Ranged(in, c.nPortout, 0, 32767);
    in.Raw(c.reserved2);
    int32_t wallpaper = 0;
    // A value above 12 damages the file; any negative value means no wallpaper, so -5 becomes -1.
    if (in.Int32(wallpaper)) {
        if (wallpaper > 12) {
            in.Damage();
        } else {
            c.wallpaperIndex = wallpaper < 0 ? -1 : wallpaper;
        }
    }
    Ranged(in, c.backgroundRed, 0, 255);
    Ranged(in, c.backgroundGreen, 0, 255);
    Ranged(in, c.backgroundBlue, 0, 255);
    in.String(c.MidiDir);
    in.String(c.WavDir);
    if (version < 2) {
        int16_t replaced = 0;  // the lyrics font size of the oldest files, which keep the default fonts
        in.Int16(replaced);
    } else {
        ReadFont(in, c.lyricsFont, false);
        ReadFont(in, c.chordsFont, false);
        ReadFont(in, c.editorFont, true);
    }
    int16_t lyricCode = 0, linefeed = 0;
    if (in.Int16(lyricCode)) {
        // Only the two lyric event codes 1 and 5 are accepted; any other code damages the file.
        if (lyricCode == 1 || lyricCode == 5) {
            c.lyricEventType = lyricCode;
        } else {
            in.Damage();
        }
    }
    // Ranged checks the value against 1..2 before it is copied into `linefeedType`.
    if (Ranged(in, linefeed, 1, 2)) c.linefeedType = linefeed;
    int32_t mode = 0;
    if (in.Int32(mode)) {
        if (mode >= 0 && mode <= 3) {
            c.displayMode = mode;
        } else {
            in.Damage();
        }
    }
    in.String(c.ListName);
    in.String(c.MidiFile);
    // Older files leave `songDelay` and `stopBetweenSongs` at their defaults; these two fields are
    // read without range checks.
    const bool hasPlaylistFields = version >= 3;
    if (hasPlaylistFields) {
        in.Int32(c.songDelay);
        in.Boolean(c.stopBetweenSongs);
    }
    // Fields read before the first bad one are still returned, so a caller can use a partly read
    // record.
    damaged = !in.ok();
    return c;
}

// Always writes version 3 with every field, in the order ReadConfiguration reads a version 3 file.
std::string WriteConfiguration(const Configuration& c) {
    FieldWriter out;
    out.Int16(3);
    out.Int16(c.reserved1);
    out.Int16(c.nPortout);
    out.Raw(c.reserved2);
    out.Int32(c.wallpaperIndex);
    out.Int16(c.backgroundRed);
    out.Int16(c.backgroundGreen);
    out.Int16(c.backgroundBlue);
    out.String(c.MidiDir);
    out.String(c.WavDir);
    WriteFont(out, c.lyricsFont, false);
    WriteFont(out, c.chordsFont, false);
    WriteFont(out, c.editorFont, true);
    out.Int16(c.lyricEventType);
    out.Int16(c.linefeedType);
    out.Int32(c.displayMode);
    out.String(c.ListName);
    out.String(c.MidiFile);
    out.Int32(c.songDelay);
    out.Boolean(c.stopBetweenSongs);
    return out.Take();
}

void ApplyConfiguration(const Configuration& c, Settings& settings, Page& page, Song& song, MidiOut& out) {
    // The reserved fields are kept in Settings so that CurrentConfiguration writes them back as
    // they were read.
    settings.configReserved1 = c.reserved1;
    settings.configReserved2 = c.reserved2;
    out.nPortout = c.nPortout;
    settings.wallpaperIndex = c.wallpaperIndex;
    settings.backgroundRed = c.backgroundRed;
    settings.backgroundGreen = c.backgroundGreen;
    settings.backgroundBlue = c.backgroundBlue;
    // A blank folder means the program folder.
    auto blank = [](const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; };
    // A folder of only spaces or tabs, for example "  ", becomes the program folder.
    settings.MidiDir = blank(c.MidiDir) ? settings.programFolder : c.MidiDir;
    settings.WavDir = blank(c.WavDir) ? settings.programFolder : c.WavDir;
    page.lyricsFont = c.lyricsFont;
    page.chordsFont = c.chordsFont;
    settings.editorFont = c.editorFont;
    song.lyricEventType = c.lyricEventType;
    settings.linefeedType = c.linefeedType;
    page.displayMode = c.displayMode;
    settings.ListName = c.ListName;
    song.MidiFile = c.MidiFile;
    settings.songDelay = c.songDelay;
    settings.stopBetweenSongs = c.stopBetweenSongs;
}

Configuration CurrentConfiguration(const Settings& settings, const Page& page, const Song& song, const MidiOut& out) {
    Configuration c;
    c.reserved1 = settings.configReserved1;
    c.reserved2 = settings.configReserved2;
    // The clamps keep each value within the range ReadConfiguration accepts: a background red of
    // 300 is written as 255, so the next read does not treat the file as damaged.
    c.nPortout = static_cast<int16_t>(std::clamp(out.nPortout, 0, 32767));
    c.wallpaperIndex = settings.wallpaperIndex;
    c.backgroundRed = static_cast<int16_t>(std::clamp(settings.backgroundRed, 0, 255));
    c.backgroundGreen = static_cast<int16_t>(std::clamp(settings.backgroundGreen, 0, 255));
    c.backgroundBlue = static_cast<int16_t>(std::clamp(settings.backgroundBlue, 0, 255));
    c.MidiDir = settings.MidiDir;
    c.WavDir = settings.WavDir;
    c.lyricsFont = page.lyricsFont;
    c.chordsFont = page.chordsFont;
    c.editorFont = settings.editorFont;
    c.lyricEventType = song.lyricEventType;
    c.linefeedType = settings.linefeedType;
    c.displayMode = page.displayMode;
    c.ListName = settings.ListName;
    c.MidiFile = song.MidiFile;
    c.songDelay = settings.songDelay;
    c.stopBetweenSongs = settings.stopBetweenSongs;
    return c;
}

}  // namespace corvane
