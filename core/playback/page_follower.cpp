#include "core/playback/page_follower.h"

#include <algorithm>

#include "core/page/page_layout.h"
#include "core/playback/clock.h"
#include "core/songstore/song.h"

namespace corvane {

void PageFollower::Starting(const Player&) {
    page_.top = 0;
    followLabel_ = 0;
    followTime_ = 0;
    // The tooltips come back with the next layout.
    for (int32_t n = 1; n <= page_.labelsUsed; ++n) page_.lblWord[n].tooltip = false;
    Call(pageChanged);
}

void PageFollower::EventDue(const Player&, int32_t event) { MarkSung(event); }

void PageFollower::Stopped(const Player&) {
    for (int32_t n = 1; n <= page_.labelsUsed; ++n) page_.lblWord[n].colour = 0;
    page_.top = 0;
    Call(pageChanged);
}

void PageFollower::ShowStopPosition(const Player& player) {
    if (player.PlayCursor() <= 0) return;
    // The last labelled event before the one that was to come next.
    const int32_t stopTime = song_[player.PlayCursor()].time;
    for (int32_t i = song_[SONG_LIST].next; i != 0 && song_[i].time < stopTime; i = song_[i].next) {
        if (song_[i].wordIndex > 0) followLabel_ = song_[i].wordIndex;
    }
    FollowPage(true);
}

void PageFollower::MarkSung(int32_t event) {
    const MidiEvent& e = song_[event];
    if (e.wordIndex <= 0 || e.wordIndex > page_.labelsUsed || e.text.empty() || e.text[0] == '\r') return;
    page_.lblWord[e.wordIndex].colour = kSungColour;
    if (followTime_ < e.time) {
        followLabel_ = e.wordIndex;
        followTime_ = e.time;
    }
    if (labelChanged) labelChanged(e.wordIndex);
}

bool PageFollower::FollowPage(bool playing) {
    if (!playing || followLabel_ == 0 || followLabel_ > page_.labelsUsed) {
        following_ = false;
        return false;
    }
    const PageLabel& last = page_.lblWord[page_.labelsUsed];
    const PageLabel& f = page_.lblWord[followLabel_];
    // Once the end of the lyrics and one more line are in view the page stays.
    auto endInView = [&] { return page_.viewportHeight > last.top + 2 * last.height + page_.top; };
    auto resting = [&] { return endInView() || f.top + page_.top <= f.height; };
    if (endInView()) {
        following_ = false;
        return false;
    }
    const uint32_t now = clock_.Now();
    if (now == lastFollowTick_) return !resting();
    // One step for each millisecond since the last step (one after a pause), a few hundred at most.
    const uint32_t elapsed = following_ ? now - lastFollowTick_ : 1;
    const int steps = static_cast<int>(std::min<uint32_t>(elapsed, 300));
    const int32_t before = page_.top;
    for (int step = 0; step < steps && !endInView(); ++step) {
        if (f.top + page_.top > f.height) page_.top -= 3;
        if (f.top + page_.top + f.height > page_.viewportHeight) page_.top = f.height - f.top;
    }
    lastFollowTick_ = now;
    following_ = true;
    if (page_.top != before) Call(pageMoved);
    return !resting();
}

}  // namespace corvane
