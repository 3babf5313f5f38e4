#include "core/songstore/midi_file_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "core/common/file_helpers.h"
#include "core/common/file_reading.h"
#include "core/common/prompts.h"
#include "core/songstore/hex_text.h"
#include "core/songstore/song.h"

namespace corvane {

namespace {

constexpr int32_t kMaxTime = std::numeric_limits<int32_t>::max();

// The most memory one byte of a song file can take once loaded. The costliest bytes are short
// lyrics with line-break marks at both ends: "/a/" is 7 bytes in the file and three records of
// 40 bytes, each with its text out of line (a string of 32 bytes in a 48-byte heap block).
constexpr uint64_t kWorstBytesPerFileByte = 40;

// Delivers a file's bytes strictly forward, each once. Past the end it gives 0 and remembers
// that the data ran out, so callers check Ended() once per event rather than per byte.
class ByteReader {
public:
    // Reads the open file `fd` of `size` bytes through a buffer.
    ByteReader(int fd, uint64_t size) : fd_(fd), size_(size), storage_(new uint8_t[kBufferSize]) {
        cur_ = end_ = start_ = storage_.get();
    }
    ByteReader(const uint8_t* data, size_t size) : size_(size), cur_(data), end_(data + size), start_(data) {}

    uint8_t Byte() {
        if (cur_ == end_ && !Refill()) {
            ended_ = true;
            return 0;
        }
        return *cur_++;
    }

    uint32_t Number(int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value = (value << 8) | Byte();
        return value;
    }

    // A variable-length quantity; one that does not fit in 31 bits reads as 0.
    uint32_t Vlq() {
        uint64_t value = 0;
        bool tooLong = false;
        for (;;) {
            const uint8_t b = Byte();
            if (ended_) return 0;
            if (!tooLong) {
                value = (value << 7) | (b & 0x7F);
                if (value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) tooLong = true;
            }
            if ((b & 0x80) == 0) break;
        }
        return tooLong ? 0 : static_cast<uint32_t>(value);
    }

    void Skip(uint64_t count) {
        Take(count, [](const uint8_t*, size_t) {});
    }

    // Hands `count` bytes, or as many as the file still has, to `append` piece by piece.
    template <typename Append>
    void Take(uint64_t count, Append append) {
        while (count > 0) {
            if (cur_ == end_ && !Refill()) {
                ended_ = true;
                return;
            }
            const uint64_t step = std::min<uint64_t>(count, static_cast<uint64_t>(end_ - cur_));
            append(cur_, static_cast<size_t>(step));
            cur_ += step;
            count -= step;
        }
    }

    // How many of `count` bytes the file can still give: a length read from the file is
    // trusted only that far, so that a false length never reserves memory.
    uint64_t Available(uint64_t count) const {
        const uint64_t offset = Offset();
        return std::min(count, size_ > offset ? size_ - offset : 0);
    }

    uint64_t Offset() const { return consumedBefore_ + static_cast<uint64_t>(cur_ - start_); }
    bool Ended() const { return ended_; }
    bool Failed() const { return failed_; }

private:
    static constexpr size_t kBufferSize = 1 << 18;

    bool Refill() {
        if (fd_ < 0 || ended_) return false;
        consumedBefore_ += static_cast<uint64_t>(end_ - start_);
        start_ = cur_ = end_ = storage_.get();
        for (;;) {
            const ssize_t got = ::read(fd_, storage_.get(), kBufferSize);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) failed_ = true;
            if (got <= 0) return false;
            end_ = cur_ + got;
            return true;
        }
    }

    int fd_ = -1;
    uint64_t size_ = 0;
    std::unique_ptr<uint8_t[]> storage_;
    const uint8_t* cur_ = nullptr;
    const uint8_t* end_ = nullptr;
    const uint8_t* start_ = nullptr;
    uint64_t consumedBefore_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

bool IsLyricMark(char c) { return c == '\r' || c == '/' || c == '\\'; }

class SongFileReader {
public:
    SongFileReader(Song& song, const std::string& name, ByteReader& in, Prompts& prompts, const Progress& progress,
                   uint64_t size)
        : song_(song), name_(name), in_(in), prompts_(prompts), progress_(progress), size_(size) {
        if (progress_) reportStep_ = std::max<uint64_t>(size_ / 200, uint64_t{1} << 16);
    }

