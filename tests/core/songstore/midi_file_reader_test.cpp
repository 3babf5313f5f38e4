/*
 * Checks the standard MIDI file reader. ReadSongBytes and ReadSongFile parse a header and its
 * tracks into a Song, whose events are records in linked lists headed by SONG_LIST for the song
 * and FREE_LIST for unused records. The Events helper flattens those records into EventView rows
 * for comparison. Test files are built with the Smf, Track, Ev and Meta byte builders, and
 * ScriptedPrompts collects the messages a read would show. The cases cover merging tracks by time,
 * tempo and signature metas, lyrics and line marks, running status, damaged, refused and missing
 * files, reading from disk with progress and cancelling, and text encoding detection.
 */
#include "core/songstore/midi_file_reader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/common/text_encoding.h"
#include "core/songstore/midi_file_writer.h"
#include "core/songstore/song.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/smf_builder.h"
#include "tests/support/song_view.h"

namespace corvane {
namespace {

using namespace test;  // NOLINT: the byte builders read as a small language here

// The outcome of one read: the reader's return value, the song's events afterwards, and the
// messages sent to the prompts.
struct Loaded {
    bool ok;
    std::vector<EventView> events;
    std::vector<std::string> messages;
};

// Each call gets its own ScriptedPrompts, so the messages belong to this read alone. The default
// name "song.mid" is the name that damaged-file messages start with.
Loaded Load(Song& song, const Bytes& file, const std::string& name = "song.mid") {
    ScriptedPrompts prompts;
    const bool ok = ReadSongBytes(song, name, file.data(), file.size(), prompts);
    return {ok, Events(song), prompts.messages};
}

Loaded Load(const Bytes& file) {
    Song song;
    return Load(song, file);
}

std::vector<std::string> Texts(const std::vector<EventView>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.text);
    return out;
}

// Tracks are read one after another, so records are numbered in reading order: the second tempo of
// track 1 gets 100, then track 2's events get 101 to 103. The song list itself is ordered by time.
TEST(MidiFileReader, MergesTracksInTimeOrderStampingTrackNumbers) {
    Song song;
    const Bytes file = Smf(1, 96,
                           {Track({Meta(0, 0x03, "Tempo map"), Meta(0, 0x51, Be(500000, 3)),
                                   Meta(96, 0x51, Be(400000, 3)), EndOfTrack()}),
                            Track({Meta(0, 0x03, "Melody"), Ev(0, {0xC0, 0x05}), Ev(0, {0x90, 0x3C, 0x64}),
                                   Ev(96, {0x3C, 0x00}), EndOfTrack()})});
    // The first tempo, 500000 µs a beat, goes only to the header as 120 bpm. The tempo at 96
    // (400000 µs) becomes an event carrying 150, and the track names go to trackNames by track
    // number.
    const Loaded r = Load(song, file);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(song.header().division, 96);
    EXPECT_EQ(song.header().tempoBpm, 120);
    EXPECT_EQ(song.fileFormat, 1);
    EXPECT_EQ(song.trackCount, 2);
    EXPECT_EQ(song.trackNames[1], "Tempo map");
    EXPECT_EQ(song.trackNames[2], "Melody");
    EXPECT_EQ(song.currentTrack, 1);
    const std::vector<EventView> expected = {
        {101, 0, 0xC0, 5, 0, 2, 0, ""},           // program change: one data byte
        {102, 0, 0x90, 0x3C, 0x64, 2, 103, ""},
        {100, 96, kTempoEvent, 150, 0, 1, 0, ""},  // the second tempo, before track 2's events at 96
        {103, 96, 0x90, 0x3C, 0x00, 2, 102, ""},   // running status; velocity 0 ends the note
    };
    EXPECT_EQ(r.events, expected);
}

// Many tracks with shared times, loaded into a fresh song and again over it (its records then
// come back from the free list out of order): the song holds every event ordered by time, the
// earlier track first among equal times, each track's own order kept.
TEST(MidiFileReader, ManyTracksMergeStablyByTime) {
    constexpr int kTracks = 9;
    struct Expected {
        int32_t time;
        int track;
        int sequence;
    };
    std::vector<Expected> expected;
    // A fixed seed makes the file the same on every run. Each event is a controller change whose
    // data1 is its track and whose data2 is its place in that track.
    Bytes file = Header(1, kTracks, 96);
    uint32_t seed = 7;
    for (int t = 1; t <= kTracks; ++t) {
        Bytes events;
        int32_t time = 0;
        for (int n = 0; n < 40 + 7 * t; ++n) {
            seed = seed * 1103515245 + 12345;
            const uint32_t delta = (seed >> 16) % 3;  // many equal times across tracks
            time += static_cast<int32_t>(delta);
            events = events + Ev(delta, {0xB0, static_cast<uint8_t>(t), static_cast<uint8_t>(n)});
            expected.push_back({time, t, n});
        }
        file = file + Track({events, EndOfTrack()});
    }
    // The events were pushed track by track, so a stable sort by time alone gives the order the
    // reader must produce: earlier tracks first among equal times.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Expected& a, const Expected& b) { return a.time < b.time; });

    Song song;
    // The second load reads over a song whose records went back to the free list, so the order
    // must not come from the record numbers.
    for (const char* load : {"fresh", "again"}) {
        const Loaded r = Load(song, file);
        ASSERT_EQ(r.events.size(), expected.size()) << load;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(r.events[i].time, expected[i].time) << load << " " << i;
            EXPECT_EQ(r.events[i].track, expected[i].track) << load << " " << i;
            EXPECT_EQ(r.events[i].data2, expected[i].sequence) << load << " " << i;
        }
        // Every record is in the song or free, once: walking both lists backwards meets the heads.
        for (const int32_t head : {SONG_LIST, FREE_LIST}) {
            // For every record reached going forward, its prev must lead back to it; a broken link
            // in either list fails here.
            for (int32_t i = song[head].next; i != 0; i = song[i].next) ASSERT_EQ(song[song[i].prev].next, i);
        }
    }
}

