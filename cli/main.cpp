// corvane-cli: the song store from the command line, for scripts, checks and benchmarks.
#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "core/common/file_helpers.h"
#include "core/common/file_reading.h"
#include "core/common/prompts.h"
#include "core/common/safe_file.h"
#include "core/common/text_encoding.h"
#include "core/editing/extract.h"
#include "core/editing/lrc.h"
#include "core/editing/transpose.h"
#include "core/editing/undo_clipboard.h"
#include "core/lyrics/display_mode.h"
#include "core/lyrics/tapping.h"
#include "core/page/fixed_text_measure.h"
#include "core/page/page_layout.h"
#include "core/playback/timed_tapping.h"
#include "core/songstore/midi_file_reader.h"
#include "core/songstore/midi_file_writer.h"
#include "core/songstore/song.h"
#include "devices/song_renderer.h"

namespace corvane {
namespace {

// Returned for a bad command line, to tell it apart from 1, which is returned for work that
// failed.
constexpr int kUsageError = 2;
// A lyrics text file larger than this is no lyrics.
constexpr uint64_t kMaxLyricsFileBytes = 16 * 1024 * 1024;

// Messages go to standard error; questions are answered OK, since the command line asked.
class TerminalPrompts : public Prompts {
public:
    // The icon and caption are ignored; only the text is printed, one message to a line.
    void Message(const std::string& text, Icon, const std::string&) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    // Every question counts as confirmed, so a command never waits for input.
    bool OkCancel(const std::string&) override { return true; }
    bool YesNo(const std::string&) override { return true; }
};

// Prints the synopsis to standard error and returns kUsageError. Run returns this for an unknown
// command, a bad option or a wrong number of files.
int Usage() {
    std::fputs(
        "usage: corvane-cli dump [--text-type 1|5] [--show-encoding] [--encoding auto|NAME] FILE\n"
        "       corvane-cli write [--text-type 1|5] IN OUT\n"
        "       corvane-cli page [--text-type 1|5] [--encoding auto|NAME] [--mode words|lines|chords|chords-and-lyrics]\n"
        "                        [--width TWIPS] [--height TWIPS] [--char TWIPS] [--line TWIPS] FILE\n"
        "       corvane-cli render [--text-type 1|5] [--half-speed] [--from BAR] [--key -6..6] [--tempo 50..150]\n"
        "                          FILE OUT.wav\n"
        "       corvane-cli tap [--text-type 1|5] --mode words|lines|chords|chords-and-lyrics --lyrics TEXTFILE\n"
        "                       --at MS[,MS...] [--caret N] IN OUT\n"
        "       corvane-cli extract [--text-type 1|5] [--encoding auto|NAME] --mode words|lines|chords|chords-and-lyrics FILE\n"
        "       corvane-cli lrc [--text-type 1|5] [--encoding auto|NAME] [--words] FILE OUT.lrc\n"
        "       corvane-cli lrc-import [--text-type 1|5] [--encoding auto|NAME] --mode words|lines FILE.lrc IN OUT\n"
        "       corvane-cli transpose [--text-type 1|5] --shift -12..12 [--channels N[,N...]] IN OUT\n"
        "       corvane-cli gm-reset [--text-type 1|5] IN OUT\n"
        "       corvane-cli type0 [--text-type 1|5] IN OUT\n"
        "       corvane-cli bars [--text-type 1|5] --copy FROM-THRU|--cut FROM-THRU [--paste-at BAR] IN OUT\n",
        stderr);
    return kUsageError;
}

// Escapes `text` into `out`, which has room for four characters per byte: printable ASCII as
// it is, quote and backslash escaped, other bytes as \xHH. Returns the end of what it wrote.
char* EscapeInto(char* out, std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Quote and backslash are checked before the printable range, which contains them both.
        // The worst case is four output characters for one byte, as in \x0A.
        if (c == '"' || c == '\\') {
            *out++ = '\\';
            *out++ = ch;
        } else if (c >= 0x20 && c <= 0x7E) {
            *out++ = ch;
        } else {
            *out++ = '\\';
            *out++ = 'x';
            *out++ = kDigits[c >> 4];
            *out++ = kDigits[c & 15];
        }
    }
    return out;
}

// Text in quotes, escaped as EscapeInto does.
void AppendEscaped(std::string& out, const std::string& text) {
    const size_t at = out.size();
    // Grows the string to the worst case, four per byte plus two quotes, and trims it at 502. For
    // "a\n" that is 10 characters, trimmed to the 7 of "a\x0A" in quotes.
    out.resize(at + 4 * text.size() + 2);
    char* end = out.data() + at;
    *end++ = '"';
    end = EscapeInto(end, text);
    *end++ = '"';
    out.resize(static_cast<size_t>(end - out.data()));
}

// Standard output through one large buffer that numbers and texts are formatted straight into.
class DumpOutput {
public:
    // The buffer holds 262144 characters (1 << 18).
    DumpOutput() : buffer_(new char[kSize]) {}
    DumpOutput(const DumpOutput&) = delete;
    DumpOutput& operator=(const DumpOutput&) = delete;
    // Whatever is still buffered is written out on destruction, so the caller never has to flush.
    ~DumpOutput() { Flush(); }

