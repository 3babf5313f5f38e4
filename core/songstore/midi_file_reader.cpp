#include "core/songstore/midi_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "core/common/file_helpers.h"
#include "core/common/prompts.h"
#include "core/songstore/hex_text.h"
#include "core/songstore/song.h"

namespace corvane {

namespace {

constexpr int32_t kMaxTime = std::numeric_limits<int32_t>::max();

// Delivers a file's bytes strictly forward, each once. Past the end it gives 0 and remembers
// that the data ran out, so callers check Ended() once per event rather than per byte.
class ByteReader {
public:
    explicit ByteReader(std::FILE* file) : file_(file), storage_(new uint8_t[kBufferSize]) {
        cur_ = end_ = start_ = storage_.get();
    }
    ByteReader(const uint8_t* data, size_t size) : cur_(data), end_(data + size), start_(data) {}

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
        while (count > 0) {
            if (cur_ == end_ && !Refill()) {
                ended_ = true;
                return;
            }
            const uint64_t step = std::min<uint64_t>(count, static_cast<uint64_t>(end_ - cur_));
            cur_ += step;
            count -= step;
        }
    }

    // Appends `count` bytes, or as many as the file still has, to `out` through `append`.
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

    uint64_t Offset() const { return consumedBefore_ + static_cast<uint64_t>(cur_ - start_); }
    bool Ended() const { return ended_; }
    bool Failed() const { return failed_; }

private:
    static constexpr size_t kBufferSize = 1 << 16;

    bool Refill() {
        if (file_ == nullptr || ended_) return false;
        consumedBefore_ += static_cast<uint64_t>(end_ - start_);
        const size_t got = std::fread(storage_.get(), 1, kBufferSize, file_);
        if (got == 0 && std::ferror(file_)) failed_ = true;
        start_ = cur_ = storage_.get();
        end_ = cur_ + got;
        return got > 0;
    }

    std::FILE* file_ = nullptr;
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
    SongFileReader(Song& song, const std::string& name, ByteReader& in, Prompts& prompts)
        : song_(song), name_(name), in_(in), prompts_(prompts) {}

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

        for (uint32_t track = 1; track <= trackCount && !in_.Ended(); ++track) {
            song_.currentTrack = static_cast<int32_t>(track);
            ReadTrack(track);
        }
        return Finish();
    }

private:
    void ReadTrack(uint32_t track) {
        time_ = 0;
        runStarts_.push_back(stored_.size());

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
            const uint32_t delta = in_.Vlq();
            const uint8_t b = in_.Byte();
            if (in_.Ended()) return;
            time_ = static_cast<int32_t>(std::min<int64_t>(int64_t{time_} + delta, kMaxTime));
            if (b == 0xFF) {
                ReadMetaEvent(track);
            } else if (b < 0xF0) {
                ReadChannelEvent(b);
            } else {
                ReadSysExEvent();
            }
        }
    }

    // Events are numbered in file order as they are read; they are linked into the song once
    // every track is read.
    void Store(int status, int data1, int data2, std::string text) {
        stored_.push_back({time_, song_.NewEvent(time_, status, data1, data2, std::move(text), 0)});
    }

    // Links the stored events into the song list in time order. Each track's events are already
    // in time order, so merging the tracks, the earlier track first among equal times, gives each
    // event its place after every event of the same or an earlier time that came before it.
    void LinkStoredEvents() {
        std::vector<StoredEvent> merged(stored_.size());
        runStarts_.push_back(stored_.size());
        while (runStarts_.size() > 2) {
            std::vector<size_t> starts;
            for (size_t r = 0; r + 1 < runStarts_.size(); r += 2) {
                const auto first = stored_.begin() + static_cast<std::ptrdiff_t>(runStarts_[r]);
                const auto middle = stored_.begin() + static_cast<std::ptrdiff_t>(runStarts_[r + 1]);
                const size_t endAt = r + 2 < runStarts_.size() ? runStarts_[r + 2] : runStarts_[r + 1];
                const auto last = stored_.begin() + static_cast<std::ptrdiff_t>(endAt);
                std::merge(first, middle, middle, last, merged.begin() + static_cast<std::ptrdiff_t>(runStarts_[r]),
                           [](const StoredEvent& a, const StoredEvent& b) { return a.time < b.time; });
                starts.push_back(runStarts_[r]);
            }
            starts.push_back(stored_.size());
            stored_.swap(merged);
            runStarts_.swap(starts);
        }
        std::vector<int32_t> order;
        order.reserve(stored_.size());
        for (const StoredEvent& e : stored_) order.push_back(e.index);
        song_.AppendToList(SONG_LIST, order);
        stored_.clear();
    }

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
        text.reserve(3 + 3 * std::min<uint32_t>(length, 1 << 16));
        in_.Take(length, [&](const uint8_t* p, size_t n) {
            for (size_t i = 0; i < n; ++i) AppendHexByte(text, p[i]);
        });
        if (in_.Ended()) return;
        Store(kSysExEvent, 0, 0, std::move(text));
    }

    std::string TakeText(uint32_t length) {
        std::string text;
        text.reserve(std::min<uint32_t>(length, 1 << 16));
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
                text.reserve(3 * std::min<uint32_t>(length, 1 << 16));
                in_.Take(length, [&](const uint8_t* p, size_t n) {
                    for (size_t i = 0; i < n; ++i) AppendHexByte(text, p[i]);
                });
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
        if (song_.hooks.layoutPage) song_.hooks.layoutPage();
        song_.songChanged = false;

        if (in_.Failed()) {
            prompts_.Message(name_ + " could not be read to its end; the song holds what was read before.",
                             Prompts::Icon::Exclamation);
        } else if (in_.Ended()) {
            prompts_.Message(name_ + " is damaged: the file ends before its data does. "
                                     "The song holds what was read before the end.",
                             Prompts::Icon::Exclamation);
        }
        return true;
    }

    Song& song_;
    const std::string& name_;
    ByteReader& in_;
    Prompts& prompts_;

    struct StoredEvent {
        int32_t time;
        int32_t index;
    };

    int32_t time_ = 0;
    std::vector<StoredEvent> stored_;  // every event read, in file order
    std::vector<size_t> runStarts_;    // where each track's events begin in stored_
    int textCount_ = 0;
    int lyricCount_ = 0;
    bool haveFirstTempo_ = false;
};

void StartLoad(Song& song) {
    song.trackNames.fill({});
    song.ClearList(SONG_LIST);
}

// Reads with `in`; a file too large for the memory left gives a message and an empty song.
bool ReadWith(Song& song, const std::string& name, ByteReader& in, Prompts& prompts) {
    try {
        return SongFileReader(song, name, in, prompts).Read();
    } catch (const std::bad_alloc&) {
        song.ClearList(SONG_LIST);
        song.currentTrack = 1;
        prompts.Message(name + " is too large to load with the memory available.", Prompts::Icon::Exclamation);
        return false;
    }
}

}  // namespace

bool ReadSongFile(Song& song, const std::string& path, Prompts& prompts) {
    if (FindFile(path).empty()) return false;
    StartLoad(song);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        prompts.Message(path + " could not be opened: " + std::strerror(errno), Prompts::Icon::Exclamation);
        return false;
    }
    ByteReader in(file.get());
    return ReadWith(song, path, in, prompts);
}

bool ReadSongBytes(Song& song, const std::string& name, const uint8_t* data, size_t size, Prompts& prompts) {
    StartLoad(song);
    ByteReader in(data, size);
    return ReadWith(song, name, in, prompts);
}

}  // namespace corvane
