#include "core/songstore/midi_file_writer.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/common/file_helpers.h"
#include "core/common/prompts.h"
#include "core/common/safe_file.h"
#include "core/songstore/hex_text.h"
#include "core/songstore/song.h"

namespace corvane {

namespace {

uint8_t ByteOf(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

void AppendVlq(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1) out.push_back(groups[--n] | 0x80);
    out.push_back(groups[0]);
}

// A number in as few big-endian bytes as it needs, preceded by that count.
void AppendCountedNumber(std::vector<uint8_t>& out, uint32_t value) {
    int n = 1;
    while (n < 4 && (value >> (8 * n)) != 0) ++n;
    out.push_back(static_cast<uint8_t>(n));
    for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t MicrosecondsPerQuarter(int32_t bpm) {
    // Rounds halves to even, as the default floating-point rounding mode does.
    return static_cast<uint32_t>(std::nearbyint(60000000.0 / bpm));
}

// Turns the bytes of a system-exclusive hex text into the messages written for it: complete
// F0 .. F7 messages and channel messages, each as delta 00 and its bytes. Returns false when
// the text holds no complete message, so the event is left out.
bool AppendSysExMessages(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    bool any = false;
    auto startMessage = [&] {
        if (any) out.push_back(0x00);
        any = true;
    };

    int pendingStatus = -1;  // the channel message being collected, -1 for none
    int pendingData[2] = {0, 0};
    int pendingCount = 0;
    auto completePending = [&] {
        if (pendingStatus < 0) return;
        startMessage();
        out.push_back(static_cast<uint8_t>(pendingStatus));
        out.push_back(static_cast<uint8_t>(pendingData[0]));
        if (pendingStatus < 0xC0 || pendingStatus > 0xDF) out.push_back(static_cast<uint8_t>(pendingData[1]));
        pendingStatus = -1;
    };

    size_t i = 0;
    while (i < bytes.size()) {
        const uint8_t b = bytes[i];
        if (b == 0xF0) {
            completePending();
            size_t end = i + 1;
            while (end < bytes.size() && bytes[end] != 0xF7) ++end;
            if (end == bytes.size()) break;  // a message without its closing F7 is not written
            startMessage();
            out.push_back(0xF0);
            AppendVlq(out, static_cast<uint32_t>(end - i));
            out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                       bytes.begin() + static_cast<std::ptrdiff_t>(end) + 1);
            i = end + 1;
            continue;
        }
        if (b > 0x7F) {
            completePending();
            // Only channel status bytes start a message: a system byte written as a status
            // would be read back as a meta or escape event and break the rest of the track.
            if (b < 0xF0) {
                pendingStatus = b;
                pendingData[0] = pendingData[1] = 0;
                pendingCount = 0;
            }
        } else if (pendingStatus >= 0 && pendingCount < 2) {
            pendingData[pendingCount++] = b;
        }
        ++i;
    }
    completePending();
    return any;
}

// Builds the bytes of one track chunk's data, event by event.
class TrackEncoder {
public:
    TrackEncoder(const Song& song, int32_t track, const std::string& name) {
        out_.reserve(64);
        if (track == 1) {
            const SongHeader& h = song.header();
            const uint8_t unitPower = h.beatUnit == 2 ? 1 : h.beatUnit == 4 ? 2 : h.beatUnit == 8 ? 3 : 4;
            out_.insert(out_.end(), {0x00, 0xFF, 0x58, 0x04, ByteOf(h.beatsPerBar), unitPower, 0x18, 0x08});
            out_.insert(out_.end(), {0x00, 0xFF, 0x51});
            AppendCountedNumber(out_, MicrosecondsPerQuarter(h.tempoBpm > 0 ? h.tempoBpm : 120));
        }
        out_.insert(out_.end(), {0x00, 0xFF, 0x03});
        AppendVlq(out_, static_cast<uint32_t>(name.size()));
        out_.insert(out_.end(), name.begin(), name.end());
    }

    void Add(const MidiEvent& e, int16_t lyricEventType) {
        const size_t before = out_.size();
        const int64_t delta = int64_t{e.time} - previousTime_;
        AppendVlq(out_, static_cast<uint32_t>(delta < 0 ? 0 : delta));
        const size_t afterDelta = out_.size();

        if (e.status >= 128 && e.status <= 239) {
            lastStatus_ = e.status;
            lastData1_ = e.data1;
            out_.push_back(ByteOf(e.status));
            out_.push_back(ByteOf(e.data1));
            if (e.status < 192 || e.status > 223) out_.push_back(ByteOf(e.data2));
        } else if (e.status == kTempoEvent) {
            out_.insert(out_.end(), {0xFF, 0x51});
            AppendCountedNumber(out_, MicrosecondsPerQuarter(e.data1 > 0 ? e.data1 : 120));
        } else if (e.status == lyricEventType) {
            out_.push_back(0xFF);
            out_.push_back(static_cast<uint8_t>(lyricEventType));
            AppendVlq(out_, static_cast<uint32_t>(e.text.size()));
            out_.insert(out_.end(), e.text.begin(), e.text.end());
        } else if (e.status == kSysExEvent) {
            if (!AppendSysExMessages(out_, HexTextBytes(e.text))) {
                out_.resize(before);
                return;
            }
        } else if (e.status == kSequencerEvent) {
            const std::vector<uint8_t> data = HexTextBytes(e.text);
            out_.insert(out_.end(), {0xFF, 0x7F});
            AppendVlq(out_, static_cast<uint32_t>(data.size()));
            out_.insert(out_.end(), data.begin(), data.end());
        } else {
            out_.resize(before);
            return;
        }
        lastPieceLength_ = out_.size() - afterDelta;
        previousTime_ = e.time;
    }