TEST(MidiFileReader, TimeSignatureAndTempoGoToTheHeader) {
    struct Case {
        Bytes events;
        int32_t beatsPerBar, beatUnit, tempoBpm;
        std::vector<int> tempoEvents;
    } const cases[] = {
        {Meta(0, 0x58, Bytes{6, 3, 24, 8}), 6, 8, 120, {}},
        {Meta(0, 0x58, Bytes{3, 2}) + Meta(10, 0x58, Bytes{2, 1, 24, 8}), 2, 2, 120, {}},  // the last one wins
        {Meta(0, 0x58, Bytes{5}), 4, 4, 120, {}},             // too short to hold a signature: ignored
        {Meta(0, 0x58, Bytes{4, 200}), 4, 4, 120, {}},        // a denominator beyond any note value: ignored
        {Meta(0, 0x51, Be(600000, 3)), 4, 4, 100, {}},
        {Meta(0, 0x51, Be(6000001, 3)) + Meta(0, 0x51, Be(500000, 3)), 4, 4, 10, {120}},  // tempo 10: kept
        {Meta(0, 0x51, Be(7000000, 3)) + Meta(0, 0x51, Be(500000, 3)), 4, 4, 120, {120}},  // 9 counts as first
        {Meta(0, 0x51, Bytes{}) + Meta(0, 0x51, Be(400000, 3)), 4, 4, 120, {150}},         // 0: counts as first
        {Meta(0, 0x51, Be(0, 3)) + Meta(0, 0x51, Be(250000, 3)), 4, 4, 120, {240}},
        {Meta(0, 0x51, Be(500000, 3)) + Meta(0, 0x51, Be(1, 3)), 4, 4, 120, {32767}},     // capped to fit
        {Meta(0, 0x51, Bytes(9, 0xFF)), 4, 4, 120, {}},        // far too slow to keep
    };
    for (const Case& k : cases) {
        Song song;
        const Loaded r = Load(song, Smf(0, 480, {Track({k.events, EndOfTrack()})}));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(song.header().beatsPerBar, k.beatsPerBar);
        EXPECT_EQ(song.header().beatUnit, k.beatUnit);
        EXPECT_EQ(song.header().tempoBpm, k.tempoBpm);
        std::vector<int> tempos;
        for (const auto& e : r.events) {
            EXPECT_EQ(e.status, kTempoEvent);
            tempos.push_back(e.data1);
        }
        EXPECT_EQ(tempos, k.tempoEvents);
        EXPECT_TRUE(r.messages.empty());
    }
}

TEST(MidiFileReader, SystemExclusiveAndSequencerDataBecomeHexText) {
    struct Case {
        Bytes event;
        int status;
        std::string text;
    } const cases[] = {
        {Ev(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}), kSysExEvent, "F0 7E 7F 09 01 F7 "},
        {Ev(0, {0xF7, 0x02, 0x43, 0xF7}), kSysExEvent, "F0 43 F7 "},
        {Ev(0, {0xF0, 0x00}), kSysExEvent, "F0 "},
        {Meta(0, 0x7F, Bytes{0x43, 0x7B, 0x01, 0x00}), kSequencerEvent, "43 7B 01 00 "},
        {Meta(0, 0x7F, Bytes{}), kSequencerEvent, ""},
    };
    for (const Case& k : cases) {
        const Loaded r = Load(Smf(0, 480, {Track({k.event, EndOfTrack()})}));
        ASSERT_EQ(r.events.size(), 1u);
        EXPECT_EQ(r.events[0].status, k.status);
        EXPECT_EQ(r.events[0].text, k.text);
        EXPECT_EQ(r.events[0].data1, 0);
    }
}