    // 24 characters cover the longest decimal long, 20 with its sign, plus the space that follows
    // it.
    void Number(long value) {
        Room(24);
        at_ = std::to_chars(at_, buffer_.get() + kSize, value).ptr;
        *at_++ = ' ';
    }
    void Text(std::string_view text) {
        // Copies in pieces of half the buffer, because Room can never make space for more than the
        // whole buffer.
        for (size_t from = 0; from < text.size(); from += kSize / 2) {
            const std::string_view piece = text.substr(from, kSize / 2);
            Room(piece.size());
            at_ = std::copy(piece.begin(), piece.end(), at_);
        }
    }
    // Text in quotes, escaped; a long one in pieces, so that it never needs a buffer its size.
    void Escaped(std::string_view text) {
        // Pieces of 32768 bytes need at most 131073 characters once escaped, well within the
        // buffer.
        constexpr size_t kPiece = kSize / 8;
        Room(2 + 4 * std::min(text.size(), kPiece));
        *at_++ = '"';
        for (size_t from = 0; from < text.size(); from += kPiece) {
            const std::string_view piece = text.substr(from, kPiece);
            Room(1 + 4 * piece.size());
            at_ = EscapeInto(at_, piece);
        }
        // Room for the closing quote after the last piece.
        Room(2);
        *at_++ = '"';
    }
    void Char(char c) {
        Room(1);
        *at_++ = c;
    }
    void Flush() {
        // Writes the pending characters to stdout and starts the buffer over from its beginning.
        std::fwrite(buffer_.get(), 1, static_cast<size_t>(at_ - buffer_.get()), stdout);
        at_ = buffer_.get();
    }

private:
    static constexpr size_t kSize = 1 << 18;

    // Makes room for `count` characters (at most the buffer's size), writing out what the
    // buffer holds when it is short.
    void Room(size_t count) {
        // A flush empties the whole buffer, so this is enough only as long as count is at most
        // kSize, which every caller keeps.
        if (static_cast<size_t>(buffer_.get() + kSize - at_) < count) Flush();
    }

    std::unique_ptr<char[]> buffer_;
    // This relies on buffer_ being declared first: it is constructed before this initializer reads
    // it, and swapping the two declarations would leave at_ pointing at nothing.
    char* at_ = buffer_.get();
};

// Prints one header line, then one line for each track name that is set, then one line for each
// event in list order: index, time, status, data1, data2, track and partner, followed by the
// event's text escaped.
void PrintDump(const Song& song, bool showEncoding) {
    const SongHeader& h = song.header();
    DumpOutput out;
    out.Text("header division=" + std::to_string(h.division) + " beatsPerBar=" + std::to_string(h.beatsPerBar) +
             " beatUnit=" + std::to_string(h.beatUnit) + " tempoBpm=" + std::to_string(h.tempoBpm) +
             " fileFormat=" + std::to_string(song.fileFormat) + " trackCount=" + std::to_string(song.trackCount) +
             (showEncoding ? " encoding=" + song.textEncoding : std::string()) + "\n");
    // Slots are numbered from 1; empty names are skipped.
    for (int slot = 1; slot <= kTrackNameSlots; ++slot) {
        if (song.trackNames[slot].empty()) continue;
        out.Text("trackName ");
        out.Number(slot);
        out.Escaped(song.trackNames[slot]);
        out.Char('\n');
    }
    // The list begins at the next of SONG_LIST and ends where next is 0.
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
        const MidiEvent& e = song[i];
        for (const long value : {long{i}, long{e.time}, long{e.status}, long{e.data1}, long{e.data2},
                                 long{e.track}, long{e.partner}}) {
            out.Number(value);
        }
        out.Escaped(e.text);
        out.Char('\n');
    }
}