    bool Read() {
        char id[4];
        for (char& c : id) c = static_cast<char>(in_.Byte());
        if (in_.Ended() || std::memcmp(id, "MThd", 4) != 0) {
            prompts_.Message(name_ + " is not a standard midifile.", Prompts::Icon::Exclamation);
            return false;
        }

        const uint32_t headerLength = in_.Number(4);
        const uint32_t format = in_.Number(2);
        if (in_.Ended()) return Finish();
        if (format >= 2) {
            prompts_.Message("Only midi file types 0 and 1 are supported.", Prompts::Icon::Exclamation);
            return false;
        }
        const uint32_t trackCount = in_.Number(2);
        const uint32_t division = in_.Number(2);
        if (in_.Ended()) return Finish();
        if (division & 0x8000) {
            prompts_.Message("Only midifiles with metrical time resolution 1 are supported.",
                             Prompts::Icon::Exclamation);
            return false;
        }
        // A rejected file leaves the format and track count of the song as they were.
        song_.fileFormat = static_cast<int16_t>(format);
        song_.trackCount = static_cast<int32_t>(trackCount);
        song_.header().division = static_cast<int32_t>(division);
        if (headerLength > 6) in_.Skip(headerLength - 6);

        for (uint32_t track = 1; track <= trackCount && !in_.Ended() && !cancelled_; ++track) {
            song_.currentTrack = static_cast<int32_t>(track);
            ReadTrack(track);
        }
        if (!cancelled_ && progress_ && !progress_(1.0)) cancelled_ = true;
        if (cancelled_) {
            // What was read goes back to the free records; the caller drops the song.
            LinkUnsorted();
            song_.ClearList(SONG_LIST);
            song_.currentTrack = 1;
            return false;
        }
        return Finish();
    }

private:
    void ReadTrack(uint32_t track) {
        time_ = 0;
        chains_.push_back({});

        uint32_t chunkId = in_.Number(4);
        while (chunkId != 0x4D54726B /* "MTrk" */ && !in_.Ended()) {
            const uint32_t length = in_.Number(4);
            in_.Skip(length);
            if (length == 0) break;
            chunkId = in_.Number(4);
        }
        const uint64_t trackLength = in_.Number(4);
        const uint64_t trackStart = in_.Offset();

        while (!in_.Ended() && in_.Offset() - trackStart < trackLength) {
            if (in_.Offset() >= nextReport_ && progress_) {
                nextReport_ = in_.Offset() + reportStep_;
                if (!progress_(size_ > 0 ? static_cast<double>(in_.Offset()) / static_cast<double>(size_) : 0.0)) {
                    cancelled_ = true;
                    return;
                }
            }
            const uint32_t delta = in_.Vlq();
            const uint8_t b = in_.Byte();
            if (in_.Ended()) return;
            // An event past the latest time a song can hold ends its track there: what was
            // read before it stays, the rest of the track is passed over, and the user is told.
            if (int64_t{time_} + delta > kMaxTime) {
                tooLate_ = true;
                const uint64_t read = in_.Offset() - trackStart;
                if (read < trackLength) in_.Skip(trackLength - read);
                return;
            }
            time_ = static_cast<int32_t>(time_ + delta);
            if (b == 0xFF) {
                ReadMetaEvent(track);
            } else if (b < 0xF0) {
                ReadChannelEvent(b);
            } else {
                ReadSysExEvent();
            }
        }
    }

    // Events are numbered in file order as they are read and chained through `next` track by
    // track; the chains are linked into the song once every track is read.
    void Store(int status, int data1, int data2, std::string text) {
        const int32_t r = song_.NewEvent(time_, status, data1, data2, std::move(text), 0);
        Chain& chain = chains_.back();
        if (chain.last != 0) {
            song_[chain.last].next = r;
        } else {
            chain.first = r;
        }
        chain.last = r;
    }