TEST(MidiFileReader, LineBreakMarksAreSplitOffLyrics) {
    struct Case {
        std::string text;
        std::vector<std::string> events;
    } const cases[] = {
        {"\\Twin", {"\r", "Twin"}},
        {"star\r", {"star", "\r"}},
        {"/", {"\r"}},
        {"/Up a/", {"\r", "Up a", "\r"}},
        {"/\r", {"\r", "", "\r"}},
        {"kle ", {"kle "}},
        {"a/b", {"a/b"}},
    };
    for (const Case& k : cases) {
        const Loaded r = Load(Smf(0, 480, {Track({Meta(10, 0x05, k.text), EndOfTrack()})}));
        EXPECT_EQ(Texts(r.events), k.events) << k.text;
        for (const auto& e : r.events) EXPECT_EQ(e.time, 10);
    }
}

TEST(MidiFileReader, TheCountsOfTextAndLyricEventsDecideWhichAreLyrics) {
    struct Case {
        int texts, lyrics, setting;
        int keptStatus;
        std::string keptKind;
    } const cases[] = {
        {200, 0, kLyricEvent, kLyricEvent, "t"},  // text events are the lyrics, recoded to the setting
        {200, 0, kTextEvent, kTextEvent, "t"},
        {5, 30, kTextEvent, kTextEvent, "l"},
        {5, 10, kLyricEvent, kLyricEvent, "l"},   // neither count above 20: the setting decides
        {5, 10, kTextEvent, kTextEvent, "t"},
        {25, 25, kLyricEvent, kLyricEvent, "l"},  // equal counts: the setting decides
        {21, 22, kTextEvent, kTextEvent, "l"},
    };
    for (const Case& k : cases) {
        Bytes events;
        // Each event here is a delta of 1, then FF with the meta type, a length of 1 and one
        // character.
        for (int i = 0; i < k.texts; ++i) events.insert(events.end(), {0x01, 0xFF, 0x01, 0x01, 't'});
        for (int i = 0; i < k.lyrics; ++i) events.insert(events.end(), {0x01, 0xFF, 0x05, 0x01, 'l'});
        events = events + Meta(0, 0x01, Bytes{}) + Meta(0, 0x05, Bytes{});  // empty ones are not counted
        Song song;
        song.lyricEventType = static_cast<int16_t>(k.setting);
        const Loaded r = Load(song, Smf(0, 480, {Track({events, EndOfTrack()})}));
        // The empty events add nothing, so the kept count equals the count of the chosen kind.
        const size_t expectedCount = k.keptKind == "t" ? k.texts : k.lyrics;
        ASSERT_EQ(r.events.size(), expectedCount) << k.texts << "/" << k.lyrics;
        for (const auto& e : r.events) {
            EXPECT_EQ(e.status, k.keptStatus);
            EXPECT_EQ(e.text, k.keptKind);
        }
    }
}

TEST(MidiFileReader, ChunksBeforeATrackAreSkipped) {
    const Bytes melody = Ev(0, {0x90, 0x40, 0x50}) + Ev(10, {0x80, 0x40, 0x00});
    struct Case {
        const char* name;
        Bytes file;
    } const cases[] = {
        {"a 12-byte chunk", Header(0, 1, 480) + Chunk("XFIH", Bytes(12, 0x55)) + Chunk("MTrk", melody)},
        {"a header longer than 6", Chunk("MThd", Be(0, 2) + Be(1, 2) + Be(480, 2) + Bytes{9, 9}) +
                                       Chunk("MTrk", melody)},
        // After a chunk of length 0 the next four bytes are the track's length, whatever came first.
        {"a 0-byte chunk", Header(0, 1, 480) + Chunk("JUNK", {}) + Be(static_cast<uint32_t>(melody.size()), 4) + melody},
    };
    for (const Case& k : cases) {
        const Loaded r = Load(k.file);
        EXPECT_TRUE(r.messages.empty()) << k.name;
        ASSERT_EQ(r.events.size(), 2u) << k.name;
        EXPECT_EQ(r.events[1].time, 10);
        // The note-on is paired with its note-off by partner.
        EXPECT_EQ(r.events[0].partner, r.events[1].index);
    }
}

TEST(MidiFileReader, RunningStatusCarriesOverMetaAndSysExAndIntoTheNextTrack) {
    // Between the note-on and the data bytes at time 5 come a meta and a sysex, yet those bytes
    // still take 0x91. Track 2 starts with data bytes that take 0x91 from track 1.
    const Loaded r = Load(Smf(1, 480, {Track({Ev(0, {0x91, 0x30, 0x40}), Meta(0, 0x01, "x"),
                                              Ev(0, {0xF0, 0x01, 0xF7}), Ev(5, {0x30, 0x00})}),
                                       Track({Ev(7, {0x32, 0x41}), Ev(1, {0x32, 0x00})})}));
    ASSERT_EQ(r.events.size(), 5u);
    EXPECT_EQ(r.events[2].status, 0x91);
    EXPECT_EQ(r.events[2].time, 5);
    EXPECT_EQ(r.events[3].status, 0x91);
    EXPECT_EQ(r.events[3].track, 2);
    EXPECT_EQ(r.events[3].data1, 0x32);
}

