#pragma once

#include <cstdint>
#include <functional>

#include "core/playback/player.h"

namespace corvane {

class Clock;
class Page;
class Song;

// The karaoke page while a song plays: colours each syllable as its time comes, lets the page
// creep up so that the line being sung stays in view, and puts the page back at a stop.
class PageFollower : public PlayerListener {
public:
    static constexpr uint32_t kSungColour = 238;  // red

    PageFollower(const Song& song, Page& page, Clock& clock) : song_(song), page_(page), clock_(clock) {}

    // What the page's widget must redraw; each may be left empty.
    std::function<void()> pageChanged;        // the page's top and many label colours changed
    std::function<void()> pageMoved;          // the page's top changed
    std::function<void(int32_t)> labelChanged;  // one label's colour changed

    void Starting(const Player& player) override;
    bool Waiting(const Player& player) override { return FollowPage(player.IsPlaying()); }
    void EventDue(const Player& player, int32_t event) override;
    void Stopped(const Player& player) override;

    // After the user stopped the song: the page shows the last labelled event before the one
    // that was to come next.
    void ShowStopPosition(const Player& player);

    int32_t FollowLabel() const { return followLabel_; }  // the label the page follows
    int32_t FollowTime() const { return followTime_; }

    // One step of the page's creep: one step of 3 twips for every millisecond of the clock since
    // the last step (one after a pause). Tells whether it still has to move.
    bool FollowPage(bool playing);

private:
    friend struct PageFollowerTestAccess;  // tests place the follower directly
    void MarkSung(int32_t event);
    void Call(const std::function<void()>& f) {
        if (f) f();
    }

    const Song& song_;
    Page& page_;
    Clock& clock_;
    int32_t followLabel_ = 0;
    int32_t followTime_ = 0;
    uint32_t lastFollowTick_ = 0;
    bool following_ = false;  // the last FollowPage got past its guards
};

}  // namespace corvane
