/*
 * Tests the MIDI writer at three levels: the bytes BuildTrack gives for one track, the whole file
 * from BuildSongFile, and how WriteSongFile and SaveSongFile treat the target path on disk. Append
 * places events on a chosen track in time order. EventBytes cuts off the fixed name and
 * end-of-track frame of track 2, so cases compare only the bytes that come from events. Round-trip
 * tests read bytes back through ReadSongBytes and compare event contents while ignoring record
 * numbering. The fixture gives each process its own temporary folder and a song of 400 lyrics,
 * which makes the file far larger than the 100-byte size limit used in the failed-write test.
 */
#include "core/songstore/midi_file_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/songstore/midi_file_reader.h"
#include "core/songstore/song.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/smf_builder.h"
#include "tests/support/song_view.h"

namespace corvane {
namespace {

using namespace test;  // NOLINT: the byte builders read as a small language here
namespace fs = std::filesystem;

// Inserts one event and returns its record index, so a test can reach that record later (the tempo
// test does). The track goes in through currentTrack, which is set only around the insert and then
// put back to 1.
int32_t Append(Song& song, int32_t time, int status, int data1 = 0, int data2 = 0, std::string text = {},
               int32_t track = 1) {
    song.currentTrack = track;
    // The position comes from the event time, so the list stays time-ordered. Events with equal
    // times keep the order of the calls: the two notes at time 0 in the first EventBytes case come
    // out as 60, then 62.
    const int32_t at = song.FindInsertPosition(time, SONG_LIST);
    const int32_t i = song.InsertEvent(SONG_LIST, at, time, status, data1, data2, std::move(text), 0);
    song.currentTrack = 1;
    return i;
}

// Holds an event's content without its index or partner, so two songs whose records are numbered
// differently still compare equal.
struct Content {
    int32_t time, status, data1, data2, track;
    std::string text;
    bool operator==(const Content&) const = default;
};

std::vector<Content> Contents(const Song& song) {
    std::vector<Content> out;
    for (const auto& e : Events(song)) out.push_back({e.time, e.status, e.data1, e.data2, e.track, e.text});
    return out;
}

// The bytes of track 2 after its name: the part that comes from the song's events.
Bytes EventBytes(Song& song) {
    // Sets trackCount to 2 on the caller's song so that track 2 exists. Only track 1 carries the
    // time signature and tempo, so track 2 is just name, events and end-of-track. An empty name
    // gives the 4-byte prefix checked below.
    song.trackCount = 2;
    const Bytes data = BuildTrack(song, 2, "");
    const Bytes prefix = {0x00, 0xFF, 0x03, 0x00};
    const Bytes suffix = {0x00, 0xFF, 0x2F, 0x00};
    // These checks only report a bad frame. The slice below is taken either way.
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), data.begin()));
    EXPECT_TRUE(std::equal(suffix.begin(), suffix.end(), data.end() - 4));
    return Bytes(data.begin() + 4, data.end() - 4);
}

TEST(MidiFileWriter, TrackOneStartsWithTimeSignatureTempoAndName) {
    Song song;
    // The header fields are ticks per quarter, beats per bar, beat unit and tempo in bpm. The
    // ticks value is what appears as the division in Header(..., 96) further down.
    song.header() = {96, 3, 4, 100};
    song.trackCount = 1;
    EXPECT_EQ(BuildTrack(song, 1, "Melody"),
              (Bytes{0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0} +
               Meta(0, 0x03, "Melody") + EndOfTrack()));

    // Each case changes only the beat unit and tempo, and only the leading time-signature and
    // tempo bytes are compared. The tempo record's length byte follows how many bytes the value
    // needs: 120 bpm takes three, 916 bpm takes two, and 3 bpm takes four.
    struct Case {
        int32_t beatUnit, tempoBpm;
        Bytes signatureAndTempo;
    } const cases[] = {
        {2, 120, {0x00, 0xFF, 0x58, 0x04, 0x04, 0x01, 0x18, 0x08, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},
        {8, 916, {0x00, 0xFF, 0x58, 0x04, 0x04, 0x03, 0x18, 0x08, 0x00, 0xFF, 0x51, 0x02, 0xFF, 0xDE}},
        {16, 3, {0x00, 0xFF, 0x58, 0x04, 0x04, 0x04, 0x18, 0x08, 0x00, 0xFF, 0x51, 0x04, 0x01, 0x31, 0x2D, 0x00}},
    };
    for (const Case& k : cases) {
        song.header() = {96, 4, k.beatUnit, k.tempoBpm};
        const Bytes data = BuildTrack(song, 1, "");
        EXPECT_EQ(Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(k.signatureAndTempo.size())),
                  k.signatureAndTempo)
            << k.beatUnit << " " << k.tempoBpm;
    }
    // With the header still set, track 2 gets only its name and end-of-track.
    EXPECT_EQ(BuildTrack(song, 2, "Bass"), Meta(0, 0x03, "Bass") + EndOfTrack()) << "only track 1 has them";
}