TEST(MidiFileReader, AnEventCrossingTheTrackEndIsReadWhole) {
    // The track's length ends inside the note-on; the event is still read whole and the
    // following chunk is found after it.
    const Bytes first = Ev(0, {0x90, 0x40, 0x50});
    const Bytes second = Ev(3, {0x90, 0x40, 0x00});
    // The declared length of 2 ends inside the 4-byte first event.
    const Loaded r = Load(Header(1, 2, 480) + Text("MTrk") + Be(2, 4) + first + Chunk("MTrk", second));
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.events[0].track, 1);
    EXPECT_EQ(r.events[1].track, 2);
}

TEST(MidiFileReader, RefusedFilesLeaveAnEmptySongAndSaySo) {
    struct Case {
        Bytes file;
        std::string message;
    } const cases[] = {
        {Text("RIFF....RMIDdata"), "/music/x.mid is not a standard midifile."},
        {Text("MTh"), "/music/x.mid is not a standard midifile."},
        {{}, "/music/x.mid is not a standard midifile."},
        {Header(2, 1, 480) + Track({EndOfTrack()}), "Only midi file types 0 and 1 are supported."},
        {Header(0x102, 1, 480) + Track({EndOfTrack()}), "Only midi file types 0 and 1 are supported."},
        {Header(1, 1, 0xE728) + Track({EndOfTrack()}), "Only midifiles with metrical time resolution 1 are supported."},
    };
    for (const Case& k : cases) {
        Song song;
        // The song is filled first, so that a refusal can be seen to empty its events while
        // leaving fileFormat at 1.
        Load(song, Smf(0, 480, {Track({Ev(0, {0x90, 0x40, 0x50}), EndOfTrack()})}));
        song.fileFormat = 1;
        song.trackCount = 1;
        const Loaded r = Load(song, k.file, "/music/x.mid");
        EXPECT_FALSE(r.ok) << k.message;
        EXPECT_TRUE(r.events.empty()) << k.message;
        EXPECT_EQ(r.messages, std::vector<std::string>{k.message});
        EXPECT_EQ(song.fileFormat, 1);
    }
}

TEST(MidiFileReader, AMissingFileChangesNothingAndShowsNothing) {
    Song song;
    Load(song, Smf(0, 480, {Track({Ev(0, {0x90, 0x40, 0x50}), EndOfTrack()})}));
    const auto before = Events(song);
    ScriptedPrompts prompts;
    // Unlike a refused file, a missing file or a blank name leaves the loaded song untouched and
    // shows no message.
    EXPECT_FALSE(ReadSongFile(song, "/nonexistent/folder/song.kar", prompts));
    EXPECT_FALSE(ReadSongFile(song, "   ", prompts));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(Events(song), before);
}

TEST(MidiFileReader, ReadsFromDiskThroughItsBufferAndLaysThePageOut) {
    // Large enough to need many refills of the read buffer.
    Bytes events;
    // 40000 note-on and note-off pairs, each a tick apart, make 80000 events and 320000 bytes. The
    // final lyric lands at tick 80000 as the 80001st event.
    for (int i = 0; i < 40000; ++i) events.insert(events.end(), {0x01, 0x90, 0x40, 0x50, 0x01, 0x80, 0x40, 0x00});
    const Bytes file = Smf(0, 480, {Track({events, Meta(0, 0x05, "end"), EndOfTrack()})});
    const std::string path = (std::filesystem::temp_directory_path() / "corvane-reader-test.mid").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());

    Song song;
    int laidOut = 0;
    song.hooks.layoutPage = [&] { ++laidOut; };
    // Marking the song unsaved first shows that a successful read leaves it unchanged, with the
    // page laid out once.
    song.MarkUnsaved();
    ScriptedPrompts prompts;
    ASSERT_TRUE(ReadSongFile(song, path, prompts));
    std::filesystem::remove(path);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(laidOut, 1);
    EXPECT_FALSE(song.Changed());
    const auto loaded = Events(song);
    ASSERT_EQ(loaded.size(), 80001u);
    EXPECT_EQ(loaded.back().text, "end");
    EXPECT_EQ(loaded.back().time, 80000);
}

