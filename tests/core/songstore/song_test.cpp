/*
 * Exercises the Song record pool. Events enter a doubly linked list under the SONG_LIST head
 * through FindInsertPosition and InsertEvent. Freed records go to FREE_LIST and are handed back
 * last in, first out, and the pool grows in whole blocks. Further cases cover the data reduction
 * on insert, the NewSong reset, the note classifiers and bar arithmetic from the header. The last
 * cases cover NormaliseLoadedSong, which pairs note-ons with note-offs, closes hanging notes and
 * keeps one lyric code. Results are read back through the Events and Indexes views.
 */
#include "core/songstore/song.h"

#include <gtest/gtest.h>

#include "tests/support/song_view.h"

namespace corvane {
namespace {

using test::Events;
using test::Indexes;

// Appends an event at the end of the song list.
int32_t Append(Song& song, int32_t time, int status, int data1 = 0, int data2 = 0, std::string text = {}) {
    // Searching from the list head puts the event after every event of equal or earlier time, so
    // appends of equal time keep their call order.
    const int32_t at = song.FindInsertPosition(time, SONG_LIST);
    return song.InsertEvent(SONG_LIST, at, time, status, data1, data2, std::move(text), 0);
}

TEST(SongPool, InsertWithListHeadStatusIsRefused) {
    Song song;
    Append(song, 0, 144, 60, 100);
    const auto before = Events(song);
    // A status of -1 is what every list head carries after NewSong. An insert with it returns 0
    // and leaves list and pool untouched, so the highest index stays at 100, the one record handed
    // out.
    EXPECT_EQ(song.InsertEvent(SONG_LIST, SONG_LIST, 0, -1, 0, 0, "x", 0), 0);
    EXPECT_EQ(Events(song), before);
    EXPECT_EQ(song.HighestIndex(), 100);
}

TEST(SongPool, RecordsAreHandedOutFromOneHundredAndReusedLastInFirstOut) {
    Song song;
    const int32_t a = Append(song, 0, 144, 60, 100);
    const int32_t b = Append(song, 10, 144, 62, 100);
    const int32_t c = Append(song, 20, 144, 64, 100);
    EXPECT_EQ((std::vector<int32_t>{a, b, c}), (std::vector<int32_t>{100, 101, 102}));

    // DeleteEvent takes the index by reference and rewrites it to the previous record, so a loop
    // that walks next pointers can delete the record it stands on.
    int32_t cursor = b;
    song.DeleteEvent(cursor);
    EXPECT_EQ(cursor, a) << "the cursor moves to the deleted record's prev";
    EXPECT_EQ(song[cursor].next, c) << "so stepping on continues with the following event";
    // Time 5 falls between a (0) and c (20), and the freed index b is taken again, so the list
    // order a, b, c is restored.
    EXPECT_EQ(Append(song, 5, 176, 7, 100), b) << "a delete followed by an insert reuses the index";
    EXPECT_EQ(Indexes(song, SONG_LIST), (std::vector<int32_t>{a, b, c}));
    EXPECT_EQ(song[c].prev, b);
}

TEST(SongPool, ClearListFreesEveryRecordLeavingTheFormerLastFirst) {
    Song song;
    for (int t = 0; t < 5; ++t) Append(song, t, 144, 60, 100);
    song.ClearList(SONG_LIST);
    EXPECT_EQ(song[SONG_LIST].next, 0);
    // Clearing frees the records from first to last, pushing each one on the front of the free
    // list, so 104, freed last, heads it.
    EXPECT_EQ(Indexes(song, FREE_LIST), (std::vector<int32_t>{104, 103, 102, 101, 100}));
    EXPECT_EQ(song[104].prev, FREE_LIST);
    // Reuse takes the front of the free list and leaves the rest linked to the head.
    EXPECT_EQ(Append(song, 0, 144, 60, 100), 104);
    EXPECT_EQ(song[103].prev, FREE_LIST);
}

TEST(SongPool, FindInsertPositionGoesAfterEventsOfEqualTime) {
    Song song;
    const int32_t a = Append(song, 10, 144);
    const int32_t b = Append(song, 20, 144);
    const int32_t c = Append(song, 20, 144);
    const int32_t d = Append(song, 30, 144);
    struct Case {
        int32_t time, start, expected;
    } const cases[] = {
        {5, 0, SONG_LIST}, {5, a, a}, {10, 0, a}, {20, 0, c}, {25, a, c}, {30, 0, d}, {99, b, d},
    };
    // Each case searches forward from start. Time 5 from the head returns SONG_LIST itself,
    // meaning insert at the front, and time 5 from a returns a although a's time is 10. Time 20
    // goes after c, the later of the two events at 20, and 99 stops at d, the last event.
    for (const Case& k : cases) {
        EXPECT_EQ(song.FindInsertPosition(k.time, k.start), k.expected) << "time " << k.time << " from " << k.start;
    }
    EXPECT_EQ(Indexes(song, SONG_LIST), (std::vector<int32_t>{a, b, c, d}));
}

TEST(SongPool, DataOfChannelEventsIsReducedToSevenBits) {
    Song song;
    struct Case {
        int status, data1, data2, storedData1, storedData2;
    } const cases[] = {
        {144, 130, 255, 2, 127},       // channel event: remainder of division by 128
        {176, -130, 7, -2, 7},         // the remainder keeps the sign
        {kLyricEvent, 130, 0, 130, 0},  // program codes keep their values (the lyric join flag)
        {kTempoEvent, 300, 0, 300, 0},
    };
    for (const Case& k : cases) {
        const int32_t i = Append(song, 0, k.status, k.data1, k.data2);
        EXPECT_EQ(song[i].data1, k.storedData1) << "status " << k.status;
        EXPECT_EQ(song[i].data2, k.storedData2) << "status " << k.status;
    }
}

TEST(SongPool, InsertStampsCurrentTrackAndClearsWordIndex) {
    Song song;
    song.currentTrack = 7;
    int32_t i = Append(song, 0, 144, 60, 1);
    song[i].wordIndex = 12;
    // The freed record is the one the next append takes. The check therefore shows that the insert
    // resets wordIndex instead of inheriting 12, and stamps currentTrack 7 as the track.
    song.DeleteEvent(i);
    i = Append(song, 0, kLyricEvent, 0, 0, "la");
    EXPECT_EQ(song[i].track, 7);
    EXPECT_EQ(song[i].wordIndex, 0);
}

TEST(SongPool, GrowsByWholeBlocksWithoutMovingRecords) {
    constexpr int32_t kBlock = Song::kBlockSize;
    Song song;
    EXPECT_EQ(song.Capacity(), kBlock);
    // The pool hands out indexes from 100, so these appends fill the first block up to index
    // kBlockSize and capacity does not change yet.
    for (int n = 100; n <= kBlock; ++n) Append(song, n, 144, 60, 1, "note " + std::to_string(n));
    EXPECT_EQ(song.Capacity(), kBlock);
    const MidiEvent* first = &song[100];
    const MidiEvent* last = &song[kBlock];

    // Index kBlock + 1 lies past the first block, so capacity doubles. The pointers taken before
    // must still hold, which a single contiguous reallocation would not guarantee.
    EXPECT_EQ(Append(song, 2 * kBlock, 144, 61, 1), kBlock + 1);
    EXPECT_EQ(song.Capacity(), 2 * kBlock);
    EXPECT_EQ(&song[100], first);
    EXPECT_EQ(&song[kBlock], last);
    EXPECT_EQ(song[kBlock].text, "note " + std::to_string(kBlock));
    EXPECT_EQ(song[kBlock].next, kBlock + 1);
    EXPECT_EQ(song[kBlock + 1].prev, kBlock);
}

TEST(SongPool, NewSongResetsEveryListAndTheHeader) {
    Song song;
    int cleared = 0, laidOut = 0;
    song.hooks.clearEditors = [&] { ++cleared; };
    song.hooks.layoutPage = [&] { ++laidOut; };
    for (int n = 0; n < 1500; ++n) Append(song, n, 144, 60, 1);
    // Inserting after record 50 leaves a record linked from it, and the reset below must clear
    // that link as well.
    song.InsertEvent(SONG_LIST, 50, 0, 144, 60, 1, {}, 0);  // a record hanging from an unused head
    song.header() = {96, 3, 8, 90};
    song.MidiFile = "/songs/a.kar";
    song.undoCaption = "Undo cut";
    song.currentTrack = 4;
    song.MarkUnsaved();
    song.trackCount = 3;

    song.NewSong();

    EXPECT_EQ(song.Capacity(), Song::kBlockSize);
    EXPECT_EQ(song.HighestIndex(), 99);
    for (int32_t head = 1; head <= kLastHead; ++head) {
        EXPECT_EQ(song[head].next, 0) << head;
        EXPECT_EQ(song[head].status, -1) << head;
    }
    EXPECT_EQ(song.header().division, 480);
    EXPECT_EQ(song.header().beatsPerBar, 4);
    EXPECT_EQ(song.header().beatUnit, 4);
    EXPECT_EQ(song.header().tempoBpm, 120);
    EXPECT_EQ(song.MidiFile, "");
    EXPECT_EQ(song.undoCaption, "");
    EXPECT_EQ(song.currentTrack, 1);
    EXPECT_FALSE(song.Changed());
    EXPECT_EQ(song.trackCount, 3) << "the format and track count stay for the writer";
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(laidOut, 1);
    // After the reset the pool hands out from 100 again, not from a free list filled by the 1501
    // records above.
    EXPECT_EQ(Append(song, 0, 144, 60, 1), 100);
}

TEST(SongPool, NoteClassifiers) {
    Song song;
    struct Case {
        int status, data2;
        bool on, off;
    } const cases[] = {
        {0x90, 64, true, false}, {0x9F, 1, true, false}, {0x90, 0, false, true},
        {0x80, 64, false, true}, {0xA0, 64, false, false}, {kLyricEvent, 64, false, false},
    };
    // A note-on needs status 0x90 to 0x9F with nonzero velocity, while 0x90 with velocity 0 counts
    // as a note-off just like 0x80. Index 0 is no record, and both classifiers reject it.
    for (const Case& k : cases) {
        const int32_t i = Append(song, 0, k.status, 60, k.data2);
        EXPECT_EQ(song.IsNoteOn(i), k.on) << k.status << "/" << k.data2;
        EXPECT_EQ(song.IsNoteOff(i), k.off) << k.status << "/" << k.data2;
    }
    EXPECT_FALSE(song.IsNoteOn(0));
    EXPECT_FALSE(song.IsNoteOff(0));
}

TEST(SongBars, TicksPerBeatBarStartAndBarOfTick) {
    struct Case {
        int32_t division, beatsPerBar, beatUnit;
        int32_t ticksPerBeat;
        int32_t tick, bar;
    } const cases[] = {
        {480, 4, 4, 480, 0, 1},     {480, 4, 4, 480, 1919, 1},  {480, 4, 4, 480, 1920, 2},
        {480, 6, 8, 240, 1440, 2},  {480, 2, 2, 960, 1919, 1},  {480, 3, 4, 480, 3 * 1440, 4},
        {100, 4, 8, 50, 199, 1},    {5, 4, 8, 2, 8, 2},  // 2.5 ticks rounds half to even
        {7, 4, 8, 4, 16, 2},                                   // 3.5 rounds to 4
        {0, 4, 4, 0, 5000, 1},     {480, 0, 4, 480, 5000, 1},  // no usable bar length: one bar
    };
    // TicksPerBeat is division * 4 / beatUnit, rounded half to even: 5 * 4 / 8 = 2.5 gives 2, and
    // 7 * 4 / 8 = 3.5 gives 4. A bar is beatsPerBar beats, so at 480 in 6/8 a bar is 3 * 480 =
    // 1440 ticks and tick 1440 opens bar 2. Bars count from 1.
    for (const Case& k : cases) {
        Song song;
        song.header() = {k.division, k.beatsPerBar, k.beatUnit, 120};
        EXPECT_EQ(song.TicksPerBeat(), k.ticksPerBeat) << k.division << " " << k.beatUnit;
        EXPECT_EQ(song.BarOfTick(k.tick), k.bar) << k.division << " tick " << k.tick;
    }
    Song song;
    // A fresh song is 480 ticks a beat in 4/4, so a bar is 1920 ticks and bar 3 starts at 2 * 1920
    // = 3840.
    EXPECT_EQ(song.BarStartTick(1), 0);
    EXPECT_EQ(song.BarStartTick(3), 3840);
}

TEST(SongCleanup, OverlappingNotesOfOnePitchPairLastInFirstOut) {
    Song song;
    const int32_t on1 = Append(song, 0, 0x90, 60, 100);
    const int32_t on2 = Append(song, 10, 0x90, 60, 100);
    const int32_t off1 = Append(song, 20, 0x80, 60, 0);
    const int32_t off2 = Append(song, 30, 0x90, 60, 0);
    const int32_t otherChannel = Append(song, 40, 0x81, 60, 0);
    // The second argument is the event code the file stored its lyrics with.
    song.NormaliseLoadedSong(SONG_LIST, kLyricEvent);

    // Each off pairs with the most recent pending on of its channel and pitch. So off1 at tick 20
    // closes on2, and off2, a 0x90 with velocity 0, closes on1. The 0x81 event is on channel 1,
    // where nothing is pending.
    EXPECT_EQ(song[on2].partner, off1);
    EXPECT_EQ(song[off1].partner, on2);
    EXPECT_EQ(song[on1].partner, off2);
    EXPECT_EQ(song[off2].partner, on1);
    EXPECT_EQ(Indexes(song, SONG_LIST), (std::vector<int32_t>{on1, on2, off1, off2}))
        << "a note-off with no note-on on its channel is removed";
    EXPECT_EQ(Indexes(song, FREE_LIST).front(), otherChannel);
}

TEST(SongCleanup, HangingNotesAreClosedAtTheLastTimeInChannelAndNoteOrder) {
    Song song;
    song.currentTrack = 3;
    const int32_t low = Append(song, 0, 0x91, 40, 100);
    const int32_t highOld = Append(song, 5, 0x90, 72, 100);
    const int32_t high = Append(song, 6, 0x90, 72, 100);
    const int32_t lyric = Append(song, 50, kLyricEvent, 0, 0, "end");
    const int32_t lastOff = Append(song, 60, 0x80, 10, 0);  // nothing pending: removed, but its time counts
    song.currentTrack = 1;
    // Notes still open get closing events at tick 60, the time of the last event. Each closing
    // event is status 0x9n with velocity 0, stamped with the current track 1 rather than the
    // notes' track 3.
    song.NormaliseLoadedSong(SONG_LIST, kLyricEvent);

    const auto events = Events(song);
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[3].index, lyric);
    // Channel 0 is closed first (reusing the record of the removed note-off), each closing event
    // right after the same last event, so the closing events stand in reverse order of creation.
    EXPECT_EQ(events[4], (test::EventView{lastOff + 1, 60, 0x91, 40, 0, 1, low, ""}));
    EXPECT_EQ(events[5], (test::EventView{lastOff, 60, 0x90, 72, 0, 1, high, ""}));
    EXPECT_EQ(song[high].partner, lastOff);
    EXPECT_EQ(song[low].partner, lastOff + 1);
    EXPECT_EQ(song[highOld].partner, 0) << "only the most recent note-on of a pitch is closed";
}

TEST(SongCleanup, EmptySongStaysEmpty) {
    Song song;
    // With no events there is nothing to pair or close, and no closing event is added.
    song.NormaliseLoadedSong(SONG_LIST, kLyricEvent);
    EXPECT_EQ(song[SONG_LIST].next, 0);
}

TEST(SongCleanup, KeepsOnlyTheLyricsOfTheFileCodeRecodedToTheSetting) {
    struct Case {
        int fileCode, setting;
        int16_t expectedStatus;
        std::vector<std::string> kept;
    } const cases[] = {
        {kTextEvent, kLyricEvent, kLyricEvent, {"text1", "text2"}},
        {kLyricEvent, kLyricEvent, kLyricEvent, {"lyric1"}},
        {kLyricEvent, kTextEvent, kTextEvent, {"lyric1"}},
        {kTextEvent, kTextEvent, kTextEvent, {"text1", "text2"}},
    };
    // Only events whose status equals fileCode stay, recoded to lyricEventType. The other lyric
    // code is removed, and the program change 0xC0 is untouched.
    for (const Case& k : cases) {
        Song song;
        song.lyricEventType = static_cast<int16_t>(k.setting);
        Append(song, 0, kTextEvent, 0, 0, "text1");
        Append(song, 1, kLyricEvent, 0, 0, "lyric1");
        Append(song, 2, 0xC0, 5, 0);
        Append(song, 3, kTextEvent, 0, 0, "text2");
        song.NormaliseLoadedSong(SONG_LIST, k.fileCode);
        std::vector<std::string> kept;
        for (const auto& e : Events(song)) {
            if (e.status == 0xC0) continue;
            EXPECT_EQ(e.status, k.expectedStatus);
            kept.push_back(e.text);
        }
        EXPECT_EQ(kept, k.kept) << "file code " << k.fileCode << ", setting " << k.setting;
    }
}

}  // namespace
}  // namespace corvane
