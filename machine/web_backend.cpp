// SPDX-License-Identifier: MIT
// The web page: the screen drawn into the page's canvas through the palette, paced on the
// page's own clock at 70 Hz by its animation frames, keys from the page's keyboard. The run's
// blocking waits become waits for the next animation frame (the build suspends the run there
// and resumes it from the frame's callback). On the page's fast clock (a test hook) the clock is
// virtual, as headless, and the run only lets the page draw now and then. The page queues its
// keys and what the mouse or a finger does over the picture for the player, which takes them at
// the display events; the player's bar is drawn on a layer of the page's own over the picture, at
// the size it is shown at.
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/lifecycle.hpp"
#include "machine/audio_output.hpp"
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
EM_JS(void, PageShowBar, (const std::uint32_t* band, int width, int rows), {
  Module.lumenPage.showBar(band, width, rows);
});
EM_JS(int, PagePictureWidth, (), { return Module.lumenPage.pictureSize()[0]; });
EM_JS(int, PagePictureHeight, (), { return Module.lumenPage.pictureSize()[1]; });
EM_JS(void, PageEventsShown, (double events, double musicAt, int paused), {
  Module.lumenPage.eventsShown(events, musicAt, paused);
});
EM_JS(int, PageFastClock, (), { return Module.lumenPage.fastClock ? 1 : 0; });
EM_JS(int, PageHoldsAt, (double event), { return Module.lumenPage.holdsAt(event) ? 1 : 0; });
EM_JS(int, PageHolding, (), { return Module.lumenPage.holding ? 1 : 0; });
EM_JS(void, PageToggleFullScreen, (), { Module.lumenPage.toggleFullScreen(); });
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

// The keys the player and the demo tell apart, by the page's DOM key codes; the page hands each
// key over as its index in this table (-1 for any other key).
struct PageKey {
  KeyName name;
  const char* code;
};
constexpr PageKey kPageKeys[] = {{KeyName::kEscape, "Escape"},
                                 {KeyName::kSpace, "Space"},
                                 {KeyName::kPause, "Pause"},
                                 {KeyName::kPeriod, "Period"},
                                 {KeyName::kComma, "Comma"},
                                 {KeyName::kLeft, "ArrowLeft"},
                                 {KeyName::kRight, "ArrowRight"},
                                 {KeyName::kPageUp, "PageUp"},
                                 {KeyName::kPageDown, "PageDown"},
                                 {KeyName::kHome, "Home"},
                                 {KeyName::kQ, "KeyQ"},
                                 {KeyName::kUp, "ArrowUp"},
                                 {KeyName::kDown, "ArrowDown"},
                                 {KeyName::kM, "KeyM"},
                                 {KeyName::kTab, "Tab"},
                                 {KeyName::kF11, "F11"},
                                 {KeyName::kF12, "F12"},
                                 {KeyName::kAltEnter, "Enter"},
                                 {KeyName::kLeftBracket, "BracketLeft"},
                                 {KeyName::kRightBracket, "BracketRight"},
                                 // Whatever key types `?` on the viewer's keyboard (the page
                                 // tells it by the character), as Shift+/ in the window.
                                 {KeyName::kQuestion, "?"},
                                 {KeyName::kQuestion, "F1"}};

std::string KeyCodeList() {
  std::string list;
  for (const PageKey& k : kPageKeys) list += (list.empty() ? "" : ",") + std::string(k.code);
  return list;
}

// One input from the page, nine numbers as the page queues them: the kind (PageInput), the key's
// index in kPageKeys, down, repeat, Alt held, and the pointer's x, y on the picture as shown, of
// width x height device pixels.
enum PageField { kKind, kKey, kDown, kRepeat, kAlt, kX, kY, kWidth, kHeight, kFields };
// A key, or the mouse or a finger over the picture: moved, its button went down (a finger
// touched), up, or it left the picture.
enum PageInput { kKeyInput = 1, kPointerMove, kPointerDown, kPointerUp, kPointerLeave };

KeyName NameOf(int index, bool alt) {
  if (index < 0 || index >= static_cast<int>(std::size(kPageKeys))) return KeyName::kOther;
  // Enter is the page's full-screen key only with Alt held.
  if (kPageKeys[index].name == KeyName::kAltEnter && !alt) return KeyName::kOther;
  return kPageKeys[index].name;
}

std::uint8_t PortCode(KeyName key, bool down) {
  if (key == KeyName::kEscape) return down ? kEscPress : kEscRelease;
  if (key == KeyName::kF12) return down ? kF12Press : kF12Release;
  return down ? kOtherPress : kOtherRelease;
}

// What the player draws over the picture while it shows something, and its band as drawn for
// the page's layer.
const Overlay* overlay = nullptr;
std::vector<std::uint32_t> band;

