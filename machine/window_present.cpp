// SPDX-License-Identifier: MIT
#include "machine/window_present.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "machine/display.hpp"
#include "machine/frame_scale.hpp"
#include "machine/machine_settings.hpp"
#include "machine/window_parts.hpp"
#include "machine/x11_picture.hpp"

namespace {
// The renderer's streaming texture the screen is scaled into; remade when the size it is shown
// at changes, released by DropPresenting.
SDL_Texture* texture = nullptr;
int textureWidth = 0, textureHeight = 0;
// The palette as pixels, rebuilt by presenting when the palette has changed.
RgbTable colours;
// What the window shows now; presenting skips a frame that shows the same again, unless the
// window has to be drawn anew.
Block shownScreen{};

// The largest whole-scale picture of the screen's shape that fits the output, centred.
SDL_Rect PictureRect(int outWidth, int outHeight) {
  PictureArea& area = Window().area;
  area = PictureAreaFor(outWidth, outHeight, CurrentMachineSettings().squarePixels);
  return SDL_Rect{area.x, area.y, area.width, area.height};
}

// The palette and screen are what the window shows already (and nothing asks for it anew).
bool ShowsAlready(const std::uint8_t* screen, const std::uint8_t* palette) {
  return !Window().stale && colours.valid &&
         std::memcmp(colours.source.data(), palette, colours.source.size()) == 0 &&
         std::memcmp(shownScreen.data(), screen, kScreenBytes) == 0;
}

// The rows of the surface's picture that change from the frame shown to this one, as
// rectangles to send: each run of changed screen rows scaled again, and nothing else.
// With `fold`, the rows go to the lines it keeps them in.
int ScaleChangedRows(const std::uint8_t* screen, const RgbTable& before, std::uint32_t* pixels,
                     const SDL_Rect& dest, int pitch, SDL_Rect* rects,
                     const FoldedRows* fold = nullptr) {
  bool changed[kScreenHeight];
  if (ChangedRows(shownScreen.data(), before.colour, screen, colours.colour, changed) == 0)
    return 0;
  int count = 0;
  for (int row = 0; row < kScreenHeight;) {
    if (!changed[row]) {
      ++row;
      continue;
    }
    const int first = row;
    while (row < kScreenHeight && changed[row]) ++row;
    const RowSpan span =
        fold ? ScaleFoldedRows(screen, colours, pixels, dest.w, pitch, *fold, first, row)
             : ScaleFrameRows(screen, colours, pixels, dest.w, dest.h, pitch, first, row);
    // A blended line between two runs belongs to both: the rectangles then touch.
    if (count > 0 && rects[count - 1].y + rects[count - 1].h >= dest.y + span.first) {
      rects[count - 1].h = dest.y + span.end - rects[count - 1].y;
    } else {
      rects[count++] = SDL_Rect{dest.x, dest.y + span.first, dest.w, span.end - span.first};
    }
  }
  return count;
}

// The picture's place in a window of `width` x `height`, narrowed to a whole number of output
// columns per screen column, so that each is repeated alike, and centred.
SDL_Rect WholeColumnsRect(int width, int height) {
  SDL_Rect dest = PictureRect(width, height);
  const int scaled = std::max(1, dest.w / kScreenWidth) * kScreenWidth;
  dest.x += (dest.w - scaled) / 2;
  dest.w = scaled;
  return dest;
}

// Without a renderer: the picture scaled into the window's surface, whole columns and every
// row, centred on black. The surface keeps what it shows, so a frame rewrites and sends only the
// rows that change, unless the window has to be drawn anew or the bar lies over the picture.
void PresentOnSurface(const std::uint8_t* screen, const std::uint8_t* palette) {
  SDL_Surface* surface = SDL_GetWindowSurface(Window().window);
  if (!SurfaceTakesPixels(surface)) return;
  const bool stale = Window().stale;
  if (ShowsAlready(screen, palette)) return;
  Window().stale = false;
  const RgbTable before = colours;
  UpdateRgbTable(colours, palette);
  SDL_Rect dest = WholeColumnsRect(surface->w, surface->h);
  if (dest.w > surface->w || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)) {
    std::memcpy(shownScreen.data(), screen, kScreenBytes);
    Window().stale = true;
    return;
  }
  Window().canvas = {dest.x, dest.y, dest.w, dest.h, dest.w, dest.h};
  auto* pixels = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                  std::ptrdiff_t{dest.y} * surface->pitch +
                                                  std::ptrdiff_t{dest.x} * 4);
  const bool whole = stale || Window().overlay || !before.valid;
  SDL_Rect rects[kScreenHeight];
  int count = 1;
  rects[0] = dest;
  if (whole) {
    if (stale) SDL_FillRect(surface, nullptr, 0);
    ScaleFrame(screen, colours, pixels, dest.w, dest.h, surface->pitch);
    if (Window().overlay) Window().overlay->draw(pixels, 0, dest.w, dest.h, surface->pitch);
  } else {
    count = ScaleChangedRows(screen, before, pixels, dest, surface->pitch, rects);
  }
  std::memcpy(shownScreen.data(), screen, kScreenBytes);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (stale) {
    SDL_UpdateWindowSurface(Window().window);
  } else if (count > 0) {
    SDL_UpdateWindowSurfaceRects(Window().window, rects, count);
  }
}

// The size of the picture the X server was last sent, and the lines its rows are kept in.
int pictureWidth = 0, pictureHeight = 0;
FoldedRows fold;