    std::vector<uint8_t> Finish() {
        out_.insert(out_.end(), {0x00, 0xFF, 0x2F, 0x00});
        return std::move(out_);
    }

    // Where building stopped, for the message when it fails.
    std::string Details() const {
        return "  Linenumber: 0;  Length: " + std::to_string(lastPieceLength_) + ";  Status: " +
               std::to_string(lastStatus_) + ";  DataByte1: " + std::to_string(lastData1_);
    }

private:
    std::vector<uint8_t> out_;
    int32_t previousTime_ = 0;
    size_t lastPieceLength_ = 0;
    int lastStatus_ = 0;
    int lastData1_ = 0;
};

// The record to write. A tempo of 0 per minute becomes 120 in the song too; every other record
// is only read, so that writing inside an open undo step saves nothing for it.
const MidiEvent& EventToWrite(Song& song, int32_t i) {
    const MidiEvent& e = std::as_const(song)[i];
    if (e.status == kTempoEvent && e.data1 <= 0) song[i].data1 = 120;
    return e;
}

std::string TrackName(const Song& song, int32_t track) {
    return track >= 1 && track <= kTrackNameSlots ? song.trackNames[track] : std::string();
}

void AppendNumber(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Writes all of `data` to `fd`; false with errno set when the system refuses.
std::string Failure(const std::string& what, int error, int step) {
    return what + ": " + std::strerror(error) + "  Linenumber: " + std::to_string(step);
}

}  // namespace

std::vector<uint8_t> BuildTrack(Song& song, int32_t track, const std::string& trackName) {
    TrackEncoder encoder(song, track, trackName);
    const bool everyEvent = song.trackCount < 2;
    const Song& reading = song;
    for (int32_t i = reading[SONG_LIST].next; i != 0; i = reading[i].next) {
        const MidiEvent& e = EventToWrite(song, i);
        if (everyEvent || e.track == track) encoder.Add(e, song.lyricEventType);
    }
    return encoder.Finish();
}

namespace {

// The largest track count the header's two bytes hold.
constexpr int32_t kMaxTracks = 65535;

// The tracks a file of the song needs: the count it was read with, grown to the highest track
// an event of the song names (an event never goes unwritten), and one for a song that has
// events but never had a track.
int32_t TracksToWrite(const Song& song) {
    int32_t count = std::max(song.trackCount, 0);
    if (count < 2) return song[SONG_LIST].next != 0 ? std::max(count, 1) : count;
    for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) count = std::max(count, song[i].track);
    return std::min(count, kMaxTracks);
}

}  // namespace

std::vector<uint8_t> BuildSongFile(Song& song) {
    const int32_t trackCount = TracksToWrite(song);
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    AppendNumber(file, static_cast<uint32_t>(song.fileFormat), 2);
    AppendNumber(file, static_cast<uint32_t>(trackCount), 2);
    AppendNumber(file, static_cast<uint32_t>(song.header().division), 2);
    if (trackCount == 0) return file;

    // All tracks are built in one walk over the song, each event going to its own track.
    std::vector<TrackEncoder> encoders;
    encoders.reserve(static_cast<size_t>(trackCount));
    for (int32_t t = 1; t <= trackCount; ++t) encoders.emplace_back(song, t, TrackName(song, t));
    TrackEncoder* current = &encoders[0];
    try {
        const Song& reading = song;
        for (int32_t i = reading[SONG_LIST].next; i != 0; i = reading[i].next) {
            const MidiEvent& e = EventToWrite(song, i);
            if (trackCount >= 2) {
                // A track number below 1 is written into the first track, one past the
                // largest a file can hold into the last.
                current = &encoders[static_cast<size_t>(std::clamp(e.track, 1, trackCount) - 1)];
            }
            current->Add(e, song.lyricEventType);
        }
        for (TrackEncoder& encoder : encoders) {
            current = &encoder;
            const std::vector<uint8_t> data = encoder.Finish();
            file.insert(file.end(), {'M', 'T', 'r', 'k'});
            AppendNumber(file, static_cast<uint32_t>(data.size()), 4);
            file.insert(file.end(), data.begin(), data.end());
        }
    } catch (const std::bad_alloc& e) {
        throw std::runtime_error(std::string("Out of memory") + current->Details());
    }
    return file;
}

SaveProblem SaveSongFile(Song& song) {
    std::vector<uint8_t> data;
    try {
        data = BuildSongFile(song);
    } catch (const std::exception& e) {
        return {e.what(), true};
    }

    // The old file stays whole until the new one is complete.
    SafeFileWriter file;
    if (file.Begin(song.MidiFile) && file.Write(data.data(), data.size()) && file.Commit()) return {};
    if (file.FailedStage() == SafeFileWriter::Stage::Refused) return {file.ErrorText(), false};
    const int step = file.FailedStage() == SafeFileWriter::Stage::Create  ? 2
                     : file.FailedStage() == SafeFileWriter::Stage::Write ? 4
                                                                          : 5;
    return {Failure(file.FailedAction(), file.Error(), step), true};
}

bool WriteSongFile(Song& song, Prompts& prompts) {
    if (!FindFile(song.MidiFile).empty() && !prompts.OkCancel("File " + song.MidiFile + " already exists, overwrite?")) {
        return false;
    }
    const SaveProblem problem = SaveSongFile(song);
    if (problem) prompts.Message(problem.message, problem.critical ? Prompts::Icon::Critical : Prompts::Icon::Exclamation);
    return !problem;
}

}  // namespace corvane
