// SPDX-License-Identifier: MIT
#include "machine/window_parts.hpp"

#include <algorithm>
#include <string>

namespace {
// The window's parts; written by the window's files as each says.
WindowParts parts;
// The window's place and size before it went full screen, put back when it leaves it.
SDL_Rect windowed{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 0, 0};
// Full screen now, and whether it was made by covering the display with the window itself (no
// window manager); set by ToggleFullScreen.
bool fullScreen = false;
bool coveringByHand = false;

// True when a window manager looks after the window: it then has a frame around it. Without one
// (a bare X server), SDL's full screen asks a manager that is not there, keeps the window as it
// was and draws as if it were full screen.
bool Managed() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string(driver) != "x11") return true;
  int top = 0, left = 0, bottom = 0, right = 0;
  return SDL_GetWindowBordersSize(parts.window, &top, &left, &bottom, &right) == 0 &&
         top + left + bottom + right > 0;
}
}  // namespace

WindowParts& Window() { return parts; }

bool SurfaceTakesPixels(const SDL_Surface* surface) {
  return surface && surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 &&
         surface->format->Gmask == 0xFF00 && surface->format->Bmask == 0xFF;
}

void PlaceWindow(int width, int height) {
  windowed = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height};
}

// Full screen at the largest whole scale, centred on black (presenting does that for any
// output); leaving it puts the window back where and as large as it was, which a window manager
// may not do, and without one nothing does. Without a manager, full screen is the window itself
// made to cover the display.
void ToggleFullScreen() {
  SDL_Window* window = parts.window;
  if (!fullScreen) {
    SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
    SDL_GetWindowSize(window, &windowed.w, &windowed.h);
    coveringByHand = !Managed();
    if (coveringByHand) {
      SDL_Rect bounds{};
      SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &bounds);
      SDL_SetWindowBordered(window, SDL_FALSE);
      SDL_SetWindowPosition(window, bounds.x, bounds.y);
      SDL_SetWindowSize(window, bounds.w, bounds.h);
    } else {
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    fullScreen = true;
  } else {
    if (coveringByHand) {
      SDL_SetWindowBordered(window, SDL_TRUE);
    } else {
      SDL_SetWindowFullscreen(window, 0);
    }
    SDL_SetWindowSize(window, windowed.w, windowed.h);
    SDL_SetWindowPosition(window, windowed.x, windowed.y);
    fullScreen = false;
  }
  parts.stale = true;
}