// A temporary folder for tests that need real files, removed afterwards.
struct TempFolder {
    TempFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "corvane-reader-XXXXXX").string();
        path = ::mkdtemp(name.data()) != nullptr ? name : std::string();
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(MidiFileReader, TellsItsProgressAndStopsWhenCalledOff) {
    TempFolder folder;
    Bytes events;
    for (int i = 0; i < 40000; ++i) events.insert(events.end(), {0x01, 0x90, 0x40, 0x50, 0x01, 0x80, 0x40, 0x00});
    const std::string path = folder.path + "/big.mid";
    WriteFile(path, Smf(0, 480, {Track({events, Meta(0, 0x05, "end"), EndOfTrack()})}));

    Song song;
    ScriptedPrompts prompts;
    std::vector<double> told;
    ASSERT_TRUE(ReadSongFile(song, path, prompts, [&told](double fraction) {
        told.push_back(fraction);
        return true;
    }));
    // The callback is given fractions that start near 0, never go down, and end at exactly 1.0.
    ASSERT_GE(told.size(), 5u) << "a 320 KB file is told in steps of 64 KB";
    EXPECT_LT(told.front(), 0.01);
    EXPECT_EQ(told.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    const size_t records = Events(song).size();

    // Called off at the start, in the middle, or as the reading ends: nothing is kept or said.
    int laidOut = 0;
    song.hooks.layoutPage = [&laidOut] { ++laidOut; };
    // The callback returns false on its stopAt-th call, which is the first call, a middle one, or
    // the final call that reports 1.0. Each time the read returns false and stops calling, the
    // song is left empty, and the page is not laid out.
    for (const size_t stopAt : {size_t{1}, told.size() / 2, told.size()}) {
        size_t calls = 0;
        EXPECT_FALSE(ReadSongFile(song, path, prompts, [&](double) { return ++calls < stopAt; })) << stopAt;
        EXPECT_EQ(calls, stopAt);
        EXPECT_TRUE(Events(song).empty()) << stopAt;
        EXPECT_EQ(laidOut, 0);
    }
    EXPECT_TRUE(prompts.messages.empty());
    ASSERT_TRUE(ReadSongFile(song, path, prompts));
    // A full read afterwards gives the same record count, and HighestIndex stays within records +
    // 200, so the called-off reads released their records for use again.
    EXPECT_EQ(Events(song).size(), records) << "the records of a called-off reading are free again";
    EXPECT_LE(song.HighestIndex(), static_cast<int32_t>(records + 200)) << "and are used again";
}

// A name the file lookup finds is opened as found; a name of something that is not a regular
// file is refused at once with a message, and the song is left empty.
// Read for a caller that shows the messages itself: the reader says nothing and hands back what
// a user must be told, for a refused file and for a damaged one kept in part.
TEST(MidiFileReader, WhatReadingHasToTellIsHandedBack) {
    TempFolder folder;
    const Bytes whole = Smf(0, 480, {Track({Ev(0, {0x90, 0x40, 0x50}), Ev(480, {0x80, 0x40, 0x00}), EndOfTrack()})});
    // Dropping the last 6 bytes cuts off part of the track's end.
    WriteFile(folder.path + "/cut.mid", Bytes(whole.begin(), whole.end() - 6));
    WriteFile(folder.path + "/text.mid", {'h', 'e', 'l', 'l', 'o'});
    struct Case {
        const char* name;
        bool read;
        std::vector<std::string> told;
    } const cases[] = {
        {"text.mid", false, {folder.path + "/text.mid is not a standard midifile."}},
        {"cut.mid", true,
         {folder.path + "/cut.mid is damaged: the file ends before its data does. The song holds what was read before the end."}},
        {"missing.mid", false, {}},
    };
    // This overload returns its messages instead of showing them. A damaged file still reads true
    // with its message, and a missing file reads false with nothing to tell.
    for (const Case& k : cases) {
        Song song;
        std::vector<std::string> told;
        EXPECT_EQ(ReadSongFile(song, folder.path + "/" + k.name, told), k.read) << k.name;
        EXPECT_EQ(told, k.told) << k.name;
    }
}

TEST(MidiFileReader, FileNamesAreLookedUpAndOnlyRegularFilesAreRead) {
    const TempFolder dir;
    ASSERT_FALSE(dir.path.empty());
    WriteFile(dir.path + "/song one.kar", Smf(0, 96, {Track({Meta(0, 0x05, "la"), EndOfTrack()})}));
    ASSERT_EQ(::mkfifo((dir.path + "/pipe.kar").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path + "/folder.kar");
    // A huge sparse file: at worst more memory than any machine has, so it is refused unread.
    {
        // Writing one byte and then resizing to 2^40 makes a sparse file, which the reader must
        // refuse from its size alone.
        std::ofstream(dir.path + "/huge.kar").put('M');
        std::filesystem::resize_file(dir.path + "/huge.kar", uint64_t{1} << 40);
    }
    struct Case {
        std::string name;
        bool ok;
        std::string message;  // the start of the one message shown, or none
    } const cases[] = {
        {dir.path + "/song one.kar", true, ""},
        {"  " + dir.path + "/song one.kar\t", true, ""},
        {dir.path + "/song*.kar", true, ""},
        {dir.path + "/s?ng one.*", true, ""},
        {dir.path + "/folder.kar", false, dir.path + "/folder.kar is a folder, not a file."},
        {dir.path + "/pipe.kar", false, dir.path + "/pipe.kar is not a regular file."},
        {dir.path + "/huge.kar", false, dir.path + "/huge.kar is too large to load: it could take up to "},
    };
    for (const Case& k : cases) {
        Song song;
        // The song holds a program change first, so a refusal can be seen to clear it.
        Load(song, Smf(0, 96, {Track({Ev(0, {0xC0, 0x01}), EndOfTrack()})}));
        ScriptedPrompts prompts;
        EXPECT_EQ(ReadSongFile(song, k.name, prompts), k.ok) << k.name;
        if (k.ok) {
            EXPECT_TRUE(prompts.messages.empty()) << k.name;
            EXPECT_EQ(Texts(Events(song)), std::vector<std::string>{"la"}) << k.name;
        } else {
            ASSERT_EQ(prompts.messages.size(), 1u) << k.name;
            EXPECT_EQ(prompts.messages[0].substr(0, k.message.size()), k.message);
            EXPECT_TRUE(Events(song).empty()) << k.name;
        }
    }
    // FoundFilePath gives the one matching file, or "" when nothing matches.
    EXPECT_EQ(FoundFilePath(dir.path + "/song*"), dir.path + "/song one.kar");
    EXPECT_EQ(FoundFilePath(dir.path + "/nothing*"), "");
}

// Files that end early keep every complete event and finish the load with one message.
TEST(MidiFileReader, DamagedFilesKeepWhatWasReadAndSaySo) {
    const Bytes whole = Smf(0, 96, {Track({Ev(0, {0x90, 0x40, 0x50}), Meta(0, 0x05, "hello"),
                                           Ev(10, {0xF0, 0x03, 0x01, 0x02, 0xF7}), Ev(20, {0x80, 0x40, 0x00}),
                                           EndOfTrack()})});
    const std::string damaged = "song.mid is damaged: the file ends before its data does. "
                                "The song holds what was read before the end.";
    struct Case {
        const char* name;
        Bytes file;
        size_t events;  // complete events kept, after the clean-up
    } const cases[] = {
        {"inside the header", Bytes(whole.begin(), whole.begin() + 11), 0},
        {"after the header", Bytes(whole.begin(), whole.begin() + 14), 0},
        {"inside the track length", Bytes(whole.begin(), whole.begin() + 20), 0},
        {"inside the first note", Bytes(whole.begin(), whole.begin() + 24), 0},
        {"inside the lyric", Bytes(whole.begin(), whole.begin() + 30), 2},  // the note is closed at its own time
        {"inside the sysex", Bytes(whole.begin(), whole.begin() + 38), 3},
        {"inside the note-off", Bytes(whole.begin(), whole.begin() + 43), 4},
        {"before end of track", Bytes(whole.begin(), whole.end() - 4), 4},
        {"more tracks announced than held",
         Header(1, 3, 96) + Track({Ev(0, {0x90, 0x40, 0x50}), Ev(5, {0x80, 0x40, 0x00})}), 2},
        {"a skipped chunk longer than the file", Header(0, 1, 96) + Text("JUNK") + Be(0xFFFFFFF0, 4) + Bytes(10, 0), 0},
        {"a sysex longer than the file", Header(0, 1, 96) + Text("MTrk") + Be(100, 4) +
                                              Ev(0, {0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 0x01}), 0},
        {"a meta event longer than the file", Header(0, 1, 96) + Text("MTrk") + Be(100, 4) +
                                                   Ev(0, {0x90, 0x40, 0x50}) + Bytes{0, 0xFF, 0x05, 0x8F, 0xFF, 0xFF, 0x7F, 'a'}, 2},
        {"a track length beyond the file", Header(0, 1, 96) + Text("MTrk") + Be(0xFFFFFFFF, 4) +
                                                Ev(0, {0x90, 0x40, 0x50}) + Ev(4, {0x80, 0x40, 0}), 2},
    };
    for (const Case& k : cases) {
        Song song;
        const Loaded r = Load(song, k.file);
        EXPECT_TRUE(r.ok) << k.name;
        EXPECT_EQ(r.events.size(), k.events) << k.name;
        EXPECT_EQ(r.messages, std::vector<std::string>{damaged}) << k.name;
        // After any damaged read, the current track is back at 1.
        EXPECT_EQ(song.currentTrack, 1) << k.name;
        for (const auto& e : r.events) {
            // A note left open by the cut must have been given a partner.
            if (song.IsNoteOn(e.index)) {
                EXPECT_NE(e.partner, 0) << k.name << ": notes are paired or closed";
            }
        }
    }
}

TEST(MidiFileReader, OddButCompleteDataIsReadSafely) {
    struct Case {
        const char* name;
        Bytes events;
        std::vector<EventView> expected;
    } const cases[] = {
        // A delta time that does not fit in 31 bits reads as 0.
        {"oversized delta", Bytes{0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0xC1, 0x07}, {{100, 0, 0xC1, 7, 0, 1, 0, ""}}},
        {"long but small delta", Bytes{0x80, 0x80, 0x80, 0x80, 0x80, 0x05, 0xC1, 0x07}, {{100, 5, 0xC1, 7, 0, 1, 0, ""}}},
        {"delta times add up", Ev(0x0FFFFFFF, {0xC1, 1}) + Ev(0x0FFFFFFF, {0xC1, 2}),
         {{100, 0x0FFFFFFF, 0xC1, 1, 0, 1, 0, ""}, {101, 0x1FFFFFFE, 0xC1, 2, 0, 1, 0, ""}}},
        {"markers and other meta events", Meta(0, 0x06, "mark") + Meta(0, 0x21, Bytes{0}) +
                                                               Meta(0, 0x03, Bytes{}), {}},
    };
    for (const Case& k : cases) {
        const Loaded r = Load(Smf(0, 96, {Track({k.events, EndOfTrack()})}));
        EXPECT_TRUE(r.ok) << k.name;
        EXPECT_TRUE(r.messages.empty()) << k.name;
        EXPECT_EQ(r.events, k.expected) << k.name;
    }
}

// Times add up to at most 2^31 - 1 ticks; an event past that ends its track there and is told,
// and the other tracks are read on.
TEST(MidiFileReader, AnEventPastTheLatestTimeEndsItsTrack) {
    // Eight deltas of 0x0FFFFFFF reach 2147483640; the ninth adds 10 to make 2147483650, past 2^31
    // - 1 (2147483647). So program 9 and the rest of track 1 are dropped.
    const Bytes late = Ev(0x0FFFFFFF, {0xC1, 1}) + Ev(0x0FFFFFFF, {0xC1, 2}) + Ev(0x0FFFFFFF, {0xC1, 3}) +
                       Ev(0x0FFFFFFF, {0xC1, 4}) + Ev(0x0FFFFFFF, {0xC1, 5}) + Ev(0x0FFFFFFF, {0xC1, 6}) +
                       Ev(0x0FFFFFFF, {0xC1, 7}) + Ev(0x0FFFFFFF, {0xC1, 8}) + Ev(10, {0xC1, 9});
    Song song;
    // Track 2 is still read, and its event at tick 5 sorts first.
    const Loaded r = Load(song, Smf(1, 96, {Track({late, EndOfTrack()}), Track({Ev(5, {0xC2, 10}), EndOfTrack()})}));
    EXPECT_TRUE(r.ok);
    std::vector<std::pair<int32_t, int>> programs;
    for (const auto& e : r.events) programs.push_back({e.time, e.data1});
    std::vector<std::pair<int32_t, int>> expected = {{5, 10}};
    for (int n = 1; n <= 8; ++n) expected.push_back({n * 0x0FFFFFFF, n});
    EXPECT_EQ(programs, expected) << "the ninth program would lie past 2^31 - 1";
    EXPECT_EQ(r.messages, std::vector<std::string>{"song.mid is damaged: an event lies later than a song can reach. "
                                                   "The song holds what was read before it."});
}

TEST(MidiFileReader, TrackNamesAboveOneHundredShareTheLastSlot) {
    Bytes file = Header(1, 102, 96);
    // Tracks 100 to 102 all write their names into slot 100, so the last one read, "T102", stays
    // there; trackCount still counts all 102.
    for (int t = 1; t <= 102; ++t) file = file + Track({Meta(0, 0x03, "T" + std::to_string(t)), EndOfTrack()});
    Song song;
    Load(song, file);
    EXPECT_EQ(song.trackNames[1], "T1");
    EXPECT_EQ(song.trackNames[99], "T99");
    EXPECT_EQ(song.trackNames[100], "T102");
    EXPECT_EQ(song.trackCount, 102);
}

// Karaoke lyrics as real files store them, a syllable per lyric event.
Bytes LyricSong(const std::vector<std::string>& syllables) {
    Bytes events;
    for (const std::string& s : syllables) {
        // Each syllable is a lyric meta 10 ticks after the one before.
        const Bytes e = Meta(10, 0x05, s);
        events.insert(events.end(), e.begin(), e.end());
    }
    const Bytes end = EndOfTrack();
    events.insert(events.end(), end.begin(), end.end());
    return Smf(0, 96, {Track({events})});
}

TEST(MidiFileReader, DetectsTheTextEncodingAndKeepsTheBytes) {
    struct Case {
        const char* what;
        std::vector<std::string> syllables;
        std::string encoding;
        std::string shown;  // the syllables as the page shows them
    } const cases[] = {
        {"German UTF-8", {"Ich ", "fahr ", "zur ", "H\xC3\xB6l", "le"}, "UTF-8", "Ich fahr zur H\xC3\xB6lle"},
        {"ASCII", {"Row ", "row"}, "Windows-1252", "Row row"},
        {"Windows-1252", {"s\xFC\xDF", "e ", "Tr\xE4u", "me"}, "Windows-1252", "s\xC3\xBC\xC3\x9F" "e Tr\xC3\xA4ume"},
        {"Vietnamese Windows-1258",
         {"M\xF4\xF2t ", "con ", "vi\xF2t ", "xo\xCC" "e ", "ra ", "hai ", "c\xE1i ", "c\xE1nh\r", "N\xF3 ", "k\xEAu ",
          "r\xE3\xCCng ", "ca\xF2" "c ", "ca\xF2" "c ", "ca\xF2" "c\r", "G\xE3\xF2p ", "h\xF4\xCC ", "n\xFD\xF5\xEC" "c ",
          "n\xF3 ", "bi\xCC ", "b\xE0 ", "bi\xCC ", "bo\xDEm\r", "L\xFA" "c ", "l\xEAn ", "b\xF5\xCC ", "v\xE2\xDEy ",
          "c\xE1nh ", "cho ", "kh\xF4"},
         "Windows-1258",
         ""},
        {"Japanese Shift-JIS",
         {"\x82\xB3", "\x82\xAD", "\x82\xE7 ", "\x82\xB3", "\x82\xAD", "\x82\xE7\r", "\x96\xEC", "\x8E\x52", "\x82\xE0",
          "\x97\xA2", "\x82\xE0\r", "\x8C\xA9", "\x82\xED", "\x82\xBD", "\x82\xB7", "\x8C\xC0\x82\xE8\r", "\x82\xA9",
          "\x82\xB7", "\x82\xDD", "\x82\xA9", "\x89\x5F", "\x82\xA9\r", "\x92\xA9", "\x93\xFA", "\x82\xC9", "\x82\xC9",
          "\x82\xA8", "\x82\xA4"},
         "Shift-JIS",
         ""},
    };
    for (const Case& k : cases) {
        Song song;
        const Bytes file = LyricSong(k.syllables);
        ASSERT_TRUE(Load(song, file).ok) << k.what;
        EXPECT_EQ(song.textEncoding, k.encoding) << k.what;
        std::string shown;
        for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
            if (song[i].status == kLyricEvent) shown += DecodeToUtf8(song[i].text, song.textEncoding);
        }
        // An empty shown value skips the decoded comparison for that case.
        if (!k.shown.empty()) {
            EXPECT_EQ(shown, k.shown) << k.what;
        }
        // Saved again, the lyric bytes are the file's.
        Song again;
        // Saving with BuildSongFile and reading again must give back the same event texts.
        ASSERT_TRUE(Load(again, BuildSongFile(song)).ok) << k.what;
        EXPECT_EQ(Texts(Events(again)), Texts(Events(song))) << k.what;
        // The reader gives a line end its own event; the bytes are otherwise the file's.
        std::string lyrics, stored;
        for (int32_t i = song[SONG_LIST].next; i != 0; i = song[i].next) {
            if (song[i].status == kLyricEvent) lyrics += song[i].text.str();
        }
        for (const std::string& syllable : k.syllables) stored += syllable;
        EXPECT_EQ(lyrics, stored) << k.what;
    }
}

TEST(MidiFileReader, AnEncodingChosenForAFileIsKeptForTheSession) {
    Song song;
    const Bytes file = LyricSong({"H\xC3\xB6l", "le"});
    song.MidiFile = "hoelle.kar";
    ASSERT_TRUE(Load(song, file).ok);
    EXPECT_EQ(song.textEncoding, "UTF-8");
    // ChooseTextEncoding sets the encoding and marks it as chosen.
    song.ChooseTextEncoding("Windows-1252");
    EXPECT_EQ(song.textEncoding, "Windows-1252");
    EXPECT_TRUE(song.TextEncodingChosen());

    // Another file is detected; the first one comes back with its choice.
    song.NewSong();
    song.MidiFile = "other.kar";
    // The choice is kept per file name by this song object, so another name is detected afresh,
    // while "hoelle.kar" gets Windows-1252 back after NewSong.
    ASSERT_TRUE(Load(song, file).ok);
    EXPECT_EQ(song.textEncoding, "UTF-8");
    song.NewSong();
    song.MidiFile = "hoelle.kar";
    ASSERT_TRUE(Load(song, file).ok);
    EXPECT_EQ(song.textEncoding, "Windows-1252");

    // Auto detects again.
    song.ChooseTextEncoding("");
    EXPECT_FALSE(song.TextEncodingChosen());
    EXPECT_EQ(song.textEncoding, "UTF-8");
}

}  // namespace
}  // namespace corvane
