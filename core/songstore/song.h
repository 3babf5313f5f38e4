#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/songstore/undo_history.h"

namespace corvane {

// List heads: records 1 .. 99 of the pool, of which the song and the free records use two; the
// others stay empty and keep their numbers. Events are records 100 and above.
constexpr int32_t SONG_LIST = 1;
constexpr int32_t FREE_LIST = 99;
constexpr int32_t kLastHead = 99;

// Event codes below 128 (128 .. 239 are MIDI channel status bytes).
constexpr int16_t kListHeadStatus = -1;
constexpr int16_t kTextEvent = 1;
constexpr int16_t kLyricEvent = 5;
constexpr int16_t kTempoEvent = 51;
constexpr int16_t kSysExEvent = 99;
constexpr int16_t kSequencerEvent = 127;

constexpr int kTrackNameSlots = 100;

// An event's text or hex data. Most events have none, so the characters live out of line and
// an event without text costs one null pointer; a text is one block of its length and its
// characters, so a syllable takes the smallest block the allocator has rather than a string
// object with a block of its own. It reads like a const std::string.
class EventText {
public:
    EventText() = default;
    EventText(std::string_view text) { Assign(text); }
    EventText(const std::string& text) { Assign(text); }
    EventText(const char* text) { Assign(text); }
    EventText(const EventText& other) { Assign(other.view()); }
    EventText(EventText&&) noexcept = default;
    EventText& operator=(const EventText& other) {
        if (this != &other) Assign(other.view());
        return *this;
    }
    EventText& operator=(EventText&&) noexcept = default;
    EventText& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }
    EventText& operator=(const std::string& text) {
        Assign(text);
        return *this;
    }
    EventText& operator=(const char* text) {
        Assign(text);
        return *this;
    }

    std::string_view view() const {
        if (!block_) return {};
        uint32_t size = 0;
        std::memcpy(&size, block_.get(), sizeof size);
        return {block_.get() + sizeof size, size};
    }
    std::string str() const { return std::string(view()); }
    explicit operator std::string() const { return str(); }
    operator std::string_view() const { return view(); }

    size_t size() const { return view().size(); }
    bool empty() const { return !block_; }
    char operator[](size_t i) const { return view()[i]; }
    char front() const { return view().front(); }
    char back() const { return view().back(); }
    const char* begin() const { return view().data(); }
    const char* end() const { return view().data() + view().size(); }
    // The characters, followed by a NUL as a std::string's are.
    const char* data() const { return block_ ? block_.get() + sizeof(uint32_t) : ""; }
    template <typename... Args>
    int compare(Args&&... args) const {
        return view().compare(std::forward<Args>(args)...);
    }
    friend bool operator==(const EventText& a, std::string_view b) { return a.view() == b; }

private:
    void Assign(std::string_view text) {
        if (text.empty()) {
            block_.reset();
            return;
        }
        // A MIDI chunk holds less than 4 GB, and so does any text read from one.
        text = text.substr(0, std::numeric_limits<uint32_t>::max());
        const auto size = static_cast<uint32_t>(text.size());
        auto block = std::make_unique_for_overwrite<char[]>(sizeof size + text.size() + 1);
        std::memcpy(block.get(), &size, sizeof size);
        std::memcpy(block.get() + sizeof size, text.data(), text.size());
        block[sizeof size + text.size()] = '\0';
        block_ = std::move(block);
    }

    std::unique_ptr<char[]> block_;
};

// One record of the pool: 40 bytes, so that a million-event song stays small.
struct MidiEvent {
    int32_t prev = 0;
    int32_t next = 0;
    int32_t time = 0;
    int16_t status = 0;
    int16_t data1 = 0;
    int16_t data2 = 0;
    int32_t track = 0;
    int32_t partner = 0;
    int32_t wordIndex = 0;
    EventText text;
};
static_assert(sizeof(MidiEvent) <= 40);

struct SongHeader {
    int32_t division = 480;
    int32_t beatsPerBar = 4;
    int32_t beatUnit = 4;
    int32_t tempoBpm = 120;
};

// Calls the song makes into the windows that show it. Empty until a window fills them in.
struct SongHooks {
    std::function<void()> clearEditors;  // empty the lyrics editor and start bar, reset the caption
    std::function<void()> layoutPage;    // lay the karaoke page out again
    std::function<void()> undoChanged;   // the Undo or Redo caption, or whether the song is changed, changed
};

// The song being edited: the event pool with its lists (the song and the free records),
// the song header and the song-wide values. Records never move once handed out, so an index
// held anywhere stays valid while its record is in a list.
class Song {
public:
    static constexpr int32_t kBlockSize = 1024;

    Song();

    // A record by its index, 1 .. Capacity(). Handed out for writing while an undo step is open,
    // the record is first saved for the step; readers that need no writing use the const form.
    MidiEvent& operator[](int32_t index) {
        MidiEvent& e = Record(index);
        if (history_.Open()) [[unlikely]] history_.Touch(index, e);
        return e;
    }
    const MidiEvent& operator[](int32_t index) const { return Record(index); }

    int32_t Capacity() const { return static_cast<int32_t>(blocks_.size()) * kBlockSize; }
    int32_t HighestIndex() const { return highestIndex_; }

