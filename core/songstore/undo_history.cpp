#include "core/songstore/undo_history.h"

#include <algorithm>

#include "core/songstore/song.h"

namespace corvane {

namespace {

SongValues ValuesOf(const Song& song) {
    SongValues v;
    v.highestIndex = song.HighestIndex();
    v.division = song.header().division;
    v.beatsPerBar = song.header().beatsPerBar;
    v.beatUnit = song.header().beatUnit;
    v.tempoBpm = song.header().tempoBpm;
    v.lyricEventType = song.lyricEventType;
    v.fileFormat = song.fileFormat;
    v.trackCount = song.trackCount;
    return v;
}

// Two images of one record alike in what the song holds (the page label link aside).
bool SameRecord(const RecordImage& a, const std::string& aText, const RecordImage& b, const std::string& bText,
                bool compareTime) {
    return a.prev == b.prev && a.next == b.next && (!compareTime || a.time == b.time) && a.status == b.status &&
           a.data1 == b.data1 && a.data2 == b.data2 && a.track == b.track && a.partner == b.partner && aText == bText;
}

size_t TextBytes(const std::string& text) { return sizeof(std::string) + (text.capacity() > 15 ? text.capacity() + 1 : 0); }

constexpr const char* kTooLarge = "the change was too large to keep";

size_t BytesOf(const UndoStep& step) {
    size_t bytes = sizeof(UndoStep) + step.name.capacity() + step.mergeKey.capacity();
    bytes += (step.before.capacity() + step.after.capacity()) * sizeof(RecordImage);
    bytes += step.times.capacity() * sizeof(TimeChange);
    for (const std::string& text : step.texts) bytes += TextBytes(text);
    return bytes;
}

}  // namespace

RecordImage UndoHistory::Image(int32_t index, const MidiEvent& record, std::vector<std::string>& texts) {
    RecordImage image;
    image.index = index;
    image.prev = record.prev;
    image.next = record.next;
    image.time = record.time;
    image.status = record.status;
    image.data1 = record.data1;
    image.data2 = record.data2;
    image.track = record.track;
    image.partner = record.partner;
    image.wordIndex = record.wordIndex;
    if (!record.text.empty()) {
        texts.push_back(record.text.str());
        image.text = static_cast<uint32_t>(texts.size());
    }
    return image;
}

void UndoHistory::Begin(std::string_view name, std::string_view mergeKey, bool keepEmpty, const Song& song) {
    if (depth_++ > 0) return;
    open_ = UndoStep{};
    tooLarge_ = false;
    openTextBytes_ = 0;
    DropJournal();
    open_.name = name;
    open_.keepEmpty = keepEmpty;
    open_.mergeKey = mergeKey;
    open_.joinsPrevious = !mergeKey.empty() && redo_.empty() && !undo_.empty() && undo_.back().mergeKey == mergeKey;
    open_.valuesBefore = ValuesOf(song);
    freshFrom_ = open_.valuesBefore.highestIndex;
}

void UndoHistory::SaveBefore(int32_t index, const MidiEvent& record) {
    if (tooLarge_) return;
    // The history and the step being made stay within the bound together: older steps go to
    // make room, and a step that alone outgrows it saves nothing more and lets go of what it saved.
    const size_t journal = (journalCount_ + 1) * sizeof(RecordImage) + openTextBytes_ + sizeof(UndoStep);
    if (bytes_ + journal > limit_ && !MakeRoom(journal)) {
        tooLarge_ = true;
        std::vector<std::vector<RecordImage>>().swap(journal_);
        journalCount_ = 0;
        std::vector<std::string>().swap(open_.texts);
        std::vector<uint64_t>().swap(touchedBits_);
        return;
    }
    const size_t word = static_cast<size_t>(index) >> 6;
    if (word >= touchedBits_.size()) touchedBits_.resize(word + 1 + touchedBits_.size() / 2, 0);
    touchedBits_[word] |= uint64_t{1} << (index & 63);
    // Blocks of a fixed size: the journal grows without ever copying what it holds.
    if (journalCount_ % kJournalBlock == 0) {
        journal_.emplace_back();
        journal_.back().reserve(kJournalBlock);
    }
    journal_.back().push_back(Image(index, record, open_.texts));
    ++journalCount_;
    if (!record.text.empty()) openTextBytes_ += 2 * TextBytes(open_.texts.back());
}

bool UndoHistory::MakeRoom(size_t bytes) {
    if (bytes > limit_) return false;
    // A step that is made changes the song, after which nothing can be redone.
    while (bytes_ + bytes > limit_ && !redo_.empty()) {
        bytes_ -= redo_.front().bytes;
        redo_.erase(redo_.begin());
    }
    while (bytes_ + bytes > limit_ && !undo_.empty()) DropOldestGroup();
    // The step it was to join is gone: it stands on its own.
    if (undo_.empty()) open_.joinsPrevious = false;
    return true;
}

void UndoHistory::DropJournal() {
    std::vector<std::vector<RecordImage>>().swap(journal_);
    journalCount_ = 0;
}

void UndoHistory::End(const Song& song) {
    if (depth_ == 0 || --depth_ > 0) return;
    UndoStep step = std::move(open_);
    open_ = UndoStep{};
    step.valuesAfter = ValuesOf(song);

    // The new image of every saved record; records that came back as they were are dropped,
    // and records that only moved in time keep just their two times. The images that stay move
    // to the front of the journal, which lets go of the rest before the images after are made.
    std::vector<std::string> texts;
    texts.swap(step.texts);
    static const std::string none;
    auto textOf = [&texts](const RecordImage& image) -> const std::string& {
        return image.text == 0 ? none : texts[image.text - 1];
    };
    auto keepText = [&step](RecordImage& image, const std::string& text) {
        if (image.text == 0) return;
        step.texts.push_back(text);
        image.text = static_cast<uint32_t>(step.texts.size());
    };
    size_t kept = 0;
    for (size_t n = 0; n < journalCount_; ++n) {
        const RecordImage& old = journal_[n / kJournalBlock][n % kJournalBlock];
        touchedBits_[static_cast<size_t>(old.index) >> 6] = 0;
        std::vector<std::string> newText;
        const RecordImage now = Image(old.index, song.Record(old.index), newText);
        if (SameRecord(old, textOf(old), now, newText.empty() ? none : newText.front(), false)) {
            if (old.time != now.time) step.times.push_back({old.index, old.time, now.time});
        } else {
            journal_[kept / kJournalBlock][kept % kJournalBlock] = old;
            ++kept;
        }
    }
    journal_.resize((kept + kJournalBlock - 1) / kJournalBlock);
    if (kept % kJournalBlock != 0) journal_.back().resize(kept % kJournalBlock);
    journalCount_ = kept;

    const size_t stepBytes = sizeof(UndoStep) + 2 * kept * sizeof(RecordImage) + step.times.size() * sizeof(TimeChange) +
                             openTextBytes_;
    if (tooLarge_ || !MakeRoom(stepBytes)) {
        // The change is made, but cannot be taken back: nor can anything before it, and no undo
        // leads back to the saved song.
        DropJournal();
        Clear();
        LoseSavedMark();
        unavailable_ = kTooLarge;
        return;
    }
    if (undo_.empty()) step.joinsPrevious = false;  // what it was to join made room for it
    step.before.reserve(kept);
    for (std::vector<RecordImage>& block : journal_) {
        step.before.insert(step.before.end(), block.begin(), block.end());
        std::vector<RecordImage>().swap(block);
    }
    DropJournal();
    step.after.reserve(kept);
    for (RecordImage& old : step.before) {
        std::vector<std::string> newText;
        RecordImage now = Image(old.index, song.Record(old.index), newText);
        keepText(old, textOf(old));
        keepText(now, newText.empty() ? none : newText.front());
        step.after.push_back(now);
    }

    const bool changed = step.keepEmpty || !step.before.empty() || !step.times.empty() || step.valuesBefore != step.valuesAfter;
    // A step that changed nothing is no step.
    if (!changed) return;
    for (const UndoStep& dropped : redo_) bytes_ -= dropped.bytes;
    redo_.clear();
    unavailable_.clear();
    step.before.shrink_to_fit();
    step.after.shrink_to_fit();
    step.times.shrink_to_fit();
    step.texts.shrink_to_fit();
    step.bytes = BytesOf(step);
    step.serial = ++lastSerial_;
    bytes_ += step.bytes;
    undo_.push_back(std::move(step));
    ++stepsKept_;
    DropOldest();
}

void UndoHistory::DropOldest() {
    // The newest step is kept, so that the last change can be undone.
    while (bytes_ > limit_ && undo_.size() > 1) DropOldestGroup();
}

void UndoHistory::DropOldestGroup() {
    do {
        bytes_ -= undo_.front().bytes;
        // Undoing every step now ends where the dropped step left the song.
        bottom_ = undo_.front().serial;
        undo_.pop_front();
    } while (!undo_.empty() && undo_.front().joinsPrevious && undo_.size() > 1);
    if (!undo_.empty()) undo_.front().joinsPrevious = false;
}

void UndoHistory::SetLimit(size_t bytes) {
    limit_ = bytes;
    DropOldest();
}

void UndoHistory::Apply(Song& song, const UndoStep& step, bool forward) {
    for (const RecordImage& image : forward ? step.after : step.before) {
        MidiEvent& e = song.Record(image.index);
        e.prev = image.prev;
        e.next = image.next;
        e.time = image.time;
        e.status = image.status;
        e.data1 = image.data1;
        e.data2 = image.data2;
        e.track = image.track;
        e.partner = image.partner;
        e.wordIndex = image.wordIndex;
        if (image.text == 0) {
            e.text = EventText();
        } else {
            e.text = step.texts[image.text - 1];
        }
    }
    for (const TimeChange& change : step.times) song.Record(change.index).time = forward ? change.after : change.before;
    const SongValues& v = forward ? step.valuesAfter : step.valuesBefore;
    song.highestIndex_ = v.highestIndex;
    song.header_.division = v.division;
    song.header_.beatsPerBar = v.beatsPerBar;
    song.header_.beatUnit = v.beatUnit;
    song.header_.tempoBpm = v.tempoBpm;
    song.lyricEventType = v.lyricEventType;
    song.fileFormat = v.fileFormat;
    song.trackCount = v.trackCount;
}

bool UndoHistory::Undo(Song& song) {
    if (undo_.empty()) return false;
    for (;;) {
        UndoStep step = std::move(undo_.back());
        undo_.pop_back();
        Apply(song, step, false);
        const bool joined = step.joinsPrevious;
        redo_.push_back(std::move(step));
        if (!joined || undo_.empty()) break;
    }
    return true;
}

bool UndoHistory::Redo(Song& song) {
    if (redo_.empty()) return false;
    do {
        UndoStep step = std::move(redo_.back());
        redo_.pop_back();
        Apply(song, step, true);
        undo_.push_back(std::move(step));
    } while (!redo_.empty() && redo_.back().joinsPrevious);
    return true;
}

void UndoHistory::ClearRedo() {
    for (const UndoStep& dropped : redo_) bytes_ -= dropped.bytes;
    redo_.clear();
}

void UndoHistory::Clear() {
    // The song as it stands is a place of its own, saved only if the mark was where it stands.
    const bool saved = AtSavedMark();
    bottom_ = ++lastSerial_;
    savedMark_ = saved ? bottom_ : kNowhere;
    // The memory goes back too, not only the steps: a new song starts from nothing.
    std::deque<UndoStep>().swap(undo_);
    std::vector<UndoStep>().swap(redo_);
    bytes_ = 0;
    depth_ = 0;
    open_ = UndoStep{};
    tooLarge_ = false;
    openTextBytes_ = 0;
    DropJournal();
    unavailable_.clear();
    std::vector<uint64_t>().swap(touchedBits_);
}

void UndoHistory::RecodeStatus(int16_t from, int16_t to) {
    auto recode = [from, to](UndoStep& step) {
        for (auto* images : {&step.before, &step.after}) {
            for (RecordImage& image : *images) {
                if (image.status == from) image.status = to;
            }
        }
        for (SongValues* values : {&step.valuesBefore, &step.valuesAfter}) values->lyricEventType = to;
    };
    for (UndoStep& step : undo_) recode(step);
    for (UndoStep& step : redo_) recode(step);
}

std::string UndoHistory::UndoCaption() const {
    if (depth_ > 0 && !open_.joinsPrevious) return "Undo " + open_.name;
    for (auto step = undo_.rbegin(); step != undo_.rend(); ++step) {
        if (!step->joinsPrevious) return "Undo " + step->name;
    }
    return {};
}

std::string UndoHistory::RedoCaption() const {
    return redo_.empty() ? std::string() : "Redo " + redo_.back().name;
}

}  // namespace corvane