// Output rows [first, end) of the picture at `dest`, each stretch of them whose lines follow one
// after the other in one request.
void PutFoldedRows(int first, int end, const SDL_Rect& dest) {
  for (int y = first; y < end;) {
    const int line = fold.line[static_cast<std::size_t>(y)];
    int n = 1;
    for (int next = y + 1; next < end && fold.line[static_cast<std::size_t>(next)] == line + n;
         ++next)
      ++n;
    PutX11Rows(line, n, dest.x, dest.y + y);
    y += n;
  }
}

// Through the X server from shared memory, as on the surface, but without waiting on the server,
// and from the fewer lines the rows are kept in: the server sends the line kept twice to the
// rows that repeat it, so a frame writes little more than half the memory.
void PresentThroughServer(const std::uint8_t* screen, const std::uint8_t* palette) {
  int windowWidth = 0, windowHeight = 0;
  SDL_GetWindowSize(Window().window, &windowWidth, &windowHeight);
  SDL_Rect dest = WholeColumnsRect(windowWidth, windowHeight);
  if (dest.w > windowWidth) return;
  const bool stale = Window().stale;
  if (ShowsAlready(screen, palette)) return;
  Window().stale = false;
  const RgbTable before = colours;
  UpdateRgbTable(colours, palette);
  Window().canvas = {dest.x, dest.y, dest.w, dest.h, dest.w, dest.h};
  if (fold.height != dest.h) fold = FoldRows(dest.h);
  std::uint32_t* pixels = X11PictureRows(dest.w, fold.lines);
  if (!pixels) {
    // The server would not take memory of that size: the surface shows the picture from now on.
    StopX11Picture();
    Window().stale = true;
    return;
  }
  // A picture made anew for another size holds nothing yet.
  const bool whole = stale || !before.valid || dest.w != pictureWidth || dest.h != pictureHeight;
  pictureWidth = dest.w;
  pictureHeight = dest.h;
  SDL_Rect rects[kScreenHeight];
  int count = 1;
  rects[0] = dest;
  if (whole) {
    if (stale) ClearX11Window(windowWidth, windowHeight);
    ScaleFoldedRows(screen, colours, pixels, dest.w, dest.w * 4, fold, 0, kScreenHeight);
  } else {
    count = ScaleChangedRows(screen, before, pixels, dest, dest.w * 4, rects, &fold);
  }
  std::memcpy(shownScreen.data(), screen, kScreenBytes);
  for (int i = 0; i < count; ++i)
    PutFoldedRows(rects[i].y - dest.y, rects[i].y - dest.y + rects[i].h, dest);
  FlushX11Picture();
}

}  // namespace

void PresentInWindow(const std::uint8_t* screen, const std::uint8_t* palette) {
  if (!Window().renderer) {
    // The overlay is drawn over the picture as the surface shows it.
    if (Window().window && X11PictureStarted() && !Window().overlay) {
      PresentThroughServer(screen, palette);
    } else if (Window().window) {
      PresentOnSurface(screen, palette);
    }
    return;
  }
  int outWidth = 0, outHeight = 0;
  if (SDL_GetRendererOutputSize(Window().renderer, &outWidth, &outHeight) != 0) return;
  PictureArea& area = Window().area;
  area = PictureAreaFor(outWidth, outHeight, CurrentMachineSettings().squarePixels);
  const SDL_Rect dest{area.x, area.y, area.width, area.height};
  // Whole columns, and every row of the output: SDL has nothing left to stretch unless the
  // output is smaller than the screen.
  const int width = std::max(1, dest.w / kScreenWidth) * kScreenWidth, height = dest.h;
  Window().canvas = {dest.x, dest.y, dest.w, dest.h, width, height};
  if (!texture || width != textureWidth || height != textureHeight) {
    if (texture) SDL_DestroyTexture(texture);
    // No alpha: the copy to the window is then a plain copy, not a blend.
    texture = SDL_CreateTexture(Window().renderer, SDL_PIXELFORMAT_RGB888,
                                SDL_TEXTUREACCESS_STREAMING, width, height);
    textureWidth = texture ? width : 0;
    textureHeight = texture ? height : 0;
    if (!texture) return;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    Window().stale = true;
  }
  if (ShowsAlready(screen, palette)) return;
  Window().stale = false;
  std::memcpy(shownScreen.data(), screen, kScreenBytes);
  UpdateRgbTable(colours, palette);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
  ScaleFrame(screen, colours, static_cast<std::uint32_t*>(pixels), width, height, pitch);
  if (Window().overlay)
    Window().overlay->draw(static_cast<std::uint32_t*>(pixels), 0, width, height, pitch);
  SDL_UnlockTexture(texture);
  if (dest.w != outWidth || dest.h != outHeight) {
    SDL_SetRenderDrawColor(Window().renderer, 0, 0, 0, 255);
    SDL_RenderClear(Window().renderer);
  }
  SDL_RenderCopy(Window().renderer, texture, nullptr, &dest);
  SDL_RenderPresent(Window().renderer);
}

void ShowOverlayInWindow(const Overlay* shown) {
  const bool was = Window().overlay != nullptr;
  // An overlay kept hidden leaves the picture as it is (a pause asks at every refresh).
  if (!shown && !was) return;
  Window().overlay = shown;
  Window().stale = true;
  if (was != (Window().overlay != nullptr))
    SDL_ShowCursor(Window().overlay ? SDL_ENABLE : SDL_DISABLE);
}

void SaveShownFrame() {
  const FrameSaver save = RegisteredFrameSaver();
  if (colours.valid && save) save(shownScreen.data(), colours.source.data());
}

void DropPresenting() {
  StopX11Picture();
  if (texture) SDL_DestroyTexture(texture);
  texture = nullptr;
  textureWidth = textureHeight = 0;
}