    // Links the chained events into the song list in time order. Each track's events are already
    // in time order, so merging the tracks, the earlier track first among equal times, gives each
    // event its place after every event of the same or an earlier time that came before it.
    void LinkStoredEvents() {
        // A heap of the chains' first events, earliest on top; the key orders by time, then by
        // track (times are never negative).
        struct Head {
            uint64_t key;
            int32_t record;
        };
        const auto keyOf = [&](int32_t record, uint64_t track) {
            return (static_cast<uint64_t>(song_[record].time) << 32) | track;
        };
        std::vector<Head> heap;
        for (size_t c = 0; c < chains_.size(); ++c) {
            if (chains_[c].first != 0) heap.push_back({keyOf(chains_[c].first, c), chains_[c].first});
        }
        const auto earlier = [](const Head& a, const Head& b) { return a.key > b.key; };
        std::make_heap(heap.begin(), heap.end(), earlier);

        int32_t last = SONG_LIST;
        while (song_[last].next != 0) last = song_[last].next;
        while (!heap.empty()) {
            Head top = heap.front();
            const int32_t following = song_[top.record].next;
            song_[last].next = top.record;
            song_[top.record].prev = last;
            last = top.record;
            if (following == 0) {
                std::pop_heap(heap.begin(), heap.end(), earlier);
                heap.pop_back();
                continue;
            }
            // The same chain's next event replaces the top and sinks to its place.
            top = {keyOf(following, top.key & 0xFFFFFFFF), following};
            const size_t n = heap.size();
            size_t at = 0;
            for (;;) {
                size_t child = 2 * at + 1;
                if (child >= n) break;
                if (child + 1 < n && heap[child + 1].key < heap[child].key) ++child;
                if (heap[child].key >= top.key) break;
                heap[at] = heap[child];
                at = child;
            }
            heap[at] = top;
        }
        song_[last].next = 0;
        chains_.clear();
    }

public:
    // After running out of memory part way, links what was read to the song list unsorted, so
    // that clearing the list gives every record back to the free list.
    void LinkUnsorted() {
        int32_t last = SONG_LIST;
        while (song_[last].next != 0) last = song_[last].next;
        for (const Chain& chain : chains_) {
            for (int32_t r = chain.first; r != 0; r = song_[r].next) {
                song_[last].next = r;
                song_[r].prev = last;
                last = r;
            }
        }
        song_[last].next = 0;
        chains_.clear();
    }

private:
    void ReadChannelEvent(uint8_t b) {
        uint8_t status = song_.runningStatus;
        uint8_t data1 = b;
        if (b >= 0x80) {
            status = b;
            data1 = in_.Byte();
        }
        song_.runningStatus = status;
        const bool oneDataByte = status >= 0xC0 && status <= 0xDF;
        const uint8_t data2 = oneDataByte ? 0 : in_.Byte();
        if (in_.Ended()) return;
        Store(status, data1, data2, {});
    }

    void ReadSysExEvent() {
        const uint32_t length = in_.Vlq();
        std::string text = "F0 ";
        AppendHexBytes(text, length);
        if (in_.Ended()) return;
        Store(kSysExEvent, 0, 0, std::move(text));
    }

    // Appends the next `length` bytes as hex text, sized once for the bytes the file still has.
    void AppendHexBytes(std::string& text, uint32_t length) {
        text.reserve(text.size() + 3 * in_.Available(length));
        in_.Take(length, [&](const uint8_t* p, size_t n) { AppendHexText(text, p, n); });
    }

    std::string TakeText(uint32_t length) {
        std::string text;
        text.reserve(in_.Available(length));
        in_.Take(length, [&](const uint8_t* p, size_t n) { text.append(reinterpret_cast<const char*>(p), n); });
        return text;
    }

    void ReadMetaEvent(uint32_t track) {
        const uint8_t type = in_.Byte();
        const uint32_t length = in_.Vlq();
        if (in_.Ended()) return;

        switch (type) {
            case 0x58:
                ReadTimeSignature(length);
                return;
            case 0x51:
                ReadTempo(length);
                return;
            case 0x7F: {
                std::string text;
                AppendHexBytes(text, length);
                if (!in_.Ended()) Store(kSequencerEvent, 0, 0, std::move(text));
                return;
            }
            case 0x03:
                if (length > 0) {
                    std::string name = TakeText(length);
                    if (!in_.Ended()) song_.trackNames[std::min<uint32_t>(track, kTrackNameSlots)] = std::move(name);
                    return;
                }
                break;
            case 0x01:
            case 0x05:
                if (length > 0) {
                    std::string text = TakeText(length);
                    if (!in_.Ended()) StoreText(type, std::move(text));
                    return;
                }
                break;
            default:
                break;
        }
        in_.Skip(length);
    }

