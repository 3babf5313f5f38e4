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
// An all-notes-off control change on each channel at the start of the bar, after every event
// already there.
void InsertAllNotesOff(Song& song, int32_t bar);
// Copies bars from .. thru into the clipboard (times counted from the start of `from`); a cut
// also takes them out of the song and closes the gap. A cut is an undo step; a copy's notes-off
// join the last step.
void CopyBars(Song& song, int32_t from, int32_t thru, bool cut);
// Inserts the clipboard in front of the bar and moves the rest of the song on by its length:
// the undo step "paste".
void PasteBars(Song& song, int32_t bar);

// The bar numbers typed in the Copy, Cut and Paste dialogs.
enum class BarsCheck { Ok, Ignore, BadFrom, BadThru, BadRange };
// "From" and "Thru": Ignore when either is over 9999 (nothing happens), else the message to show.
BarsCheck CheckBarRange(const std::string& fromText, const std::string& thruText, int32_t& from, int32_t& thru);
// "Insert at bar:": Ignore over 9999, BadFrom below 1 ("Bar invalid").
BarsCheck CheckBar(const std::string& text, int32_t& bar);
// The message for a failed check; empty for Ok and Ignore.
std::string BarsCheckMessage(BarsCheck check, bool single);

}  // namespace corvane