bool Open() {
  PageSetKeyNames(KeyCodeList().c_str());
  fast = PageFastClock() != 0;
  virtualRefresh = RefreshCount();
  lastYield = emscripten_get_now();
  clock.speedShift = DisplaySpeedShift();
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

// The page queues its input itself; the player takes it at its display events.
void Pump() {}

bool NextInput(InputEvent& e) {
  int in[kFields];
  if (!PageNextInput(in)) return false;
  e = InputEvent{};
  if (in[kKind] >= kPointerMove && in[kKind] <= kPointerLeave) {
    constexpr PointerKind kKinds[] = {PointerKind::kMove, PointerKind::kDown, PointerKind::kUp,
                                      PointerKind::kLeave};
    e.pointer = kKinds[in[kKind] - kPointerMove];
    e.x = in[kX];
    e.y = in[kY];
    e.width = in[kWidth];
    e.height = in[kHeight];
    return true;
  }
  e.key = NameOf(in[kKey], in[kAlt] != 0);
  e.down = in[kDown] != 0;
  e.repeat = in[kRepeat] != 0;
  e.port = PortCode(e.key, e.down);
  return true;
}

// The keys that reach the demo's port, for the page's tests.
void KeyToDemo(std::int64_t event, std::uint8_t code) {
  PageKeyTaken(static_cast<double>(event), code);
}

// The overlay's band at the size the picture is shown at now; black (the page shows it half
// transparent) under the lettering and the timeline.
void DrawOverlayLayer() {
  if (!overlay) {
    PageShowBar(nullptr, 0, 0);
    return;
  }
  const int width = std::max(1, PagePictureWidth()), height = std::max(1, PagePictureHeight());
  const int rows = std::clamp(overlay->rows(width, height), 0, height);
  band.assign(static_cast<std::size_t>(width) * rows, 0);
  if (rows > 0) overlay->draw(band.data(), height - rows, width, height, width * 4);
  // 0x..RRGGBB words to R, G, B, A bytes; what stayed black is the page's shade.
  for (std::uint32_t& p : band)
    p = p == 0 ? 0 : 0xFF000000u | ((p & 0xFF) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFF);
  PageShowBar(band.data(), width, rows);
}

void ShowOverlay(const Overlay* shown) {
  if (!shown && !overlay) return;
  overlay = shown;
  DrawOverlayLayer();
}

void SaveShown() { PageSaveShown(); }

// What the page's tests read: the display events so far, where the music is, and whether the
// run holds still.
void TellPage(bool paused) {
  const double musicAt = AudioOutputFormat().rate > 0 ? AudioMusicSeconds() : 0;
  PageEventsShown(static_cast<double>(DisplayEventCount()), musicAt, paused ? 1 : 0);
}

// While paused: the next animation frame.
void Idle() {
  TellPage(true);
  PageNextFrame();
}

void Resync() {
  virtualRefresh = RefreshCount();
  clock.speedShift = DisplaySpeedShift();
  StartWebClock(clock, emscripten_get_now(), RefreshCount());
}

// The test hook's held events: the page shows event K until it lets the run go on.
void HoldIfAsked(std::uint64_t last) {
  const auto event = static_cast<double>(DisplayEventCount() - 1);
  if (!PageHoldsAt(event)) return;
  // Keys pressed while held take effect right after the held event.
  while (PageHolding()) PageNextFrame();
  StartWebClock(clock, emscripten_get_now(), last);
}

std::uint64_t WaitRefresh(std::uint64_t last) {
  HoldIfAsked(last);
  if (fast) {
    virtualRefresh = NextRefresh(virtualRefresh, last);
    if (emscripten_get_now() - lastYield >= kFastYieldMs) {
      PageYield();
      lastYield = emscripten_get_now();
      TellPage(false);
    }
    return virtualRefresh;
  }
  const std::uint64_t target = WebWaitTarget(clock, emscripten_get_now(), last);
  while (!RefreshDue(clock, target)) {
    AnimationFrame(clock, PageNextFrame());
    CheckQuitRequest();
  }
  ResumeAt(clock, target, emscripten_get_now());
  TellPage(false);
  return target;
}

std::uint64_t CurrentRefresh() {
  return fast ? virtualRefresh : CurrentWebRefresh(clock, emscripten_get_now());
}

const char* Error() { return ""; }

// The bar's full-screen button: the page asks the browser, which allows it only after the
// viewer's gesture. The player takes the button's release at the next display event (paused: at
// the next animation frame), a moment after the browser saw it, well within the few seconds
// that a gesture counts for.
void ToggleFullScreen() { PageToggleFullScreen(); }

const Backend page{Open,      Close,     Present, WaitRefresh, CurrentRefresh,
                   Pump,      Error,     Resync,  Idle,        ShowOverlay,
                   NextInput, SaveShown, nullptr, KeyToDemo,   ToggleFullScreen};
}  // namespace

const Backend& DisplayBackend() { return page; }