    void ReadTimeSignature(uint32_t length) {
        // A time signature needs its numerator and the power of two of its denominator.
        if (length < 2) {
            in_.Skip(length);
            return;
        }
        const uint8_t numerator = in_.Byte();
        const uint8_t power = in_.Byte();
        in_.Skip(length - 2);
        if (in_.Ended() || power > 30) return;
        song_.header().beatsPerBar = numerator;
        song_.header().beatUnit = int32_t{1} << power;
    }

    void ReadTempo(uint32_t length) {
        double microseconds = 0;
        in_.Take(length, [&](const uint8_t* p, size_t n) {
            for (size_t i = 0; i < n; ++i) microseconds = microseconds * 256 + p[i];
        });
        if (in_.Ended()) return;
        // A tempo of 0 microseconds per quarter note has no meaning; like any tempo of 9 or
        // less per minute it is not kept, but it still counts as the file's first tempo.
        int64_t bpm = 0;
        if (microseconds > 0) {
            const double exact = 60.0 / (microseconds / 1000000.0);
            bpm = exact > 1e9 ? int64_t{1000000000} : static_cast<int64_t>(std::nearbyint(exact));
        }
        if (!haveFirstTempo_) {
            haveFirstTempo_ = true;
            if (bpm > 9) song_.header().tempoBpm = static_cast<int32_t>(bpm);
        } else if (bpm > 9) {
            Store(kTempoEvent, static_cast<int>(std::min<int64_t>(bpm, std::numeric_limits<int16_t>::max())), 0, {});
        }
    }

    // Stores a text or lyric event, splitting a leading or trailing line-break mark off into
    // a line-break event of its own.
    void StoreText(uint8_t type, std::string text) {
        if (type == kTextEvent) ++textCount_; else ++lyricCount_;
        if (IsLyricMark(text.front())) {
            text.erase(0, 1);
            Store(type, 0, 0, "\r");
        }
        if (!text.empty() && IsLyricMark(text.back())) {
            text.pop_back();
            Store(type, 0, 0, std::move(text));
            Store(type, 0, 0, "\r");
        } else if (!text.empty()) {
            Store(type, 0, 0, std::move(text));
        }
    }

    bool Finish() {
        LinkStoredEvents();
        song_.currentTrack = 1;
        int fileLyricCode = song_.lyricEventType;
        if (textCount_ > 20 && lyricCount_ < textCount_) {
            fileLyricCode = kTextEvent;
        } else if (lyricCount_ > 20 && textCount_ < lyricCount_) {
            fileLyricCode = kLyricEvent;
        }
        song_.NormaliseLoadedSong(SONG_LIST, fileLyricCode);
        song_.SettleTextEncoding();
        if (song_.hooks.layoutPage) song_.hooks.layoutPage();
        song_.MarkSaved();

        if (in_.Failed()) {
            prompts_.Message(name_ + " could not be read to its end; the song holds what was read before.",
                             Prompts::Icon::Exclamation);
        } else if (in_.Ended()) {
            prompts_.Message(name_ + " is damaged: the file ends before its data does. "
                                     "The song holds what was read before the end.",
                             Prompts::Icon::Exclamation);
        } else if (tooLate_) {
            prompts_.Message(name_ + " is damaged: an event lies later than a song can reach. "
                                     "The song holds what was read before it.",
                             Prompts::Icon::Exclamation);
        }
        return true;
    }

    Song& song_;
    const std::string& name_;
    ByteReader& in_;
    Prompts& prompts_;
    const Progress& progress_;
    uint64_t size_ = 0;
    uint64_t reportStep_ = 0;
    uint64_t nextReport_ = 0;
    bool cancelled_ = false;

    struct Chain {
        int32_t first = 0;
        int32_t last = 0;
    };