// Text in quotes as UTF-8: quote and backslash escaped, control characters as \xHH.
void AppendDecoded(std::string& out, const std::string& bytes, const std::string& encoding) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out.push_back('"');
    // Decodes first and escapes afterwards, so the bytes of multi-byte UTF-8 characters pass
    // through as they are, where EscapeInto would write each of them as \xHH.
    for (const char ch : DecodeToUtf8(bytes, encoding)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out.push_back(kDigits[c >> 4]);
            out.push_back(kDigits[c & 15]);
        } else {
            out.push_back(ch);
        }
    }
    out.push_back('"');
}

// Captions and tooltips as their bytes, or decoded to UTF-8 when `decoded`.
void PrintPage(const Song& song, const Page& page, bool decoded) {
    // Labels are numbered 1 through labelsUsed; each line gives the number, position and size, the
    // role, the tag, then the caption and the tooltip.
    std::string out = "labelsUsed=" + std::to_string(page.labelsUsed) + " pageHeight=" + std::to_string(page.height) + "\n";
    for (int32_t n = 1; n <= page.labelsUsed; ++n) {
        const PageLabel& l = page.lblWord[n];
        for (const long value : {long{n}, long{l.left}, long{l.top}, long{l.width}, long{l.height}}) {
            out += std::to_string(value);
            out.push_back(' ');
        }
        // Any role other than Chords is printed as "word".
        out += l.role == FontRole::Chords ? "chord " : "word ";
        out += std::to_string(l.tag) + " ";
        const std::string tooltip = LabelTooltip(song, page, n);
        if (decoded) {
            AppendDecoded(out, l.caption, page.textEncoding);
            out.push_back(' ');
            AppendDecoded(out, tooltip, page.textEncoding);
        } else {
            AppendEscaped(out, l.caption);
            out.push_back(' ');
            AppendEscaped(out, tooltip);
        }
        out.push_back('\n');
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// The defaults apply when an option is absent. fromBar is kept as the text that was checked, and
// the file names are collected in the order they appear.
struct Arguments {
    int16_t textType = kLyricEvent;
    int mode = kModeWords;
    int32_t width = 11895, height = 3495, charWidth = 200, lineHeight = 450;
    bool halfSpeed = false;
    int keyShift = 0;
    int tempoPercent = 100;
    bool words = false;
    std::string fromBar;
    bool modeGiven = false;
    std::string lyricsFile;
    std::vector<uint32_t> pressesMs;
    int64_t caret = 0;
    std::vector<std::string> files;
    std::string encoding;  // "auto", an encoding name, or "" when not given
    bool showEncoding = false;
    // Left empty when --shift is absent; transpose refuses to run without it.
    std::optional<int> shift;
    ChannelChoice channels = DefaultTransposeChannels();
    std::string copyRange, cutRange, pasteAt;
};

// A whole number in [low, high], with or without a sign.
bool ParseWhole(const std::string& text, int low, int high, int& value) {
    // Skips a leading '+' only when something follows it, because from_chars accepts a '-' but not
    // a '+'. "+3" parses as 3, while "+" alone stays and fails.
    const char* begin = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    // All characters must be used: "3x" fails because stop stops short of end.
    return begin != end && error == std::errc() && stop == end && value >= low && value <= high;
}

// Channels as the Transpose dialog numbers them: "1,2,11", each 1 .. 16.
bool ParseChannels(const std::string& text, ChannelChoice& channels) {
    // Cleared first, so only the channels listed remain set. "1,2,11" sets indexes 0, 1 and 10; an
    // empty piece, as in "1,,2" or a trailing comma, fails.
    channels.fill(false);
    size_t start = 0;
    for (;;) {
        // find gives npos when no comma is left; min clamps that to the end of the text.
        const size_t end = std::min(text.find(',', start), text.size());
        int channel = 0;
        if (!ParseWhole(text.substr(start, end - start), 1, 16, channel)) return false;
        channels[static_cast<size_t>(channel - 1)] = true;
        if (end == text.size()) return true;
        start = end + 1;
    }
}

bool ParseTwips(const std::string& text, int32_t& value) {
    // Only digits, at most nine of them, so stoi cannot overflow: 999999999 fits in int32_t. A
    // sign is refused.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoi(text);
    return true;
}

// Times of presses: "200,700,1200", ascending, each at most 9 digits.
bool ParseTimes(const std::string& text, std::vector<uint32_t>& times) {
    times.clear();
    size_t start = 0;
    // Using <= means a trailing comma yields an empty last piece, which ParseTwips refuses. Equal
    // times pass, a smaller one fails: "700,200" is refused.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        int32_t value = 0;
        if (!ParseTwips(text.substr(start, end - start), value)) return false;
        if (!times.empty() && static_cast<uint32_t>(value) < times.back()) return false;
        times.push_back(static_cast<uint32_t>(value));
        start = end + 1;
    }
    return !times.empty();
}

// Options may come in any order and a repeated one overwrites the earlier value. Anything else
// that starts with '-' is refused, while "-" alone counts as a file.
bool ParseArguments(int argc, char** argv, int first, Arguments& args) {
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--text-type") {
            if (i + 1 >= argc) return false;
            const std::string value = argv[++i];
            if (value != "1" && value != "5") return false;
            // Gives 1 or 5, the only values allowed through.
            args.textType = static_cast<int16_t>(value[0] - '0');
        } else if (arg == "--encoding") {
            if (i + 1 >= argc) return false;
            const std::string value = argv[++i];
            // "auto" is kept literally; any other name goes through KnownTextEncoding, whose empty
            // result means the name is refused.
            args.encoding = value == "auto" ? value : KnownTextEncoding(value);
            if (args.encoding.empty()) return false;
        } else if (arg == "--show-encoding") {
            args.showEncoding = true;
        } else if (arg == "--words") {
            args.words = true;
        } else if (arg == "--half-speed") {
            args.halfSpeed = true;
        } else if (arg == "--from") {
            // A whole bar number from 1 to 9999.
            if (i + 1 >= argc) return false;
            args.fromBar = argv[++i];
            // One to four digits without a leading zero, which is 1 through 9999.
            if (args.fromBar.empty() || args.fromBar.size() > 4 || args.fromBar[0] == '0' ||
                args.fromBar.find_first_not_of("0123456789") != std::string::npos) {
                return false;
            }
        } else if (arg == "--key" || arg == "--tempo") {
            // Whole numbers: semitones from -6 to 6, or a percentage from 50 to 150.
            if (i + 1 >= argc) return false;
            const std::string value = argv[++i];
            int number = 0;
            // from_chars takes "-6" but refuses "+6", unlike ParseWhole, which accepts it.
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
            if (value.empty() || error != std::errc() || end != value.data() + value.size()) return false;
            if (arg == "--key") {
                if (number < -6 || number > 6) return false;
                args.keyShift = number;
            } else {
                if (number < 50 || number > 150) return false;
                args.tempoPercent = number;
            }
        } else if (arg == "--shift") {
            int shift = 0;
            if (i + 1 >= argc || !ParseWhole(argv[++i], -12, 12, shift)) return false;
            args.shift = shift;
        } else if (arg == "--channels") {
            if (i + 1 >= argc || !ParseChannels(argv[++i], args.channels)) return false;
        } else if (arg == "--copy" || arg == "--cut" || arg == "--paste-at") {
            if (i + 1 >= argc) return false;
            (arg == "--copy" ? args.copyRange : arg == "--cut" ? args.cutRange : args.pasteAt) = argv[++i];
        } else if (arg == "--mode") {
            if (i + 1 >= argc) return false;
            const std::string value = argv[++i];
            const char* const modes[] = {"words", "lines", "chords", "chords-and-lyrics"};
            // The index of the matching name in this list becomes the mode; no match leaves -1 and
            // the option is refused.
            args.mode = -1;
            for (int m = 0; m < 4; ++m) {
                if (value == modes[m]) args.mode = m;
            }
            if (args.mode < 0) return false;
            args.modeGiven = true;
        } else if (arg == "--lyrics") {
            if (i + 1 >= argc) return false;
            args.lyricsFile = argv[++i];
        } else if (arg == "--at") {
            if (i + 1 >= argc || !ParseTimes(argv[++i], args.pressesMs)) return false;
        } else if (arg == "--caret") {
            int32_t caret = 0;
            if (i + 1 >= argc || !ParseTwips(argv[++i], caret)) return false;
            args.caret = caret;
        } else if (arg == "--width" || arg == "--height" || arg == "--char" || arg == "--line") {
            if (i + 1 >= argc) return false;
            // Binds a reference to the field the option names, so a single ParseTwips call fills
            // any of the four.
            int32_t& target = arg == "--width"    ? args.width
                              : arg == "--height" ? args.height
                              : arg == "--char"   ? args.charWidth
                                                  : args.lineHeight;
            if (!ParseTwips(argv[++i], target)) return false;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            return false;
        } else {
            args.files.push_back(arg);
        }
    }
    return true;
}