TEST(MidiFileWriter, EventBytes) {
    // Each case fills a fresh song with events on track 2 and lists the exact bytes between the
    // name and end-of-track. System-exclusive texts are parsed as hex pairs into messages. A
    // message begun by F0 is written with its length and needs its F7. Channel messages inside the
    // text are written as they are, and missing data bytes become 0.
    struct Case {
        const char* name;
        std::function<void(Song&)> fill;
        Bytes expected;
    } const cases[] = {
        {"channel events carry their status",
         [](Song& s) {
             Append(s, 0, 0x90, 60, 100, {}, 2);
             Append(s, 0, 0x90, 62, 100, {}, 2);
             // This event is 130 ticks after the previous one, so its delta needs two
             // variable-length bytes: 0x81 0x02 is 1 × 128 + 2.
             Append(s, 130, 0xC3, 5, 0, {}, 2);
             // Channel pressure is written with its single data byte only, and at the same time as
             // the previous event its delta is 0.
             Append(s, 130, 0xD3, 70, 0, {}, 2);
             // The delta is 200 − 130 = 70, which is the 0x46 in front of 0xE0.
             Append(s, 200, 0xE0, 0, 64, {}, 2);
         },
         {0x00, 0x90, 60, 100, 0x00, 0x90, 62, 100, 0x81, 0x02, 0xC3, 5, 0x00, 0xD3, 70, 0x46, 0xE0, 0, 64}},
        {"a lyric after 120 ticks",
         [](Song& s) { Append(s, 120, kLyricEvent, 0, 0, "love ", 2); },
         Bytes{0x78, 0xFF, 0x05, 0x05} + Text("love ")},
        {"a long lyric", [](Song& s) { Append(s, 0, kLyricEvent, 0, 0, std::string(130, 'a'), 2); },
         Bytes{0x00, 0xFF, 0x05, 0x81, 0x02} + Bytes(130, 'a')},
        {"text events are not lyrics here and are left out",
         [](Song& s) {
             Append(s, 10, kTextEvent, 0, 0, "x", 2);
             // The delta 0x14 = 20 is counted from time 0, not from the dropped text event at 10.
             Append(s, 20, 0x90, 60, 1, {}, 2);
         },
         {0x14, 0x90, 60, 1}},
        {"tempo changes",
         [](Song& s) {
             Append(s, 0, kTempoEvent, 150, 0, {}, 2);
             // The tempo is given in bpm in data1, and the length of the written value follows its
             // size: three bytes for 150, two for 10000.
             Append(s, 10, kTempoEvent, 10000, 0, {}, 2);
         },
         {0x00, 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80, 0x0A, 0xFF, 0x51, 0x02, 0x17, 0x70}},
        {"sequencer-specific data, with or without the last space",
         [](Song& s) {
             // Hex pairs become the data bytes whether or not a space follows the last one. The
             // empty text below still writes a zero-length record.
             Append(s, 0, kSequencerEvent, 0, 0, "43 7B 01 00 ", 2);
             Append(s, 0, kSequencerEvent, 0, 0, "43 7B 01", 2);
             Append(s, 0, kSequencerEvent, 0, 0, "", 2);
         },
         {0x00, 0xFF, 0x7F, 0x04, 0x43, 0x7B, 0x01, 0x00, 0x00, 0xFF, 0x7F, 0x03, 0x43, 0x7B, 0x01, 0x00, 0xFF, 0x7F,
          0x00}},
        {"a system-exclusive message",
         [](Song& s) { Append(s, 10, kSysExEvent, 0, 0, "F0 7E 7F 09 01 F7", 2); },
         {0x0A, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
        {"channel messages in a system-exclusive text",
         [](Song& s) { Append(s, 0, kSysExEvent, 0, 0, "B0 00 00 C0 05", 2); },
         {0x00, 0xB0, 0x00, 0x00, 0x00, 0xC0, 0x05}},
        {"mixed messages, missing data written as 0, extra data ignored",
         [](Song& s) { Append(s, 5, kSysExEvent, 0, 0, "90 3C F0 41 F7 B0 07 64 65 ", 2); },
         {0x05, 0x90, 0x3C, 0x00, 0x00, 0xF0, 0x02, 0x41, 0xF7, 0x00, 0xB0, 0x07, 0x64}},
        // Nothing complete to write: the event is left out and takes no part in delta times.
        {"a system-exclusive text without its F7",
         [](Song& s) {
             Append(s, 5, kSysExEvent, 0, 0, "F0 43 10 ", 2);
             // The unfinished system-exclusive text at 5 is dropped, so the note's delta is 9,
             // counted from 0.
             Append(s, 9, 0x90, 60, 1, {}, 2);
         },
         {0x09, 0x90, 60, 1}},
        {"system bytes outside a message start nothing",
         [](Song& s) { Append(s, 0, kSysExEvent, 0, 0, "F0 43 F7 F7 F8 01 C1 02 ", 2); },
         {0x00, 0xF0, 0x02, 0x43, 0xF7, 0x00, 0xC1, 0x02}},
        {"unknown codes are left out",
         [](Song& s) {
             Append(s, 3, 0, 1, 2, {}, 2);
             Append(s, 4, 42, 1, 2, {}, 2);
             // Statuses 0 and 42 are skipped, so this event's delta 6 is counted from 0.
             Append(s, 6, 0xB0, 7, 100, {}, 2);
         },
         {0x06, 0xB0, 0x07, 0x64}},
    };
    // A new song for each case keeps events from earlier cases out. The case name is printed on
    // failure.
    for (const Case& k : cases) {
        Song song;
        k.fill(song);
        EXPECT_EQ(EventBytes(song), k.expected) << k.name;
    }
}

TEST(MidiFileWriter, TempoZeroBecomes120InTheSong) {
    Song song;
    // A tempo of 0 is written as 120 bpm, and the record in the song is changed to 120 as well.
    const int32_t tempo = Append(song, 0, kTempoEvent, 0, 0, {}, 2);
    EXPECT_EQ(EventBytes(song), (Bytes{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}));
    EXPECT_EQ(song[tempo].data1, 120);

    // Inside an open undo step, writing saves that tempo and none of the records it only read.
    song[tempo].data1 = 0;
    // Fifty notes that the writer only reads make the check below meaningful: if reads were
    // recorded, the count would be far above 1.
    for (int n = 0; n < 50; ++n) Append(song, n, 0x90, 60, 1, {}, 1);
    song.trackCount = 2;
    // The undo step stays open until the end of the test, so the tempo change made while building
    // the file is recorded in it.
    EditStep step(song, "save");
    BuildSongFile(song);
    EXPECT_EQ(song.undoHistory().SavedRecords(), 1u);
}

TEST(MidiFileWriter, EventsGoToTheirTrack) {
    Song song;
    Append(song, 0, 0x90, 60, 1, {}, 1);
    Append(song, 0, 0x91, 61, 1, {}, 2);
    Append(song, 0, 0x92, 62, 1, {}, 3);
    song.trackCount = 3;
    song.fileFormat = 1;
    song.header() = {96, 4, 4, 120};
    // BuildSongFile takes track names from trackNames. Tracks 1 and 3 have none, so they are built
    // here with an empty name to match.
    song.trackNames[2] = "Two";
    const Bytes file = BuildSongFile(song);
    const Bytes track1 = BuildTrack(song, 1, "");
    const Bytes track2 = BuildTrack(song, 2, "Two");
    const Bytes track3 = BuildTrack(song, 3, "");
    // In format 1 the file is the header followed by one MTrk chunk per track, in track order.
    EXPECT_EQ(file, Header(1, 3, 96) + Chunk("MTrk", track1) + Chunk("MTrk", track2) + Chunk("MTrk", track3));
    const Bytes expectedTrack2 = Meta(0, 0x03, "Two") + Bytes{0x00, 0x91, 61, 1} + EndOfTrack();
    EXPECT_EQ(track2, expectedTrack2);

    // With one track in format 0, the events of tracks 1 to 3 all go into track 1, still in time
    // order.
    song.trackCount = 1;
    song.fileFormat = 0;
    const Bytes one = BuildTrack(song, 1, "");
    // The last 16 bytes are the three 4-byte notes and the 4-byte end-of-track.
    EXPECT_EQ(Bytes(one.end() - 16, one.end()),
              (Bytes{0x00, 0x90, 60, 1, 0x00, 0x91, 61, 1, 0x00, 0x92, 62, 1} + EndOfTrack()))
        << "one track holds every event";
    EXPECT_EQ(BuildSongFile(song), Header(0, 1, 96) + Chunk("MTrk", one));

    Song empty;
    empty.header() = {96, 4, 4, 120};
    // With no tracks and no events the file is only the header, with a track count of 0.
    EXPECT_EQ(BuildSongFile(empty), Header(0, 0, 96)) << "a song that never had a track or an event";
}

// An event whose track the song does not have (pasted from a song with more tracks, or made
// before any track was read) is saved all the same, and reads back.
TEST(MidiFileWriter, NoEventIsLeftOutForItsTrack) {
    // writtenTracks is the track count expected in the file header for each set of event tracks.
    struct Case {
        const char* name;
        int32_t trackCount;
        std::vector<int32_t> eventTracks;
        int writtenTracks;
    } const cases[] = {
        {"a track past the count adds tracks up to it", 2, {1, 2, 4}, 4},
        {"a track below 1 goes into the first", 2, {0, 2, -7}, 2},
        {"a song with events but no track gets one", 0, {1, 3}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Song song;
        song.header() = {96, 4, 4, 120};
        song.trackCount = k.trackCount;
        // Format 1 is used for two or more tracks, format 0 otherwise.
        song.fileFormat = k.trackCount >= 2 ? 1 : 0;
        for (size_t n = 1; n <= k.eventTracks.size(); ++n) {
            const auto at = static_cast<int32_t>(n);
            // Event n sits at time 10n with pitch 60 + n, so the read-back pitches must be 61, 62
            // and so on, in order.
            Append(song, 10 * at, 0x90, 60 + at, 100, {}, k.eventTracks[n - 1]);
        }
        const Bytes file = BuildSongFile(song);
        // Byte 11 is the low byte of the header's track count, after the 4-byte "MThd", the 4-byte
        // length and the 2-byte format.
        EXPECT_EQ(file[11], k.writtenTracks);
        Song read;
        ScriptedPrompts prompts;
        ASSERT_TRUE(ReadSongBytes(read, "t.mid", file.data(), file.size(), prompts));
        std::vector<int32_t> notes;
        for (const auto& e : Events(read)) {
            // Only note-ons with a nonzero velocity are kept, so any events the reader adds to
            // close notes do not change the list.
            if (e.status == 0x90 && e.data2 > 0) notes.push_back(e.data1);
        }
        std::vector<int32_t> expected;
        for (size_t n = 1; n <= k.eventTracks.size(); ++n) expected.push_back(60 + static_cast<int32_t>(n));
        EXPECT_EQ(notes, expected);
    }
}

TEST(MidiFileWriter, ReadWriteReadKeepsTheSong) {
    // The piano track uses running status (data bytes with no status byte), ends one note with
    // velocity 0 and leaves the last note without an end.
    const Bytes original = Smf(1, 192,
                               {Track({Meta(0, 0x03, "Words"), Meta(0, 0x58, Bytes{3, 2, 24, 8}),
                                       Meta(0, 0x51, Be(600000, 3)), Meta(0, 0x05, "\\Twin"), Meta(48, 0x05, "kle "),
                                       Meta(48, 0x51, Be(500000, 3)), Meta(0, 0x7F, Bytes{0x43, 0x7B, 0x01, 0x00, 0x01, 0x7F, 0x7F}),
                                       EndOfTrack()}),
                                Track({Meta(0, 0x03, "Piano"), Ev(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}),
                                       Ev(0, {0xC0, 0x05}), Ev(0, {0x90, 0x3C, 0x64}), Ev(48, {0x3C, 0x00}),
                                       Ev(0, {0x3E, 0x64}), Ev(0, {0xE0, 0x00, 0x40}), EndOfTrack()})});
    Song first;
    ScriptedPrompts prompts;
    ASSERT_TRUE(ReadSongBytes(first, "a.kar", original.data(), original.size(), prompts));
    const Bytes written = BuildSongFile(first);
    Song second;
    ASSERT_TRUE(ReadSongBytes(second, "b.kar", written.data(), written.size(), prompts));
    // Neither read may report anything. The same prompts object is used for both.
    EXPECT_TRUE(prompts.messages.empty());

    // The closing event of the hanging note was made on track 1 and is read back from there,
    // so the records are numbered differently; what they hold is the same.
    EXPECT_EQ(Contents(second), Contents(first));
    // Every note-on read back from the written file has a partner, including the note that had
    // none in the original.
    for (const auto& e : Events(second)) {
        if (second.IsNoteOn(e.index)) {
            EXPECT_NE(e.partner, 0);
        }
    }
    // These come from the original's time-signature and tempo records: 600000 microseconds per
    // quarter is 60,000,000 / 600,000 = 100 bpm.
    EXPECT_EQ(second.header().beatsPerBar, 3);
    EXPECT_EQ(second.header().tempoBpm, 100);
    EXPECT_EQ(second.trackNames[1], "Words");
    EXPECT_EQ(second.trackNames[2], "Piano");
    // A song read from written bytes must write the same bytes again.
    EXPECT_EQ(BuildSongFile(second), written) << "a second save gives the same bytes";
}

class WriteSongFileTest : public ::testing::Test {
protected:
    // The folder name carries the process id, and anything left from an earlier run is removed
    // first, because the tests compare the exact folder listing.
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("corvane-writer-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        song_.trackCount = 1;
        // 400 lyrics of 9 characters on track 1 make a file well over 100 bytes.
        for (int i = 0; i < 400; ++i) Append(song_, i * 10, kLyricEvent, 0, 0, "syllable ");
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A file that cannot be opened reads as an empty string.
    static std::string Contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Directory order is not fixed, so a test expecting more than one name sorts the list first.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder_;
    Song song_;
    ScriptedPrompts prompts_;
};

TEST_F(WriteSongFileTest, WritesANewFile) {
    song_.MidiFile = (folder_ / "new.kar").string();
    ASSERT_TRUE(WriteSongFile(song_, prompts_));
    EXPECT_TRUE(prompts_.questions.empty());
    EXPECT_TRUE(prompts_.messages.empty());
    const Bytes expected = BuildSongFile(song_);
    EXPECT_EQ(Contents(song_.MidiFile), std::string(expected.begin(), expected.end()));
    // Only the target is left, so no temporary file remains after a successful write.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"new.kar"});
}

TEST_F(WriteSongFileTest, AsksBeforeReplacingAFile) {
    song_.MidiFile = (folder_ / "old.kar").string();
    std::ofstream(song_.MidiFile) << "old song";
    // Unusual permissions are set so the test can check they are carried over to the replacing
    // file.
    fs::permissions(song_.MidiFile, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // Answers are consumed in order; false cancels the replacement.
    prompts_.answers = {false};
    EXPECT_FALSE(WriteSongFile(song_, prompts_));
    EXPECT_EQ(prompts_.questions, std::vector<std::string>{"File " + song_.MidiFile + " already exists, overwrite?"});
    EXPECT_EQ(Contents(song_.MidiFile), "old song") << "Cancel writes nothing";

    prompts_.answers = {true};
    EXPECT_TRUE(WriteSongFile(song_, prompts_));
    EXPECT_EQ(Contents(song_.MidiFile).substr(0, 4), "MThd");
    const fs::perms expected = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    EXPECT_EQ(fs::status(song_.MidiFile).permissions() & fs::perms::all, expected)
        << "the new file keeps the old one's permissions";
    // Replacing the file leaves no temporary file beside it.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"old.kar"});
}

TEST_F(WriteSongFileTest, AFailedWriteLeavesTheOldFileWhole) {
    song_.MidiFile = (folder_ / "old.kar").string();
    std::ofstream(song_.MidiFile) << "old song";

    // Let the system refuse every byte past the first 100 of any file.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteSongFile(song_, prompts_);
    // The limit and handler are restored before the checks, so reading the file and later tests
    // run without them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(Contents(song_.MidiFile), "old song");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"old.kar"}) << "the temporary file is removed";
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_EQ(prompts_.messages[0], "Could not write " + song_.MidiFile + ": File too large  Linenumber: 4");
}

TEST_F(WriteSongFileTest, AFolderThatDoesNotExistIsReported) {
    // The folder is missing, so the message names the folder in which a file could not be created,
    // not the target file.
    song_.MidiFile = (folder_ / "missing" / "song.kar").string();
    EXPECT_FALSE(WriteSongFile(song_, prompts_));
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_EQ(prompts_.messages[0],
              "Could not create a file in " + (folder_ / "missing").string() + ": No such file or directory  Linenumber: 2");
}

// The save below the questions asks nothing and says what went wrong: a refusal (a read-only
// file) apart from a failure of the system (a folder that is not there).
TEST_F(WriteSongFileTest, SavingAsksNothingAndTellsRefusalsFromFailures) {
    song_.MidiFile = (folder_ / "song.kar").string();
    std::ofstream(song_.MidiFile) << "old song";
    // SaveSongFile returns a SaveProblem that tests false when nothing went wrong.
    EXPECT_FALSE(SaveSongFile(song_)) << "an existing file is replaced without a question";
    EXPECT_TRUE(prompts_.questions.empty());
    EXPECT_EQ(Contents(song_.MidiFile).substr(0, 4), "MThd");
    fs::permissions(song_.MidiFile, fs::perms::owner_read);
    // A read-only target is a refusal: it has a message, but critical is false.
    const SaveProblem refused = SaveSongFile(song_);
    EXPECT_EQ(refused.message, song_.MidiFile + " is read-only");
    EXPECT_FALSE(refused.critical);
    song_.MidiFile = (folder_ / "missing" / "song.kar").string();
    // A missing folder is a system failure: critical is true, and the message carries the system's
    // error text.
    const SaveProblem failed = SaveSongFile(song_);
    EXPECT_TRUE(failed.critical);
    EXPECT_NE(failed.message.find("No such file or directory"), std::string::npos);
}

TEST_F(WriteSongFileTest, SavingThroughALinkReplacesTheLinkedFile) {
    const fs::path real = folder_ / "real.kar";
    std::ofstream(real) << "old song";
    fs::create_symlink(real, folder_ / "link.kar");
    song_.MidiFile = (folder_ / "link.kar").string();
    ASSERT_TRUE(WriteSongFile(song_, prompts_));
    // The link itself stays a link, while the file it points to gets the new bytes.
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.kar"));
    EXPECT_EQ(Contents(real).substr(0, 4), "MThd");
}

TEST_F(WriteSongFileTest, TargetsThatAreNotPlainWritableFilesAreLeftAlone) {
    const std::string f = folder_.string();
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> make;
        std::string message;
    } const cases[] = {
        {"readonly.kar",
         [](const fs::path& p) {
             std::ofstream(p) << "old song";
             fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         f + "/readonly.kar is read-only"},
        {"fifo.kar", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); },
         f + "/fifo.kar is not a regular file; it is left as it is."},
        {"folder.kar", [](const fs::path& p) { fs::create_directories(p / "inside"); },
         f + "/folder.kar is a folder; it is left as it is."},
        {"dangling.kar", [&](const fs::path& p) { fs::create_symlink(folder_ / "gone.kar", p); },
         f + "/dangling.kar is a link to a file that does not exist; it is left as it is."},
    };
    for (const Case& k : cases) {
        const fs::path target = folder_ / k.name;
        k.make(target);
        // symlink_status looks at the link itself, so a dangling link is compared as a link and
        // not as its missing target.
        const fs::file_type typeBefore = fs::symlink_status(target).type();
        // Only regular files are read. Opening the fifo for reading could block.
        const std::string bytesBefore = fs::is_regular_file(target) ? Contents(target.string()) : "";
        // Messages are cleared for each case so each one is checked against a single message.
        prompts_.messages.clear();
        song_.MidiFile = target.string();
        EXPECT_FALSE(WriteSongFile(song_, prompts_)) << k.name;
        EXPECT_EQ(prompts_.messages, std::vector<std::string>{k.message}) << k.name;
        EXPECT_EQ(fs::symlink_status(target).type(), typeBefore) << k.name;
        if (fs::is_regular_file(target)) {
            EXPECT_EQ(Contents(target.string()), bytesBefore) << k.name;
        }
    }
    std::vector<std::string> names = FolderNames();
    std::sort(names.begin(), names.end());
    // All four targets are still there, and nothing else is in the folder.
    EXPECT_EQ(names, (std::vector<std::string>{"dangling.kar", "fifo.kar", "folder.kar", "readonly.kar"}))
        << "no temporary file is left";
}

TEST_F(WriteSongFileTest, ReplacingAFileKeepsItsGroup) {
    song_.MidiFile = (folder_ / "old.kar").string();
    std::ofstream(song_.MidiFile) << "old song";
    // A group this process may give: its own supplementary ones, or any when it is the administrator.
    const gid_t group = ::getuid() == 0 ? 12345 : ::getgid();
    ASSERT_EQ(::chown(song_.MidiFile.c_str(), static_cast<uid_t>(-1), group), 0);
    ASSERT_TRUE(WriteSongFile(song_, prompts_));
    struct stat st {};
    ASSERT_EQ(::stat(song_.MidiFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(Contents(song_.MidiFile).substr(0, 4), "MThd");
}

}  // namespace
}  // namespace corvane
