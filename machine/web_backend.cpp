// The web page: the screen drawn into the page's canvas through the palette, paced on the
// page's own clock at 70 Hz by its animation frames, keys from the page's keyboard. The run's
// blocking waits become waits for the next animation frame (the build suspends the run there
// and resumes it from the frame's callback). On the page's fast clock (a test hook) the clock is
// virtual, as headless, and the run only lets the page draw now and then.
#include <emscripten.h>

#include <cstring>

#include "control/lifecycle.hpp"
#include "machine/backend.hpp"
#include "machine/display.hpp"
#include "machine/display_backend.hpp"
#include "machine/display_events.hpp"
#include "machine/keyboard.hpp"
#include "machine/pacing.hpp"
#include "machine/web_clock.hpp"

// clang-format off
EM_JS(void, PageShow, (const std::uint8_t* rgba), { Module.lumenPage.show(rgba); });
EM_ASYNC_JS(double, PageNextFrame, (), { return await Module.lumenPage.nextFrame(); });
EM_ASYNC_JS(void, PageYield, (), { await Module.lumenPage.yieldNow(); });
EM_JS(void, PageSetKeyNames, (const char* list), {
  Module.lumenPage.setKeyNames(UTF8ToString(list));
});
EM_JS(int, PageNextInput, (int* fields), { return Module.lumenPage.nextInput(fields); });
EM_JS(void, PageSaveShown, (), { Module.lumenPage.saveShown(); });
EM_JS(void, PageKeyTaken, (double event, int code), { Module.lumenPage.keyTaken(event, code); });
EM_JS(void, PageEventsShown, (double events), { Module.lumenPage.eventsShown(events); });
EM_JS(int, PageFastClock, (), { return Module.lumenPage.fastClock ? 1 : 0; });
EM_JS(int, PageHoldsAt, (double event), { return Module.lumenPage.holdsAt(event) ? 1 : 0; });
EM_JS(int, PageHolding, (), { return Module.lumenPage.holding ? 1 : 0; });
// clang-format on

namespace {
// The page's clock; started when the display opens.
WebClock clock;
// True on the page's fast clock: the refreshes are a counter, as headless.
bool fast = false;
// The fast clock's refresh counter.
std::uint64_t virtualRefresh = 0;
// Page time of the last time the fast clock let the page draw.
double lastYield = 0;
// The longest the fast clock keeps the page from drawing and taking input, in milliseconds.
constexpr double kFastYieldMs = 30;
// The screen as canvas pixels (R, G, B, A bytes) and what it was made from; remade only when
// the screen or the palette has changed.
std::uint8_t rgba[kScreenWidth * kScreenHeight * 4];
Block shownScreen{};
Palette shownPalette{};
bool shownValid = false;

// The page's keys the demo tells apart, by their DOM codes; the page hands each key over as its
// index here.
constexpr const char* kKeyNames = "Escape,F12";
enum PageKey { kPageEscape, kPageF12 };

// One key or click from the page, nine numbers as the page queues them: the kind (1 a key, 2 a
// click), the key's index in kKeyNames (-1 any other key), down, repeat, Alt held, and a click's
// x, y on a picture of width x height.
enum PageField { kKind, kKey, kDown, kRepeat, kAlt, kX, kY, kWidth, kHeight, kFields };

std::uint8_t PortCode(int key, bool down) {
  if (key == kPageEscape) return down ? kEscPress : kEscRelease;
  if (key == kPageF12) return down ? kF12Press : kF12Release;
  return down ? kOtherPress : kOtherRelease;
}

bool Open() {
  PageSetKeyNames(kKeyNames);
  fast = PageFastClock() != 0;
  virtualRefresh = RefreshCount();
  lastYield = emscripten_get_now();
  StartWebClock(clock, emscripten_get_now(), RefreshCount());
  return true;
}

void Close() {}

void Present(const std::uint8_t* screen, const std::uint8_t* palette) {
  if (shownValid && std::memcmp(shownScreen.data(), screen, kScreenBytes) == 0 &&
      std::memcmp(shownPalette.data(), palette, shownPalette.size()) == 0)
    return;
  std::memcpy(shownScreen.data(), screen, kScreenBytes);
  std::memcpy(shownPalette.data(), palette, shownPalette.size());
  shownValid = true;
  std::uint32_t colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = 0xFF000000u | (std::uint32_t{Widen6(palette[i * 3 + 2])} << 16) |
                 (std::uint32_t{Widen6(palette[i * 3 + 1])} << 8) | Widen6(palette[i * 3]);
  // Little-endian words: R, G, B, A in memory, as the canvas takes them.
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    const std::uint32_t c = colours[screen[i]];
    std::memcpy(rgba + i * 4, &c, 4);
  }
  PageShow(rgba);
}

void Pump() {
  int in[kFields];
  while (PageNextInput(in)) {
    if (in[kKind] != 1) continue;
    // The frame on screen (the page keeps it), before the key reaches the port.
    if (in[kKey] == kPageF12 && in[kDown] && !in[kRepeat]) PageSaveShown();
    // Every key reaches the keyboard port, as on the machine the demo was made for.
    const std::uint8_t code = PortCode(in[kKey], in[kDown] != 0);
    PageKeyTaken(static_cast<double>(DisplayEventCount() - 1), code);
    KeyEvent(code);
  }
}

// The test hook's held events: the page shows event K until it lets the run go on.
void HoldIfAsked(std::uint64_t last) {
  const auto event = static_cast<double>(DisplayEventCount() - 1);
  if (!PageHoldsAt(event)) return;
  // Keys pressed while held take effect right after the held event.
  while (PageHolding()) {
    PageNextFrame();
    Pump();
  }
  StartWebClock(clock, emscripten_get_now(), last);
}

std::uint64_t WaitRefresh(std::uint64_t last) {
  HoldIfAsked(last);
  if (fast) {
    virtualRefresh = NextRefresh(virtualRefresh, last);
    if (emscripten_get_now() - lastYield >= kFastYieldMs) {
      PageYield();
      lastYield = emscripten_get_now();
      PageEventsShown(static_cast<double>(DisplayEventCount()));
      Pump();
    }
    return virtualRefresh;
  }
  const std::uint64_t target = WebWaitTarget(clock, emscripten_get_now(), last);
  while (!RefreshDue(clock, target)) {
    AnimationFrame(clock, PageNextFrame());
    Pump();
    CheckQuitRequest();
  }
  ResumeAt(clock, target, emscripten_get_now());
  PageEventsShown(static_cast<double>(DisplayEventCount()));
  return target;
}

std::uint64_t CurrentRefresh() {
  return fast ? virtualRefresh : CurrentWebRefresh(clock, emscripten_get_now());
}

const char* Error() { return ""; }

// The player's window controls are the page's own: nothing is queued here.
void Resync() {}
void Idle() {}
void ShowBar(const BarView*) {}
bool NextInput(InputEvent&) { return false; }
void SaveShown() {}

const Backend page{Open,  Close,  Present, WaitRefresh, CurrentRefresh, Pump,
                   Error, Resync, Idle,    ShowBar,     NextInput,      SaveShown};
}  // namespace

const Backend& DisplayBackend() { return page; }
