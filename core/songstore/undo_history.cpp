#include "core/songstore/undo_history.h"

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

size_t BytesOf(const UndoStep& step) {
    size_t bytes = sizeof(UndoStep) + step.name.capacity() + step.mergeKey.capacity();
    bytes += (step.before.capacity() + step.after.capacity()) * sizeof(RecordImage);
    bytes += step.times.capacity() * sizeof(TimeChange);
    bytes += step.texts.capacity() * sizeof(std::string);
    for (const std::string& text : step.texts) bytes += text.capacity() > 15 ? text.capacity() + 1 : 0;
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

void UndoHistory::Begin(std::string_view name, std::string_view mergeKey, bool join, bool keepEmpty,
                        const Song& song) {
    if (depth_++ > 0) return;
    open_ = UndoStep{};
    open_.name = name;
    open_.keepEmpty = keepEmpty && !join;
    open_.mergeKey = mergeKey;
    open_.joinsPrevious = join || (!mergeKey.empty() && redo_.empty() && !undo_.empty() && undo_.back().mergeKey == mergeKey);
    open_.valuesBefore = ValuesOf(song);
}

void UndoHistory::SaveBefore(int32_t index, const MidiEvent& record) {
    const size_t word = static_cast<size_t>(index) >> 6;
    if (word >= touchedBits_.size()) touchedBits_.resize(word + 1 + touchedBits_.size() / 2, 0);
    touchedBits_[word] |= uint64_t{1} << (index & 63);
    open_.before.push_back(Image(index, record, open_.texts));
}

void UndoHistory::End(const Song& song) {
    if (depth_ == 0 || --depth_ > 0) return;
    UndoStep step = std::move(open_);
    open_ = UndoStep{};
    step.valuesAfter = ValuesOf(song);

    // The new image of every saved record; records that came back as they were are dropped,
    // and records that only moved in time keep just their two times.
    std::vector<RecordImage> before;
    before.swap(step.before);
    std::vector<std::string> texts;
    texts.swap(step.texts);
    auto textOf = [&texts](const RecordImage& image) -> const std::string& {
        static const std::string none;
        return image.text == 0 ? none : texts[image.text - 1];
    };
    auto keepText = [&step](RecordImage& image, const std::string& text) {
        if (image.text == 0) return;
        step.texts.push_back(text);
        image.text = static_cast<uint32_t>(step.texts.size());
    };
    for (RecordImage& old : before) {
        touchedBits_[static_cast<size_t>(old.index) >> 6] = 0;
        const MidiEvent& record = song.Record(old.index);
        std::vector<std::string> newText;
        RecordImage now = Image(old.index, record, newText);
        const std::string& nowText = newText.empty() ? textOf(now) : newText.front();
        const std::string& oldText = textOf(old);
        if (SameRecord(old, oldText, now, nowText, false)) {
            if (old.time != now.time) step.times.push_back({old.index, old.time, now.time});
            continue;
        }
        keepText(old, oldText);
        keepText(now, nowText);
        step.before.push_back(old);
        step.after.push_back(now);
    }

    const bool changed = step.keepEmpty || !step.before.empty() || !step.times.empty() || step.valuesBefore != step.valuesAfter;
    // A change that joins nothing leaves nothing to undo; a step that changed nothing is no step.
    if (!changed || (step.joinsPrevious && undo_.empty())) {
        if (changed) {
            // The redo steps no longer fit the song.
            for (const UndoStep& dropped : redo_) bytes_ -= dropped.bytes;
            redo_.clear();
        }
        return;
    }
    for (const UndoStep& dropped : redo_) bytes_ -= dropped.bytes;
    redo_.clear();
    step.before.shrink_to_fit();
    step.after.shrink_to_fit();
    step.times.shrink_to_fit();
    step.texts.shrink_to_fit();
    step.bytes = BytesOf(step);
    bytes_ += step.bytes;
    undo_.push_back(std::move(step));
    DropOldest();
}

void UndoHistory::DropOldest() {
    // The newest step is always kept, so that the last change can be undone however large it was.
    while (bytes_ > limit_ && undo_.size() > 1) {
        do {
            bytes_ -= undo_.front().bytes;
            undo_.pop_front();
        } while (!undo_.empty() && undo_.front().joinsPrevious && undo_.size() > 1);
        if (!undo_.empty()) undo_.front().joinsPrevious = false;
    }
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

void UndoHistory::Clear() {
    // The memory goes back too, not only the steps: a new song starts from nothing.
    std::deque<UndoStep>().swap(undo_);
    std::vector<UndoStep>().swap(redo_);
    bytes_ = 0;
    depth_ = 0;
    open_ = UndoStep{};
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