    // Links a new record after `after` and fills it; returns its index, or 0 for status -1.
    int32_t InsertEvent(int32_t list, int32_t after, int32_t time, int status, int data1, int data2,
                        std::string text, int32_t partner);
    // A record filled as InsertEvent fills it but not yet in any list, for building a list
    // in one go: the caller links every record made so.
    int32_t NewEvent(int32_t time, int status, int data1, int data2, std::string text, int32_t partner);
    // Unlinks the record, gives it to the free list and moves the cursor to its former prev.
    void DeleteEvent(int32_t& cursor);
    void ClearList(int32_t head);
    // The last record from `start` (0: the song head) whose time is not greater than `time`.
    int32_t FindInsertPosition(int32_t time, int32_t start) const;

    bool IsNoteOn(int32_t index) const;
    bool IsNoteOff(int32_t index) const;

    int32_t TicksPerBeat() const;
    int32_t BarStartTick(int32_t bar) const;
    int32_t BarOfTick(int32_t time) const;

    // The clean-up after a file load: pairs notes, drops lone note-offs, closes hanging notes
    // and keeps only the lyrics found in `fileLyricCode`, recoded to `lyricEventType`.
    void NormaliseLoadedSong(int32_t head, int fileLyricCode);
    void NewSong();

    // Whether the song differs from what was last loaded, saved or made new: its undo history
    // stands elsewhere than it stood then. An edit undone is no change; redone, it is one again.
    bool Changed() const { return !history_.AtSavedMark(); }
    // The song is what its file holds (read, written, or a new song).
    void MarkSaved();
    // The song differs from its file though nothing can be undone (a recovered copy of unsaved
    // work): it stays changed until it is saved.
    void MarkUnsaved();

    // Undo steps. Every change to the pool or the song-wide values is made inside a step (see
    // EditStep), named as the Edit menu names it ("tap", "paste"); steps opened inside an open
    // step belong to it. A merge key equal to the last step's joins that step (a slider dragged).
    void BeginStep(std::string_view name, std::string_view mergeKey = {}, bool keepEmpty = false);
    void EndStep();
    // Closes every open step, as Undo and Redo do first.
    void EndOpenSteps();
    // Edit > Undo and Edit > Redo: false when there is nothing to take back or bring again.
    bool Undo();
    bool Redo();
    // Takes back the last step as if it had never been made: an edit called off half-way.
    bool TakeBackLastStep();
    void ClearUndoHistory();
    // Every record of status `from` becomes `to`: in the song, in the free records and in the
    // kept undo steps alike, so that the steps still describe the pool (the text type setting).
    void RecodeStatus(int16_t from, int16_t to);
    UndoHistory& undoHistory() { return history_; }
    const UndoHistory& undoHistory() const { return history_; }

    SongHeader& header() { return header_; }
    const SongHeader& header() const { return header_; }

    // Song-wide values.
    int16_t lyricEventType = kLyricEvent;
    int32_t currentTrack = 1;
    std::array<std::string, kTrackNameSlots + 1> trackNames;  // slots 1 .. 100; slot 0 unused
    int16_t fileFormat = 0;
    int32_t trackCount = 0;
    std::string MidiFile;
    std::string undoCaption;     // "Undo paste", empty when there is nothing to undo
    std::string redoCaption;     // "Redo paste", empty when there is nothing to redo
    std::string undoUnavailable;  // why nothing can be undone after the last change, or empty
    int16_t clipboardBars = 0;   // bars last copied or cut; 0 when nothing is at hand to paste
    // Those bars' events, timed from the start of the first (list links unused). Kept apart from
    // the pool, so that an undo leaves what was cut or copied at hand; a new song empties it,
    // since its bars were measured in the old song's ticks and tracks.
    std::vector<MidiEvent> clipboard;
    // The reader's running status is kept from one file to the next.
    uint8_t runningStatus = 0;

    // The encoding of the song's text bytes, named as TextEncodingNames names it: detected when
    // the song is loaded, unless a choice was made for its file in this session (kept by file name).
    std::string textEncoding = "Windows-1252";
    std::map<std::string, std::string> chosenTextEncodings;
    // Detects the encoding, or takes the one chosen for MidiFile; called once a file is read.
    void SettleTextEncoding();
    // The Settings menu's choice for this song: an encoding name, or "" for Auto (detection).
    void ChooseTextEncoding(const std::string& name);
    bool TextEncodingChosen() const { return chosenTextEncodings.count(MidiFile) != 0; }

    SongHooks hooks;

private:
    friend class UndoHistory;
    MidiEvent& Record(int32_t index) {
        assert(index >= 1 && index <= Capacity());
        return blocks_[static_cast<size_t>((index - 1) / kBlockSize)][static_cast<size_t>((index - 1) % kBlockSize)];
    }
    const MidiEvent& Record(int32_t index) const {
        assert(index >= 1 && index <= Capacity());
        return blocks_[static_cast<size_t>((index - 1) / kBlockSize)][static_cast<size_t>((index - 1) % kBlockSize)];
    }
    void ShowUndoCaptions();
    void ResetPool();
    int32_t TakeRecord();

    std::vector<std::unique_ptr<MidiEvent[]>> blocks_;
    int32_t highestIndex_ = kLastHead;
    SongHeader header_;
    UndoHistory history_;
    bool changedShown_ = false;  // Changed() when the hook last told of it
};

// One undo step for the time it lives: `EditStep step(song, "tap");` before the change.
class EditStep {
public:
    EditStep(Song& song, std::string_view name, std::string_view mergeKey = {}, bool keepEmpty = false) : song_(song) {
        song_.BeginStep(name, mergeKey, keepEmpty);
    }
    ~EditStep() { song_.EndStep(); }
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;

private:
    Song& song_;
};

}  // namespace corvane
