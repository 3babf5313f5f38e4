/*
 * Keeps the song's events in a pool of fixed records, addressed by 1-based index and grown in
 * blocks of 1024, and threads them into doubly linked lists whose heads are records 1 .. 99.
 * Deleted records go onto the free list, which is drawn on before the pool grows. Edits run
 * between BeginStep and EndStep, and each write through the non-const operator[] lets the undo
 * history save the record first. Captions and the changed flag reach the windows through hooks
 * only when they differ from what was last shown.
 */
#include "core/songstore/song.h"

#include "core/common/text_encoding.h"

#include <cmath>
#include <limits>
#include <new>

namespace corvane {

namespace {

// Saturates instead of wrapping: 40000 becomes 32767 and -40000 becomes -32768.
int16_t ClampToInt16(int value) {
    if (value > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (value < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(value);
}

}  // namespace

Song::Song() { ResetPool(); }

// Leaves one block, so indexes 1 .. 1024 are valid but no event record is handed out: with the
// free list emptied, the next TakeRecord returns 100. Each head gets status -1, which InsertEvent
// refuses to insert.
void Song::ResetPool() {
    blocks_.clear();
    blocks_.push_back(std::make_unique<MidiEvent[]>(kBlockSize));
    highestIndex_ = kLastHead;
    currentTrack = 1;
    for (int32_t head = 1; head <= kLastHead; ++head) {
        MidiEvent& h = (*this)[head];
        h = MidiEvent{};
        h.status = kListHeadStatus;
    }
    header_ = SongHeader{};
}

int32_t Song::TakeRecord() {
    // A freed record is reused first, popped from the front of the free list.
    int32_t r = (*this)[FREE_LIST].next;
    if (r != 0) {
        const int32_t following = (*this)[r].next;
        (*this)[FREE_LIST].next = following;
        if (following != 0) (*this)[following].prev = FREE_LIST;
        return r;
    }
    // Indexes are 32-bit; a song that would need more records cannot be held.
    if (highestIndex_ == std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
    // Record 1025 is the first of the second block: (1025 - 1) / 1024 = 1 reaches the block count
    // of 1, so a block is added.
    r = ++highestIndex_;
    // Grow by whole blocks so existing records never move.
    if (static_cast<size_t>(r - 1) / kBlockSize >= blocks_.size()) blocks_.push_back(std::make_unique<MidiEvent[]>(kBlockSize));
    return r;
}

int32_t Song::NewEvent(int32_t time, int status, int data1, int data2, std::string text, int32_t partner) {
    const int32_t r = TakeRecord();
    MidiEvent& e = (*this)[r];
    // A record from the free list still carries its old links; they stay 0 until the caller links
    // it.
    e.prev = e.next = 0;
    e.time = time;
    e.status = ClampToInt16(status);
    // Codes below 128 keep their data clamped to int16; channel events keep data modulo 128, as
    // MIDI data bytes are 7-bit, so 200 becomes 72.
    if (status < 128) {
        e.data1 = ClampToInt16(data1);
        e.data2 = ClampToInt16(data2);
    } else {
        e.data1 = static_cast<int16_t>(data1 % 128);
        e.data2 = static_cast<int16_t>(data2 % 128);
    }
    e.text = std::move(text);
    e.partner = partner;
    e.wordIndex = 0;
    // The track comes from currentTrack at the moment the record is made, not from a parameter.
    e.track = currentTrack;
    return r;
}

int32_t Song::InsertEvent(int32_t /*list*/, int32_t after, int32_t time, int status, int data1, int data2,
                          std::string text, int32_t partner) {
    // Refused before a record is taken, so a rejected call uses none; `list` is unused and the
    // position comes from `after` alone.
    if (status == kListHeadStatus) return 0;
    const int32_t r = NewEvent(time, status, data1, data2, std::move(text), partner);
    MidiEvent& a = (*this)[after];
    MidiEvent& e = (*this)[r];
    e.prev = after;
    e.next = a.next;
    if (e.next != 0) (*this)[e.next].prev = r;
    a.next = r;
    return r;
}

void Song::DeleteEvent(int32_t& cursor) {
    const int32_t r = cursor;
    MidiEvent& e = (*this)[r];
    const int32_t p = e.prev;
    const int32_t n = e.next;
    (*this)[p].next = n;
    if (n > 0) (*this)[n].prev = p;

    const int32_t firstFree = (*this)[FREE_LIST].next;
    e.next = firstFree;
    e.prev = FREE_LIST;
    if (firstFree != 0) (*this)[firstFree].prev = r;
    (*this)[FREE_LIST].next = r;
    // Moving the cursor to the former prev lets a loop that steps by next carry on at the record
    // that followed the deleted one.
    cursor = p;
}

void Song::ClearList(int32_t head) {
    while ((*this)[head].next != 0) {
        int32_t cursor = (*this)[head].next;
        DeleteEvent(cursor);
    }
}

int32_t Song::FindInsertPosition(int32_t time, int32_t start) const {
    int32_t at = start == 0 ? SONG_LIST : start;
    for (;;) {
        const int32_t n = (*this)[at].next;
        // Stops after the last record of equal time, so a new event joins the end of those at its
        // time: with times 0, 10, 10, 20 and time 10, the second 10 is returned.
        if (n == 0 || (*this)[n].time > time) return at;
        at = n;
    }
}

bool Song::IsNoteOn(int32_t index) const {
    if (index == 0) return false;
    const MidiEvent& e = (*this)[index];
    // A note-on with velocity 0 counts as a note-off, as MIDI reads it.
    return e.status >= 144 && e.status < 160 && e.data2 > 0;
}

bool Song::IsNoteOff(int32_t index) const {
    if (index == 0) return false;
    const MidiEvent& e = (*this)[index];
    // So 128 .. 143 and the zero-velocity 144 .. 159 events are note-offs.
    return e.status >= 128 && e.status < 160 && !IsNoteOn(index);
}

int32_t Song::TicksPerBeat() const {
    // Division counts ticks per quarter note: at 480, a beat unit of 8 gives 240 ticks and a beat
    // unit of 2 gives 960.
    if (header_.beatUnit <= 0) return header_.division;
    // Rounds halves to even, as the default floating-point rounding mode does.
    return static_cast<int32_t>(std::nearbyint(header_.division * 4.0 / header_.beatUnit));
}

int32_t Song::BarStartTick(int32_t bar) const {
    // Computed in 64 bits so large bars cannot overflow: bar 3 in 4/4 at 480 starts at 480 * 2 * 4
    // = 3840; bars below 1 give 0.
    const int64_t tick = int64_t{TicksPerBeat()} * (bar - 1) * header_.beatsPerBar;
    if (tick > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (tick < 0) return 0;
    return static_cast<int32_t>(tick);
}

int32_t Song::BarOfTick(int32_t time) const {
    const int64_t ticksPerBar = int64_t{TicksPerBeat()} * header_.beatsPerBar;
    // A song read from a damaged file may have no usable bar length; it is then one long bar.
    if (ticksPerBar <= 0) return 1;
    // Bars count from 1: at 1920 ticks a bar, tick 3840 falls in bar 3.
    return static_cast<int32_t>(time / ticksPerBar + 1);
}

void Song::NormaliseLoadedSong(int32_t head, int fileLyricCode) {
    // Pending note-ons by channel and note; older ones of the same pitch are stacked
    // through wordIndex (cleared on every event as it is passed) so that overlapping notes
    // pair last in, first out.
    std::vector<int32_t> pending(16 * 128, 0);
    int32_t lastTime = 0;
    int32_t last = head;  // the last record that remains in the list

    // `last = i` runs after a DeleteEvent has moved i back to its prev, so last remains the final
    // surviving record, and the closing note-offs are appended after it.
    for (int32_t i = (*this)[head].next; i != 0; last = i, i = (*this)[i].next) {
        MidiEvent& e = (*this)[i];
        e.wordIndex = 0;
        lastTime = e.time;
        if (IsNoteOn(i)) {
            int32_t& slot = pending[(e.status & 15) * 128 + (e.data1 & 127)];
            if (slot != 0) e.wordIndex = slot;
            slot = i;
        } else if (IsNoteOff(i)) {
            int32_t& slot = pending[(e.status & 15) * 128 + (e.data1 & 127)];
            if (slot != 0) {
                MidiEvent& on = (*this)[slot];
                e.partner = slot;
                on.partner = i;
                slot = on.wordIndex;
            } else {
                // A note-off with no pending note-on is dropped, and the loop goes on with the
                // record that followed it.
                DeleteEvent(i);
            }
        } else if (e.status == kTextEvent || e.status == kLyricEvent) {
            // Only events of the file's lyric code are kept, recoded to the song's; text and lyric
            // events of any other code are dropped, and other events pass unchanged.
            if (e.status == fileLyricCode) {
                e.status = lyricEventType;
            } else {
                DeleteEvent(i);
            }
        }
    }

    for (int channel = 0; channel < 16; ++channel) {
        for (int note = 0; note < 128; ++note) {
            const int32_t on = pending[channel * 128 + note];
            if (on == 0) continue;
            // The newest pending note-on of each pitch is closed at the last event's time, with
            // its own status and velocity 0, which IsNoteOff treats as a note-off; the pair is
            // linked both ways.
            const int32_t closing = InsertEvent(head, last, lastTime, (*this)[on].status, note, 0, {}, on);
            (*this)[on].partner = closing;
        }
    }
}

void Song::NewSong() {
    // A new song is read as Windows-1252 until it is loaded; a choice made for an untitled song ends with it.
    textEncoding = std::string(kDefaultTextEncoding);
    chosenTextEncodings.erase("");
    MidiFile.clear();
    ClearUndoHistory();
    MarkSaved();
    ResetPool();
    clipboard = {};
    clipboardBars = 0;
    // The hooks run last, once the pool and clipboard are empty, so the windows show the new song.
    if (hooks.clearEditors) hooks.clearEditors();
    if (hooks.layoutPage) hooks.layoutPage();
}

void Song::MarkSaved() {
    history_.SetSavedMark();
    ShowUndoCaptions();
}

void Song::MarkUnsaved() {
    history_.LoseSavedMark();
    ShowUndoCaptions();
}

void Song::ShowUndoCaptions() {
    std::string undo = history_.UndoCaption(), redo = history_.RedoCaption();
    const std::string& unavailable = history_.UnavailableReason();
    const bool changed = Changed();
    // The hook fires only when something shown has changed, so repeated calls with nothing new
    // stay silent.
    if (undo == undoCaption && redo == redoCaption && unavailable == undoUnavailable && changed == changedShown_) {
        return;
    }
    undoCaption = std::move(undo);
    redoCaption = std::move(redo);
    undoUnavailable = unavailable;
    changedShown_ = changed;
    if (hooks.undoChanged) hooks.undoChanged();
}

void Song::BeginStep(std::string_view name, std::string_view mergeKey, bool keepEmpty) {
    history_.Begin(name, mergeKey, keepEmpty, *this);
    ShowUndoCaptions();
}

void Song::EndStep() {
    history_.End(*this);
    // Nested steps belong to the outer one, so captions change only when the outermost step
    // closes.
    if (!history_.Open()) ShowUndoCaptions();
}

void Song::EndOpenSteps() {
    while (history_.Open()) history_.End(*this);
    ShowUndoCaptions();
}

bool Song::Undo() {
    EndOpenSteps();
    const bool undone = history_.Undo(*this);
    ShowUndoCaptions();
    return undone;
}

bool Song::TakeBackLastStep() {
    EndOpenSteps();
    const bool undone = history_.Undo(*this);
    // Dropping the redo means the step cannot be brought back, unlike after Undo.
    if (undone) history_.ClearRedo();
    ShowUndoCaptions();
    return undone;
}

bool Song::Redo() {
    EndOpenSteps();
    const bool redone = history_.Redo(*this);
    ShowUndoCaptions();
    return redone;
}

void Song::RecodeStatus(int16_t from, int16_t to) {
    // Visits every record above the heads up to Capacity, whether listed, free or never handed
    // out, through Record rather than operator[], so no open step saves them for this change.
    for (int32_t i = kLastHead + 1; i <= Capacity(); ++i) {
        MidiEvent& e = Record(i);
        if (e.status == from) e.status = to;
    }
    history_.RecodeStatus(from, to);
}

void Song::ClearUndoHistory() {
    history_.Clear();
    ShowUndoCaptions();
}

void Song::SettleTextEncoding() {
    // A choice made for this file name during the session overrides detection.
    const auto chosen = chosenTextEncodings.find(MidiFile);
    if (chosen != chosenTextEncodings.end()) {
        textEncoding = chosen->second;
        return;
    }
    // Every text the song shows or extracts: event texts (not the hex data of system and
    // sequencer events) and track names.
    std::string bytes;
    for (int slot = 1; slot <= kTrackNameSlots; ++slot) bytes += trackNames[static_cast<size_t>(slot)];
    for (int32_t i = (*this)[SONG_LIST].next; i != 0; i = (*this)[i].next) {
        const MidiEvent& e = (*this)[i];
        if (e.status < 128 && e.status != kSysExEvent && e.status != kSequencerEvent && !e.text.empty()) {
            bytes += e.text.str();
            bytes.push_back('\n');
        }
    }
    textEncoding = DetectTextEncoding(bytes);
}

void Song::ChooseTextEncoding(const std::string& name) {
    // A name that KnownTextEncoding does not recognise means Auto: the choice for the file is
    // dropped and detection runs again.
    const std::string known = KnownTextEncoding(name);
    if (known.empty()) {
        chosenTextEncodings.erase(MidiFile);
    } else {
        chosenTextEncodings[MidiFile] = known;
    }
    SettleTextEncoding();
}

}  // namespace corvane
