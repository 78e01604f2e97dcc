// SPDX-License-Identifier: MIT
#pragma once
// The window's picture put on an X server from a segment of memory the demo shares with it, as
// SDL's window surface does it, but without waiting on the server: the surface asks the server
// for a reply after each frame and waits for it, which wakes both twice a frame; here the server
// says with an event when it has taken a frame, and the window's events bring that in before the
// next one. The pixels the window shows are the same as the surface's; the segment may hold fewer
// rows than the window shows, each put where the caller says (a row put twice is kept once).
//
// The window system's headers stay in x11_picture.cpp: their names clash with the program's.
#include <cstdint>

struct SDL_Window;

// Sets the picture up for `window`; false when the window is not an X11 one, or the server
// cannot share memory with the demo or refuses a step (the caller then uses the surface).
bool StartX11Picture(SDL_Window* window);
// Releases what StartX11Picture made; before the window is destroyed.
void StopX11Picture();
bool X11PictureStarted();

// The picture's pixels (0x..RRGGBB), `width` x `height`, rows `width` pixels apart, holding
// what the last frame left in them, once the server has finished reading them; null when the
// server cannot have memory of that size. What a frame writes is shown by PutX11Rows.
std::uint32_t* X11PictureRows(int width, int height);
// The window black from (0, 0) to (width, height).
void ClearX11Window(int width, int height);
// `count` rows of the picture from row `first` on, shown from (x, y) of the window down.
void PutX11Rows(int first, int count, int x, int y);
// Everything put goes to the server now.
void FlushX11Picture();
