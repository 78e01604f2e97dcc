// SPDX-License-Identifier: MIT
#include "machine/window_input.hpp"

#include <deque>

#include "base/lifecycle.hpp"
#include "machine/keyboard.hpp"
#include "machine/window_parts.hpp"

namespace {
// Keys and clicks not yet taken by the player, oldest first; filled by PumpWindowEvents.
std::deque<InputEvent> input;

// Goes by the physical key alone. Escape and F12 have codes of their own; all other keys share one
// press and one release code, so the port byte cannot tell them apart.
std::uint8_t KeyCode(SDL_Scancode key, bool down) {
  if (key == SDL_SCANCODE_ESCAPE) return down ? kEscPress : kEscRelease;
  if (key == SDL_SCANCODE_F12) return down ? kF12Press : kF12Release;
  return down ? kOtherPress : kOtherRelease;
}

// Scancodes are key positions, not printed letters: on an AZERTY keyboard kQ is the key marked A.
// Modifiers count for Return and slash only, so if Alt is let go first, a kAltEnter press is
// followed by a kOther release.
KeyName NameOf(const SDL_Keysym& key) {
  switch (key.scancode) {
    case SDL_SCANCODE_ESCAPE:
      return KeyName::kEscape;
    case SDL_SCANCODE_SPACE:
      return KeyName::kSpace;
    case SDL_SCANCODE_PAUSE:
      return KeyName::kPause;
    case SDL_SCANCODE_PERIOD:
      return KeyName::kPeriod;
    case SDL_SCANCODE_COMMA:
      return KeyName::kComma;
    case SDL_SCANCODE_LEFT:
      return KeyName::kLeft;
    case SDL_SCANCODE_RIGHT:
      return KeyName::kRight;
    case SDL_SCANCODE_PAGEUP:
      return KeyName::kPageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return KeyName::kPageDown;
    case SDL_SCANCODE_HOME:
      return KeyName::kHome;
    case SDL_SCANCODE_Q:
      return KeyName::kQ;
    case SDL_SCANCODE_UP:
      return KeyName::kUp;
    case SDL_SCANCODE_DOWN:
      return KeyName::kDown;
    case SDL_SCANCODE_M:
      return KeyName::kM;
    case SDL_SCANCODE_TAB:
      return KeyName::kTab;
    case SDL_SCANCODE_F11:
      return KeyName::kF11;
    case SDL_SCANCODE_F12:
      return KeyName::kF12;
    case SDL_SCANCODE_RETURN:
      return (key.mod & KMOD_ALT) ? KeyName::kAltEnter : KeyName::kOther;
    case SDL_SCANCODE_LEFTBRACKET:
      return KeyName::kLeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
      return KeyName::kRightBracket;
    case SDL_SCANCODE_SLASH:
      return (key.mod & KMOD_SHIFT) ? KeyName::kQuestion : KeyName::kOther;
    case SDL_SCANCODE_F1:
      return KeyName::kQuestion;
    default:
      return KeyName::kOther;
  }
}

// The pointer at (x, y) of the window, on the pixels the overlay is drawn on: false when the
// window shows no picture yet.
bool ToPicture(int x, int y, InputEvent& e) {
  int windowWidth = 0, windowHeight = 0, outWidth = 0, outHeight = 0;
  // Mouse events come in window units, which on a high-density display are fewer than the output's
  // pixels, so both sizes are needed.
  SDL_GetWindowSize(Window().window, &windowWidth, &windowHeight);
  // The picture lies in the renderer's output, or without a renderer in the window's surface.
  if (Window().renderer ? SDL_GetRendererOutputSize(Window().renderer, &outWidth, &outHeight) != 0
                        : (outWidth = windowWidth, outHeight = windowHeight, false))
    return false;
  const WindowParts::Canvas& c = Window().canvas;
  // Guards the divisions below; the canvas is all zeros until the first present fills it.
  if (windowWidth <= 0 || windowHeight <= 0 || c.shownWidth <= 0 || c.shownHeight <= 0)
    return false;
  // Multiplying before dividing keeps the fraction. With a window 800 wide, output 1600, c.x 80,
  // shownWidth 1440 and width 1280, x = 400 gives ox = 800 - 80 = 720 and e.x = 720 * 1280 / 1440
  // = 640.
  const long ox = static_cast<long>(x) * outWidth / windowWidth - c.x;
  const long oy = static_cast<long>(y) * outHeight / windowHeight - c.y;
  // Not clamped: a pointer on the black border can give a negative value or one past the canvas
  // size.
  e.x = static_cast<int>(ox * c.width / c.shownWidth);
  e.y = static_cast<int>(oy * c.height / c.shownHeight);
  e.width = c.width;
  e.height = c.height;
  return true;
}

// A move replaces only a move at the very back, so move, press, move stays three events and the
// press keeps its place in the order.
void Pointer(PointerKind kind, int x, int y) {
  InputEvent e;
  e.pointer = kind;
  // Leaving has no position, so it is queued even before a picture is shown; other kinds are
  // dropped then.
  if (kind != PointerKind::kLeave && !ToPicture(x, y, e)) return;
  // Moves come many to a frame: the latest stands for those not yet taken.
  if (kind == PointerKind::kMove && !input.empty() && input.back().pointer == PointerKind::kMove)
    input.back() = e;
  else
    input.push_back(e);
}

}  // namespace

void PumpWindowEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        RequestQuit();
        break;
      case SDL_WINDOWEVENT:
        // Set for every window event, whatever its kind, at the cost of one full redraw.
        Window().stale = true;
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) Pointer(PointerKind::kLeave, 0, 0);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        InputEvent in;
        in.key = NameOf(e.key.keysym);
        in.down = down;
        in.repeat = e.key.repeat != 0;
        in.port = KeyCode(e.key.keysym.scancode, down);
        // Without the repeat test, holding F11 would flip the screen back and forth. The key is
        // still queued afterwards.
        if (down && !in.repeat && (in.key == KeyName::kF11 || in.key == KeyName::kAltEnter))
          ToggleFullScreen();
        input.push_back(in);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
          Pointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerKind::kDown : PointerKind::kUp, e.button.x,
                  e.button.y);
        break;
      case SDL_MOUSEMOTION:
        Pointer(PointerKind::kMove, e.motion.x, e.motion.y);
        break;
      default:
        break;
    }
  }
}

// Takes only what PumpWindowEvents has queued, and leaves `e` untouched when it returns false.
bool NextWindowInput(InputEvent& e) {
  if (input.empty()) return false;
  e = input.front();
  input.pop_front();
  return true;
}