// Loads a song as the File loader does: a new song, then the file under the name the file
// lookup finds for it (a pattern's match). A script that passes no name is told so.
bool Load(Song& song, const std::string& path, int16_t textType, Prompts& prompts) {
    // An empty name is refused as well, since find_first_not_of finds nothing in it.
    if (path.find_first_not_of(" \t") == std::string::npos) {
        prompts.Message("No file name was given.", Prompts::Icon::Exclamation);
        return false;
    }
    // The text type is set before NewSong and before the read.
    song.lyricEventType = textType;
    song.NewSong();
    const std::string found = FoundFilePath(path);
    // An empty result from the lookup means no match was found, and the name is used as given.
    song.MidiFile = found.empty() ? path : found;
    return ReadSongFile(song, song.MidiFile, prompts);
}

int Run(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    Arguments args;
    // Options are parsed for every command before the command is checked; each command then checks
    // its own file count and required options.
    if (!ParseArguments(argc, argv, 2, args)) return Usage();

    TerminalPrompts prompts;
    // The file a command writes, last on its line: a blank name is refused before any work.
    static const std::map<std::string, size_t, std::less<>> kOutputs = {
        {"write", 1}, {"render", 1}, {"tap", 1},  {"lrc", 1},  {"lrc-import", 2},
        {"transpose", 1}, {"gm-reset", 1}, {"type0", 1}, {"bars", 1}};
    // The value is the number of input files ahead of the output. The check applies only when the
    // count is right: "write in.mid ' '" has two files, 1 + 1, and its blank last name stops the
    // command before anything is loaded.
    if (const auto output = kOutputs.find(command);
        output != kOutputs.end() && args.files.size() == output->second + 1 &&
        args.files.back().find_first_not_of(" \t") == std::string::npos) {
        std::fputs("No output file name was given.\n", stderr);
        return 1;
    }
    Song song;
    // Nothing is ever undone here: the edits keep no undo steps, which would only take memory.
    song.undoHistory().SetLimit(0);
    // The encoding after loading: the one named, the detected one for "auto" (and for dump), and
    // otherwise Windows-1252, which the commands that print or take text used before they had a choice.
    auto settleEncoding = [&args, &song, &command] {
        if (args.encoding.empty() && command != "dump") {
            song.textEncoding = std::string(kDefaultTextEncoding);
        } else if (!args.encoding.empty() && args.encoding != "auto") {
            song.textEncoding = args.encoding;
        }
    };
    if (command == "dump") {
        if (args.files.size() != 1) return Usage();
        if (!Load(song, args.files[0], args.textType, prompts)) return 1;
        settleEncoding();
        PrintDump(song, args.showEncoding);
        return 0;
    }
    if (command == "page") {
        if (args.files.size() != 1) return Usage();
        if (!Load(song, args.files[0], args.textType, prompts)) return 1;
        settleEncoding();
        Page page;
        // The mode, viewport and fixed character size all come from the options or their defaults.
        page.displayMode = args.mode;
        page.viewportWidth = args.width;
        page.viewportHeight = args.height;
        FixedTextMeasure measure(args.charWidth, args.lineHeight);
        LayoutLyricsPage(song, page, measure, false);
        PrintPage(song, page, !args.encoding.empty());
        return 0;
    }
    if (command == "render") {
        if (args.files.size() != 2) return Usage();
        if (!Load(song, args.files[0], args.textType, prompts)) return 1;
        RenderOptions options;
        options.halfSpeed = args.halfSpeed;
        options.keyShift = args.keyShift;
        options.tempoPercent = args.tempoPercent;
        options.startBar = args.fromBar;
        // The share done, on a terminal only: a script's log gets no carriage-return lines.
        const bool showProgress = ::isatty(STDERR_FILENO) == 1;
        int shownPercent = -1;
        if (showProgress) {
            // Prints only when the whole percent changes, so at most 101 updates are written
            // however often it is called.
            options.progress = [&shownPercent](double fraction) {
                const int percent = static_cast<int>(fraction * 100);
                if (percent != shownPercent) {
                    shownPercent = percent;
                    std::fprintf(stderr, "\rRendering %3d %%", percent);
                    std::fflush(stderr);
                }
                return true;
            };
        }
        std::string error;
        const bool rendered = RenderSongToWav(song, options, args.files[1], error);
        // shownPercent is 0 or more only if the callback printed at least once; this finishes that
        // line.
        if (shownPercent >= 0) std::fputs(rendered ? "\rRendering 100 %\n" : "\n", stderr);
        if (!rendered) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "tap") {
        // tap needs an input and an output, a --mode, a --lyrics file and at least one press time.
        if (args.files.size() != 2 || !args.modeGiven || args.lyricsFile.empty() || args.pressesMs.empty()) return Usage();
        std::string bytes, error;
        // The lyrics file is read before the song is loaded, and it is refused above
        // kMaxLyricsFileBytes.
        if (!ReadRegularFile(args.lyricsFile, kMaxLyricsFileBytes, bytes, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        if (!Load(song, args.files[0], args.textType, prompts)) return 1;
        settleEncoding();
        // Decodes the lyrics with the encoding just settled for the song.
        const std::u16string text = EditorTextOfFile(bytes, song.textEncoding);
        // A caret beyond the text is moved to its end: 500 on a text of 120 units becomes 120.
        const auto caret = static_cast<int32_t>(std::min<int64_t>(args.caret, static_cast<int64_t>(text.size())));
        // Refused syllables are reported one by one, and the song is still written.
        for (const TapOutcome& outcome : TapAtTimes(song, text, caret, args.mode, args.pressesMs).refused) {
            std::fprintf(stderr, "A syllable was not put into the song: its text cannot hold the character %s.\n",
                         DescribeCharacter(outcome.unencodable).c_str());
        }
        song.MidiFile = args.files[1];
        return WriteSongFile(song, prompts) ? 0 : 1;
    }
    if (command == "extract") {
        if (args.files.size() != 1 || !args.modeGiven) return Usage();
        if (!Load(song, args.files[0], args.textType, prompts)) return 1;
        settleEncoding();
        std::u16string text;
        ExtractForMode(song, args.mode, text);
        // The bytes Save textfile would write; the text came from the song, so it always encodes.
        std::string bytes;
        char32_t unencodable = 0;
        if (!EncodeSongText(text, song.textEncoding, bytes, unencodable)) return 1;
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        return 0;
    }
    if (command == "lrc") {
        if (args.files.size() != 2) return Usage();
        if (!Load(song, args.files[0], args.textType, prompts)) return 1;
        // A new command: the detected encoding unless one is named.
        if (!args.encoding.empty() && args.encoding != "auto") song.textEncoding = args.encoding;
        const std::string lrc = LrcOfSong(song, args.words);
        std::string error;
        // The LRC text is written out in one piece, and a failure prints its reason.
        if (!ReplaceFileContents(args.files[1], lrc.data(), lrc.size(), error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "lrc-import") {
        if (args.files.size() != 3 || !args.modeGiven || (args.mode != kModeWords && args.mode != kModeLines)) return Usage();
        // The file, its timing and what each press did are let go before the song is written.
        {
            std::string bytes, error;
            if (!ReadRegularFile(args.files[0], kMaxLyricsFileBytes, bytes, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            if (!Load(song, args.files[1], args.textType, prompts)) return 1;
            const bool words = args.mode == kModeWords;
            const LrcTiming timing = ReadLrcTiming(bytes, words);
            // Frees the file's bytes now, before the import runs, rather than at the end of the
            // block.
            std::string().swap(bytes);
            if (timing.pressesMs.empty()) {
                std::fprintf(stderr, "%s has no timed lyrics.\n", args.files[0].c_str());
                return 1;
            }
            // A named encoding wins; otherwise AdoptEncodingFor picks one for the timed text.
            if (!args.encoding.empty() && args.encoding != "auto") {
                song.textEncoding = args.encoding;
            } else {
                AdoptEncodingFor(song, timing.editorText);
            }
            const TapRun run = ImportLrc(song, timing, words);
            for (const TapOutcome& outcome : run.refused) {
                std::fprintf(stderr, "A syllable was not put into the song: its text cannot hold the character %s.\n",
                             DescribeCharacter(outcome.unencodable).c_str());
            }
            // Fewer presses were made than the file times, and the message explains this.
            if (run.pressed < timing.pressesMs.size()) {
                std::fprintf(stderr, "%s\n", LrcPastEndMessage(timing, run.pressed, words).c_str());
            }
        }
        song.MidiFile = args.files[2];
        return WriteSongFile(song, prompts) ? 0 : 1;
    }
    if (command == "transpose" || command == "gm-reset" || command == "type0" || command == "bars") {
        if (args.files.size() != 2) return Usage();
        if (command == "transpose" && !args.shift) return Usage();
        int32_t from = 0, thru = 0, pasteBar = 0;
        if (command == "bars") {
            // The bar numbers as the Copy, Cut and Paste dialogs take them, with their messages.
            const std::string& range = args.cutRange.empty() ? args.copyRange : args.cutRange;
            const size_t dash = range.find('-');
            // Exactly one of --copy and --cut is required, and its range must contain a dash.
            if (args.copyRange.empty() == args.cutRange.empty() || dash == std::string::npos) return Usage();
            // Splits at the first dash: "3-5" becomes "3" and "5".
            BarsCheck check = CheckBarRange(range.substr(0, dash), range.substr(dash + 1), from, thru);
            // The paste bar is checked only when the range passed and --paste-at was given; single
            // tells the message which check failed.
            const bool single = check == BarsCheck::Ok && !args.pasteAt.empty();
            if (single) check = CheckBar(args.pasteAt, pasteBar);
            // Ignore is answered with the usage text instead of a message.
            if (check == BarsCheck::Ignore) return Usage();
            if (check != BarsCheck::Ok) {
                std::fprintf(stderr, "%s\n", BarsCheckMessage(check, single).c_str());
                return 1;
            }
        }
        if (!Load(song, args.files[0], args.textType, prompts)) return 1;
        if (command == "transpose") {
            TransposeSong(song, *args.shift, args.channels);
        } else if (command == "gm-reset") {
            ConvertToGM(song);
        } else if (command == "type0") {
            ConvertToType0(song);
        } else {
            // It is a cut when --cut was given; pasting happens only when a paste bar was set.
            CopyBars(song, from, thru, !args.cutRange.empty());
            std::string error;
            if (pasteBar != 0 && !PasteBars(song, pasteBar, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
        }
        song.MidiFile = args.files[1];
        return WriteSongFile(song, prompts) ? 0 : 1;
    }
    if (command == "write") {
        if (args.files.size() != 2) return Usage();
        if (!Load(song, args.files[0], args.textType, prompts)) return 1;
        song.MidiFile = args.files[1];
        return WriteSongFile(song, prompts) ? 0 : 1;
    }
    return Usage();
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    // A file size limit makes a write fail with "File too large" instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Run returns 0 on success, 1 for failed work and 2 for a bad command line.
    return corvane::Run(argc, argv);
}
