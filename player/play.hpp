// SPDX-License-Identifier: MIT
#pragma once
// The player in the window: the viewer's keys and clicks, the pause, the steps and seeks, the
// volume and the bar. The window hands it its keys and clicks and draws the bar it describes;
// the pacing calls it after every display event shown.
#include <cstdint>

#include "player/player.hpp"
#include "player/bar.hpp"

// A key event that reached the demo's port after the event shown (`escWasReleased`: the port
// held the release of Esc before it): kept, so that a seek back computes the run again under
// the same keys; when it changes what the run reads, what the look-ahead computed no longer holds.
void NoteDemoKey(std::uint8_t code, bool escWasReleased);
struct PlayerSettings {
  bool keysToDemo = false;  // every key reaches the demo's keyboard port: no player's keys
  int volume = 100;         // the starting volume in percent
  int speedShift = 0;       // the starting speed (player.hpp's StepSpeed)
};
// Registers the player among the consumers of the display events, in a run shown in real time (a
// window, the page): it puts the viewer's keys to the port again while a seek computes the run
// again, and notes the scene starts.
void StartPlayer(const PlayerSettings& settings);
// After display event `k` has been shown (and the refresh waited for): holds a pause, and
// starts a step or a seek the viewer asked for. (The player's "shown" consumer.)
void PlayerAfterEvent(std::int64_t k);
// The run has passed its last display event (and the scenes have ended): a seek toward a target
// past it lands on it (throws SeekToScene), and a viewer who paused there stays on it until
// going on, a seek back or quitting. Nothing outside a run shown in real time.
void PlayerAtRunEnd();
// Display event `k` is about to be shown: the bar tells of it. (From its "recorded" consumer.)
void PlayerShows(std::int64_t k);
bool BarShown();
BarView CurrentBarView();
// The music's volume in percent and whether it is muted.
int PlayerVolume();
bool PlayerMuted();