    int32_t time_ = 0;
    bool tooLate_ = false;  // a track was cut short at an event past the latest time
    std::vector<Chain> chains_;  // each track's events in file order, linked through `next`
    int textCount_ = 0;
    int lyricCount_ = 0;
    bool haveFirstTempo_ = false;
};

// The name without the blanks around it, as the file lookup reads it.
std::string Trimmed(const std::string& name) {
    const size_t first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

// The memory the system can still give, from MemAvailable, or the free pages where there is none.
uint64_t AvailableMemory() {
    if (std::FILE* info = std::fopen("/proc/meminfo", "re")) {
        char line[256];
        unsigned long long kb = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, info) != nullptr) {
            found = std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
        }
        std::fclose(info);
        if (found) return uint64_t{kb} * 1024;
    }
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    return std::numeric_limits<uint64_t>::max();
}

void StartLoad(Song& song) {
    // A song read in starts with nothing to undo or redo.
    song.ClearUndoHistory();
    song.trackNames.fill({});
    song.ClearList(SONG_LIST);
}

// Reads with `in`; a file too large for the memory left gives a message and an empty song.
bool ReadWith(Song& song, const std::string& name, ByteReader& in, Prompts& prompts, const Progress& progress = {},
              uint64_t size = 0) {
    SongFileReader reader(song, name, in, prompts, progress, size);
    try {
        return reader.Read();
    } catch (const std::bad_alloc&) {
        reader.LinkUnsorted();
        song.ClearList(SONG_LIST);
        song.currentTrack = 1;
        prompts.Message(name + " is too large to load with the memory available.", Prompts::Icon::Exclamation);
        return false;
    }
}

}  // namespace

std::string FoundFilePath(const std::string& name) {
    const std::string title = FindFile(name);
    if (title.empty()) return {};
    const std::string trimmed = Trimmed(name);
    // The lookup also reads folders written with backslashes; the found file is in whichever
    // of the two folders holds it.
    for (const char separator : {'/', '\\'}) {
        const size_t cut = trimmed.rfind(separator);
        std::string folder = cut == std::string::npos ? std::string() : trimmed.substr(0, cut + 1);
        if (separator == '\\') std::replace(folder.begin(), folder.end(), '\\', '/');
        struct stat st {};
        if (::stat((folder + title).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return folder + title;
    }
    return title;
}

uint64_t WorstCaseLoadBytes(uint64_t fileSize) { return fileSize * kWorstBytesPerFileByte + (uint64_t{1} << 20); }

namespace {

// The reader's messages gathered instead of shown; it asks no questions.
class Told : public Prompts {
public:
    explicit Told(std::vector<std::string>& told) : told_(told) {}
    void Message(const std::string& text, Icon, const std::string&) override { told_.push_back(text); }
    bool OkCancel(const std::string&) override { return false; }
    bool YesNo(const std::string&) override { return false; }

private:
    std::vector<std::string>& told_;
};

}  // namespace

bool ReadSongFile(Song& song, const std::string& path, std::vector<std::string>& told, const Progress& progress) {
    Told sink(told);
    Prompts& prompts = sink;
    const std::string found = FoundFilePath(path);
    if (found.empty()) {
        // A name that is not there (or no name) says nothing; one that names a folder, a FIFO or
        // a device is refused with a message.
        const std::string trimmed = Trimmed(path);
        struct stat st {};
        if (trimmed.empty() || ::stat(trimmed.c_str(), &st) != 0) return false;
        StartLoad(song);
        uint64_t size = 0;
        std::string error;
        OpenRegularFile(trimmed, size, error);
        prompts.Message(error.empty() ? trimmed + " could not be opened." : error, Prompts::Icon::Exclamation);
        return false;
    }
    StartLoad(song);
    uint64_t size = 0;
    std::string error;
    const FileDescriptor file = OpenRegularFile(found, size, error);
    if (!file.IsOpen()) {
        prompts.Message(error, Prompts::Icon::Exclamation);
        return false;
    }
    // Refused before reading when, at worst, the song would not fit in the memory left: growing
    // until the system ends the program would lose more than this one file.
    const uint64_t need = WorstCaseLoadBytes(size);
    const uint64_t available = AvailableMemory();
    if (need > available) {
        prompts.Message(found + " is too large to load: it could take up to " + std::to_string(need >> 20) +
                            " MB of memory, and " + std::to_string(available >> 20) + " MB are available.",
                        Prompts::Icon::Exclamation);
        return false;
    }
    ByteReader in(file.Get(), size);
    return ReadWith(song, found, in, prompts, progress, size);
}

bool ReadSongFile(Song& song, const std::string& path, Prompts& prompts, const Progress& progress) {
    std::vector<std::string> told;
    const bool read = ReadSongFile(song, path, told, progress);
    for (const std::string& text : told) prompts.Message(text, Prompts::Icon::Exclamation);
    return read;
}

bool ReadSongBytes(Song& song, const std::string& name, const uint8_t* data, size_t size, Prompts& prompts) {
    StartLoad(song);
    ByteReader in(data, size);
    return ReadWith(song, name, in, prompts);
}

}  // namespace corvane
