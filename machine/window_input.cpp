// SPDX-License-Identifier: MIT
#include "machine/window_input.hpp"

#include <deque>

#include "base/lifecycle.hpp"
#include "machine/keyboard.hpp"
#include "machine/window_parts.hpp"

namespace {
// Keys and clicks not yet taken by the player, oldest first; filled by PumpWindowEvents.
std::deque<InputEvent> input;

std::uint8_t KeyCode(SDL_Scancode key, bool down) {
  if (key == SDL_SCANCODE_ESCAPE) return down ? kEscPress : kEscRelease;
  if (key == SDL_SCANCODE_F12) return down ? kF12Press : kF12Release;
  return down ? kOtherPress : kOtherRelease;
}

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
    default:
      return KeyName::kOther;
  }
}

// A click, from window coordinates to the picture's pixels.
void Clicked(int x, int y) {
  int windowWidth = 0, windowHeight = 0, outWidth = 0, outHeight = 0;
  SDL_GetWindowSize(Window().window, &windowWidth, &windowHeight);
  // The picture lies in the renderer's output, or without a renderer in the window's surface.
  if (Window().renderer ? SDL_GetRendererOutputSize(Window().renderer, &outWidth, &outHeight) != 0
                        : (outWidth = windowWidth, outHeight = windowHeight, false))
    return;
  if (windowWidth <= 0 || windowHeight <= 0 || Window().area.width <= 0) return;
  InputEvent e;
  e.click = true;
  e.x = static_cast<int>(static_cast<long>(x) * outWidth / windowWidth) - Window().area.x;
  e.y = static_cast<int>(static_cast<long>(y) * outHeight / windowHeight) - Window().area.y;
  e.width = Window().area.width;
  e.height = Window().area.height;
  // The picture is drawn at whole columns; the texture may be a little narrower than the area.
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
        Window().stale = true;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        InputEvent in;
        in.key = NameOf(e.key.keysym);
        in.down = down;
        in.repeat = e.key.repeat != 0;
        in.port = KeyCode(e.key.keysym.scancode, down);
        if (down && !in.repeat && (in.key == KeyName::kF11 || in.key == KeyName::kAltEnter))
          ToggleFullScreen();
        input.push_back(in);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) Clicked(e.button.x, e.button.y);
        break;
      default:
        break;
    }
  }
}

bool NextWindowInput(InputEvent& e) {
  if (input.empty()) return false;
  e = input.front();
  input.pop_front();
  return true;
}
