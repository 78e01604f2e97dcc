// SPDX-License-Identifier: MIT
#pragma once
// The real window's parts that its files share (window_backend.cpp opens and closes them,
// window_present.cpp shows the picture in them, window_input.cpp takes their keys and clicks),
// and full screen: at the largest whole scale, centred on black, and back to the window's own
// place and size when it leaves.
#include "machine/backend.hpp"
#include "machine/frame_scale.hpp"
#include "machine/sdl_library.hpp"

struct WindowParts {
  // The window and its renderer; created by the window's opening, released by its closing.
  // Without a graphics device there is no renderer: the picture goes straight into the window's
  // own surface.
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  // The window has to be drawn anew (it was uncovered, resized or toggled, or the overlay
  // changed): the next present draws everything.
  bool stale = true;
  // The picture's place in the output, as last presented.
  PictureArea area{};
  // Where the pixels the overlay is drawn on were last shown, in the output's pixels, and how
  // many they are: the pointer is mapped through it onto the overlay's own pixels.
  struct Canvas {
    int x = 0, y = 0, shownWidth = 0, shownHeight = 0, width = 0, height = 0;
  } canvas;
  // What the player draws over the picture; null while it shows nothing.
  const Overlay* overlay = nullptr;
};

// The one window's parts.
WindowParts& Window();

// A window whose pixels the demo writes itself: 32-bit pixels 0x..RRGGBB.
bool SurfaceTakesPixels(const SDL_Surface* surface);

// The window's place and size as it opens (centred, `width` x `height`), which full screen
// puts back.
void PlaceWindow(int width, int height);
// Full screen on or off.
void ToggleFullScreen();
