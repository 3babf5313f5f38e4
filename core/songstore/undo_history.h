#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct MidiEvent;
class Song;

// The song-wide values a step may change, kept beside the records.
struct SongValues {
    int32_t highestIndex = 0;
    int32_t division = 0, beatsPerBar = 0, beatUnit = 0, tempoBpm = 0;
    int16_t lyricEventType = 0;
    int16_t fileFormat = 0;
    int32_t trackCount = 0;
    bool operator==(const SongValues&) const = default;
};

// One record as a step saw it; `text` is 0 for none, else 1 + its place in the step's texts.
struct RecordImage {
    int32_t index = 0;
    int32_t prev = 0, next = 0, time = 0;
    int16_t status = 0, data1 = 0, data2 = 0;
    int32_t track = 0, partner = 0, wordIndex = 0;
    uint32_t text = 0;
};

// A record of which only the time changed (bars moved on by a paste or a cut): 12 bytes
// instead of two images, so that moving a million events stays small.
struct TimeChange {
    int32_t index = 0;
    int32_t before = 0, after = 0;
};

// One undo step: the records it changed, before and after, and the song-wide values.
struct UndoStep {
    std::string name;
    std::string mergeKey;      // a step with the same key right after it joins it
    bool joinsPrevious = false;  // undone and redone together with the step before
    bool keepEmpty = false;
    std::vector<RecordImage> before, after;
    std::vector<TimeChange> times;
    std::vector<std::string> texts;
    SongValues valuesBefore, valuesAfter;
    size_t bytes = 0;
    uint64_t serial = 0;  // which step it is, for the saved mark: never given twice
};

// The steps that can be undone and redone, and the journal of the step being made: while a step
// is open, each record is saved the first time it is handed out for writing; at its close the
// records that did change are kept with their new images.
class UndoHistory {
public:
    static constexpr size_t kDefaultLimit = size_t{256} << 20;

    bool Open() const { return depth_ > 0; }
    // Opens a step (or, when one is open, goes on inside it). A step with a merge key equal to
    // the last step's joins it.
    // `keepEmpty` keeps the step even when it changes nothing (an action the user chose from a
    // menu shows as done).
    void Begin(std::string_view name, std::string_view mergeKey, bool keepEmpty, const Song& song);
    // Saves the record's image the first time the open step writes it. A record above the
    // song's highest index when the step began was in no list and needs no image: Undo lowers
    // the highest index past it, and Redo finds it as the step left it, since any later change
    // to the pool forgets the steps that could be redone.
    void Touch(int32_t index, const MidiEvent& record) {
        if (index > freshFrom_) return;
        const size_t word = static_cast<size_t>(index) >> 6;
        const uint64_t bit = uint64_t{1} << (index & 63);
        if (word < touchedBits_.size() && (touchedBits_[word] & bit) != 0) return;
        SaveBefore(index, record);
    }
    // Closes one level; at the outermost, keeps the step when it changed anything.
    void End(const Song& song);
    // Undoes or redoes the last step with the steps joined to it; false when there is none.
    bool Undo(Song& song);
    bool Redo(Song& song);

    // Empties the history; the song stays saved or changed as it was.
    void Clear();
    // Forgets the steps that could be redone.
    void ClearRedo();
    // Every status `from` in the kept images becomes `to`, and the lyric event type with it: the
    // pool's records were recoded in place, and the steps must describe the pool as it is.
    void RecodeStatus(int16_t from, int16_t to);

    // "Undo paste", "Redo tap"; empty when there is nothing to undo or redo. A step being made
    // counts as made.
    std::string UndoCaption() const;
    std::string RedoCaption() const;
    size_t UndoCount() const { return undo_.size(); }
    // How many steps have been kept since the history began: a step just closed was kept when
    // this grew.
    uint64_t StepsKept() const { return stepsKept_; }
    size_t RedoCount() const { return redo_.size(); }
    size_t Bytes() const { return bytes_; }
    // The records the open step has saved so far: what it holds in memory until it closes.
    size_t SavedRecords() const { return journalCount_; }
    size_t Limit() const { return limit_; }
    // The most the kept steps and the step being made may take: the oldest steps are dropped
    // beyond it, and a step that alone would not fit is not kept at all (the history is emptied,
    // the change is made, and UnavailableReason says why nothing can be undone).
    void SetLimit(size_t bytes);
    const std::string& UnavailableReason() const { return unavailable_; }

    // The saved mark: where the history stood when the song was last loaded, saved or made new.
    // Standing anywhere else, the song is changed; a mark that can no longer be reached (its
    // place dropped by the bound, or undone and then forgotten by a new step) leaves it changed
    // until the next save.
    bool AtSavedMark() const { return savedMark_ == Position(); }
    void SetSavedMark() { savedMark_ = Position(); }
    // A mark no undo or redo reaches: the song differs from its file with nothing to undo.
    void LoseSavedMark() { savedMark_ = kNowhere; }

private:
    static constexpr uint64_t kNowhere = UINT64_MAX;
    // Where the history stands: the serial of the last step done, or, with none to undo, of the
    // place below the oldest step (the last step dropped from the bottom, or an emptied history).
    uint64_t Position() const { return undo_.empty() ? bottom_ : undo_.back().serial; }

    static RecordImage Image(int32_t index, const MidiEvent& record, std::vector<std::string>& texts);
    void SaveBefore(int32_t index, const MidiEvent& record);
    // Room beside the kept steps for `bytes` of the step being made: older steps go first (the
    // redo steps, then the oldest); false when even an empty history has no room.
    bool MakeRoom(size_t bytes);
    void DropJournal();
    void DropOldest();
    void DropOldestGroup();
    static void Apply(Song& song, const UndoStep& step, bool forward);

    std::deque<UndoStep> undo_;
    std::vector<UndoStep> redo_;
    size_t bytes_ = 0;
    size_t limit_ = kDefaultLimit;

    std::string unavailable_;
    uint64_t stepsKept_ = 0;
    uint64_t lastSerial_ = 0;
    uint64_t bottom_ = 0;
    uint64_t savedMark_ = 0;

    int depth_ = 0;
    static constexpr size_t kJournalBlock = 4096;
    UndoStep open_;                      // the step being made: its name, values and texts
    int32_t freshFrom_ = 0;              // the highest index when the open step began
    std::vector<std::vector<RecordImage>> journal_;  // its images before, in blocks
    size_t journalCount_ = 0;
    bool tooLarge_ = false;              // the open step outgrew the bound and saves nothing more
    size_t openTextBytes_ = 0;           // the texts the open step has saved
    std::vector<uint64_t> touchedBits_;  // the records the open step has saved
};

}  // namespace corvane
