#pragma once

#include <cstdint>
#include <string>

namespace corvane {

class Song;

// Edit > Undo: the last step is taken back, the tempo and the other song-wide values with it.
// The caller lays the page out again.
void UndoLastAction(Song& song);
// Edit > Redo: the step last undone is made again.
void RedoLastAction(Song& song);

// The bar clipboard. Bars count from 1 with the song's time signature.
// An all-notes-off control change on each channel at the start of the bar, in front of every
// event already there (nothing for a bar that starts past the latest tick a song can hold).
void InsertAllNotesOff(Song& song, int32_t bar);
// Copies bars from .. thru into the clipboard (times counted from the start of `from`). A copy
// leaves the song as it was; a cut, an undo step, also takes the bars out of the song, closes
// the gap and ends the notes that sounded into them where the following bars now begin.
void CopyBars(Song& song, int32_t from, int32_t thru, bool cut);
// Inserts the clipboard in front of every event at the start of the bar and moves those events
// and the rest of the song on by its length: the undo step "paste". False, with the song as it
// was and the user's message in `error`, when the song would grow past the latest tick it can hold.
bool PasteBars(Song& song, int32_t bar, std::string& error);

// The bar numbers typed in the Copy, Cut and Paste dialogs.
enum class BarsCheck { Ok, Ignore, BadFrom, BadThru, BadRange };
// "From" and "Thru": Ignore when either is over 9999 (nothing happens), else the message to show.
BarsCheck CheckBarRange(const std::string& fromText, const std::string& thruText, int32_t& from, int32_t& thru);
// "Insert at bar:": Ignore over 9999, BadFrom below 1 ("Bar invalid").
BarsCheck CheckBar(const std::string& text, int32_t& bar);
// The message for a failed check; empty for Ok and Ignore.
std::string BarsCheckMessage(BarsCheck check, bool single);

}  // namespace corvane
