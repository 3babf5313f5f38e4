/*
 * Single-word corrections on a Song's linked event list. One helper checks that a clicked event is
 * still linked, and two split a lyric's trailing spaces off for the dialog and put them back. The
 * others delete an event, insert a line break or chord after a word, and set a word's text. Each
 * edit opens an EditStep named for it before it touches the song.
 */
#include "core/lyrics/word_edits.h"

#include <utility>

#include "core/common/text_encoding.h"
#include "core/lyrics/chords.h"
#include "core/songstore/song.h"

namespace corvane {

bool EventInSong(const Song& song, int32_t event) {
    // Indices up to kLastHead are list heads, not events.
    if (event <= kLastHead || event > song.HighestIndex()) return false;
    int32_t i = event;
    while (i > kLastHead) i = song[i].prev;
    return i == SONG_LIST;
}

std::u16string_view LyricWordOf(std::u16string_view text) {
    const size_t end = text.find_last_not_of(u' ');
    // For "la  " the word is "la"; an empty or all-space text gives an empty word, since
    // find_last_not_of returns npos.
    return text.substr(0, end == std::u16string_view::npos ? 0 : end + 1);
}

std::u16string LyricTextOf(std::u16string_view typed, std::u16string_view oldText) {
    const std::u16string_view separator = oldText.substr(LyricWordOf(oldText).size());
    // A word that ends in its separator ends in it once, however many spaces were typed after it.
    std::u16string text(separator.empty() ? typed : LyricWordOf(typed));
    text += separator;
    return text;
}

void DeleteWordEvent(Song& song, int32_t event) {
    EditStep step(song, "delete");
    int32_t cursor = event;
    song.DeleteEvent(cursor);
}

int32_t InsertNewlineAfter(Song& song, int32_t event) {
    EditStep step(song, "newline");
    const int32_t added = song.InsertEvent(SONG_LIST, event, song[event].time, song.lyricEventType, 0, 0, "\r", 0);
    // On the word's own track, so that the line break stays behind it when the song is saved and reopened.
    song[added].track = std::as_const(song)[event].track;
    return added;
}

bool SetLyricText(Song& song, int32_t event, std::u16string_view text, char32_t& unencodable) {
    std::string bytes;
    // Encoding comes before the EditStep, so a character that cannot be stored opens no step and
    // leaves the text as it was.
    if (!EncodeSongText(text, song.textEncoding, bytes, unencodable)) return false;
    EditStep step(song, "edit");
    song[event].text = std::move(bytes);
    return true;
}

ChordChoice ChordChoiceOfSymbol(std::string_view caption) {
    const std::string data = ChordDataFromSymbol(caption);
    // Too short to hold the three hex fields read below, so the result is the all-zero choice.
    if (data.size() < 18) return {};
    ChordChoice choice;
    choice.root = PitchClassOfXfNote(HexByteValue(std::string_view(data).substr(9)));
    choice.type = HexByteValue(std::string_view(data).substr(12));
    const int bass = HexByteValue(std::string_view(data).substr(15));
    // The 0x7F field maps to bass 0 (none); any other field is its pitch class plus one, so class
    // 4 becomes 5.
    choice.bass = bass == 0x7F ? 0 : PitchClassOfXfNote(bass) + 1;
    // A negative field or a type past the list rejects the whole caption.
    if (choice.root < 0 || choice.type < 0 || choice.type >= kChordTypeCount || choice.bass < 0) return {};
    return choice;
}

int32_t ApplyChordChoice(Song& song, int32_t event, bool isChordEvent, const ChordChoice& choice) {
    const std::string data = ChordDataFromLists(choice.root, choice.type, choice.bass);
    EditStep step(song, "chord");
    int32_t chord = event;
    if (isChordEvent) {
        // An existing chord event only has its data replaced; no event is added.
        song[event].text = data;
    } else {
        chord = song.InsertEvent(SONG_LIST, event, song[event].time, 127, 0, 0, data, 0);
        song[chord].track = std::as_const(song)[event].track;
    }
    return chord;
}

}  // namespace corvane
