// SPDX-License-Identifier: MIT
#include "machine/pacing.hpp"

#include "machine/active_backend.hpp"
#include "machine/display.hpp"
#include "machine/display_events.hpp"
#include "machine/keyboard.hpp"
#include "base/lifecycle.hpp"
#include "machine/machine_settings.hpp"

namespace {
// The refresh the last wait returned at; written by the waits.
std::uint64_t lastRefresh = 0;
// The refresh in which a frame was last shown; unpaced frames are shown at most once in each.
std::uint64_t lastPresented = 0;
// The speed shift the player set (SetDisplaySpeed); 0 (real time) until it does.
int speedShift = 0;

void Show() { ActiveBackend().present(ScreenMemory().data(), DisplayPalette().data()); }
}  // namespace

void WaitRetrace() {
  RecordDisplayEvent('R');
  Show();
  lastRefresh = ActiveBackend().waitRefresh(lastRefresh);
  lastPresented = lastRefresh;
  DisplayEventShown();
  ActiveBackend().pump();
  CheckQuitRequest();
}

void EndFrame() {
  RecordDisplayEvent('U');
  if (CurrentMachineSettings().unpacedFree) {
    // As fast as the machine allows: show a frame only when a refresh has passed since the
    // last one, so the window is not flooded.
    const std::uint64_t now = ActiveBackend().currentRefresh();
    if (now != lastPresented) {
      Show();
      lastPresented = now;
    }
  } else {
    // Held to one frame per refresh, so the demo looks the same on every machine.
    Show();
    lastRefresh = ActiveBackend().waitRefresh(lastRefresh);
    lastPresented = lastRefresh;
  }
  DisplayEventShown();
  ActiveBackend().pump();
  CheckQuitRequest();
}

bool FrameUnseen(int events) { return !EscReleased() && NextEventsUnwatched(events); }

std::uint64_t RefreshCount() { return lastRefresh; }

void SetDisplaySpeed(int shift) { speedShift = shift; }

int DisplaySpeedShift() { return speedShift; }

std::int64_t DisplaySecondOf(std::int64_t k) {
  // Event k comes k / (70 x 2^shift) s into the events shown.
  if (speedShift <= 0) return (k << -speedShift) / kRefreshRate;
  return k / (static_cast<std::int64_t>(kRefreshRate) << speedShift);
}
