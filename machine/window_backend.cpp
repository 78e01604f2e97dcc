// SPDX-License-Identifier: MIT
// The real window: the screen shown through the palette at 4:3 with crisp pixels, paced by a
// 70 Hz clock locked to wall time. Presenting never waits for the monitor, so the clock holds
// on a 60 Hz or a 144 Hz display alike. Keys and clicks are queued for the player, which takes
// them at the display events; the player's bar is drawn over the picture as shown.
#include "machine/sdl_library.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>

#include "machine/backend.hpp"
#include "machine/display.hpp"
#include "machine/display_backend.hpp"
#include "machine/frame_scale.hpp"
#include "machine/keyboard.hpp"
#include "base/lifecycle.hpp"
#include "machine/machine_settings.hpp"
#include "machine/pacing.hpp"
#include "machine/x11_picture.hpp"

namespace {
using Clock = std::chrono::steady_clock;

// The window, its renderer and the streaming texture the screen is scaled into; created by
// Open, released by Close. The texture is remade when the size it is shown at changes. Without
// a graphics device there is no renderer: the screen is scaled straight into the window's own
// surface, the one copy a software display needs.
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
int textureWidth = 0, textureHeight = 0;
// The palette as pixels, rebuilt by Present when the palette has changed.
RgbTable colours;
// What the window shows now; Present skips a frame that shows the same again, unless the
// window has to be drawn anew (it was uncovered, resized or toggled).
Block shownScreen{};
bool windowStale = true;
// Wall-clock time of refresh 0 of the 70 Hz clock; set when the window opens.
Clock::time_point start;
// Why the window could not be opened; written by Open.
std::string error;
// Keys and clicks not yet taken by the player, oldest first; filled by Pump.
std::deque<InputEvent> input;
// What the player draws over the picture; null while it shows nothing.
const Overlay* overlay = nullptr;
// The window's place and size before it went full screen, put back when it leaves it.
SDL_Rect windowed{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 0, 0};
// The picture's place in the output, as last presented (clicks are mapped through it).
PictureArea area{};

Clock::time_point RefreshTime(std::uint64_t n) {
  return start +
         std::chrono::nanoseconds(static_cast<std::int64_t>(n * 1000000000ull / kRefreshRate));
}

std::uint64_t Current() {
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
  return ns <= 0 ? 0 : static_cast<std::uint64_t>(ns) * kRefreshRate / 1000000000ull;
}

int ShownHeightNow() { return ShownHeight(CurrentMachineSettings().squarePixels); }

// The window's scale: the one asked for, or the largest whole one at which the picture fits the
// desktop's usable area.
int WindowScale() {
  if (CurrentMachineSettings().scale > 0) return CurrentMachineSettings().scale;
  SDL_Rect desktop{};
  if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) return 2;
  return std::max(1, std::min(desktop.w / kScreenWidth, desktop.h / ShownHeightNow()));
}

// True when the renderer draws through an OpenGL that is itself a software rasteriser: then
// SDL's own software renderer does the same work for a small part of the cost.
bool OnSoftwareGl() {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  const std::string gl(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "swrast"})
    if (gl.find(soft) != std::string::npos) return true;
  return false;
}

// True when the machine has a graphics device that OpenGL could draw with.
bool HaveGraphicsDevice() {
  std::error_code error;
  for (const auto& e : std::filesystem::directory_iterator("/dev/dri", error))
    if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

// A window whose pixels the demo writes itself: 32-bit pixels 0x..RRGGBB.
bool SurfaceTakesPixels(const SDL_Surface* surface) {
  return surface && surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 &&
         surface->format->Gmask == 0xFF00 && surface->format->Bmask == 0xFF;
}

// `software`: no OpenGL; `surface`: no renderer either, when the window's surface takes pixels.
bool MakeWindow(bool software, bool surface) {
  const int n = WindowScale();
  // Hidden until its renderer is chosen: a window made again for another renderer never flashes
  // up, and what looks for the window finds the one that stays.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  windowed = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, n * kScreenWidth,
              n * ShownHeightNow()};
  window = SDL_CreateWindow("LUMEN DRIFT", windowed.x, windowed.y, windowed.w, windowed.h, flags);
  if (!window) return false;
  if (surface && SurfaceTakesPixels(SDL_GetWindowSurface(window))) return true;
  if (!software) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  return renderer != nullptr;
}

void DropWindow() {
  StopX11Picture();
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  textureWidth = textureHeight = 0;
}

void Close() {
  DropWindow();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // The last subsystem out also releases what SDL set up for itself (its desktop-bus link).
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// True when a window manager looks after the window: it then has a frame around it. Without one
// (a bare X server), SDL's full screen asks a manager that is not there, keeps the window as it
// was and draws as if it were full screen.
bool Managed() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string(driver) != "x11") return true;
  int top = 0, left = 0, bottom = 0, right = 0;
  return SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
         top + left + bottom + right > 0;
}

// Full screen at the largest whole scale, centred on black (Present does that for any output);
// leaving it puts the window back where and as large as it was, which a window manager may not
// do, and without one nothing does. Without a manager, full screen is the window itself made to
// cover the display.
bool fullScreen = false;
bool coveringByHand = false;

void ToggleFullScreen() {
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
  windowStale = true;
}

// The refresh clock goes on from the refresh the run is at: the next frame comes one refresh from
// now, not after the time a computed stretch, a pause or a seek took.
void Resync() {
  start = Clock::now() - std::chrono::nanoseconds(static_cast<std::int64_t>(
                             RefreshCount() * 1000000000ull / kRefreshRate));
}

// SDL's video brought up: the connection to the display and what SDL learns of it, most of the
// time opening takes. False with `why` when it cannot be.
bool StartVideo(std::string& why) {
  if (!LoadSdl(why)) return false;
  // Without a Wayland session, do not let the Wayland driver probe (it reports on its own).
  if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("WAYLAND_DISPLAY"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return false;
  }
  return true;
}

// StartVideo on a thread of its own, begun by Prepare while the run is computed up to a later
// start (the sound is set up by then, and nothing else calls SDL until the run arrives); Open,
// or the program's end, waits for it. Never destroyed: the program may end while it runs.
std::thread* startingVideo = nullptr;
bool videoStarted = false;
std::string startError;

void AwaitVideo() {
  if (startingVideo && startingVideo->joinable()) startingVideo->join();
}

void Prepare() {
  if (window || startingVideo) return;
  AddShutdownHook(AwaitVideo);
  startingVideo = new std::thread([] { videoStarted = StartVideo(startError); });
}

bool Open() {
  if (window) {
    Resync();
    windowStale = true;
    return true;
  }
  if (startingVideo) {
    AwaitVideo();
    // Begun once: a later opening starts the video again itself.
    delete startingVideo;
    startingVideo = nullptr;
    if (!videoStarted) {
      error = startError;
      return false;
    }
  } else if (!StartVideo(error)) {
    return false;
  }
  // SDL falls back to drivers that show nothing when there is no display; only take them when
  // the user asked for one by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible =
      driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy");
  if (invisible && !SDL_getenv("SDL_VIDEODRIVER")) {
    error = "no display found";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // Our own scaling leaves at most a smooth stretch to SDL; presenting must not wait for the
  // monitor, or the 70 Hz clock would follow the monitor's rate.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // A renderer the user chose by name is kept as it is. Otherwise OpenGL is tried only where a
  // graphics device could run it, and given up when it turns out to be a software rasteriser,
  // which would only do the window surface's work at many times the cost; while it is tried it
  // may start one thread of its own, not one per core.
  const bool chosen = SDL_getenv("SDL_RENDER_DRIVER") != nullptr;
  const bool tryGl = chosen || HaveGraphicsDevice();
  if (!chosen) {
    // The window surface would otherwise be uploaded through OpenGL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    setenv("LP_NUM_THREADS", "1", 0);
  }
  bool ok = MakeWindow(!tryGl, !chosen && !tryGl);
  if (ok && !chosen && tryGl && OnSoftwareGl()) {
    DropWindow();
    ok = MakeWindow(true, true);
  }
  if (!ok) {
    error = SDL_GetError();
    Close();
    return false;
  }
  // Without a renderer, the picture goes to an X server without waiting on it, where it can.
  if (!renderer) StartX11Picture(window);
  SDL_ShowWindow(window);
  SDL_ShowCursor(SDL_DISABLE);
  windowStale = true;
  if (CurrentMachineSettings().fullscreen) ToggleFullScreen();
  Resync();
  return true;
}

// The largest whole-scale picture of the screen's shape that fits the output, centred.
SDL_Rect PictureRect(int outWidth, int outHeight) {
  area = PictureAreaFor(outWidth, outHeight, CurrentMachineSettings().squarePixels);
  return SDL_Rect{area.x, area.y, area.width, area.height};
}

// The palette and screen are what the window shows already (and nothing asks for it anew).
bool ShowsAlready(const std::uint8_t* screen, const std::uint8_t* palette) {
  return !windowStale && colours.valid &&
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
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!SurfaceTakesPixels(surface)) return;
  const bool stale = windowStale;
  if (ShowsAlready(screen, palette)) return;
  windowStale = false;
  const RgbTable before = colours;
  UpdateRgbTable(colours, palette);
  SDL_Rect dest = WholeColumnsRect(surface->w, surface->h);
  if (dest.w > surface->w || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)) {
    std::memcpy(shownScreen.data(), screen, kScreenBytes);
    windowStale = true;
    return;
  }
  auto* pixels = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                  dest.y * surface->pitch + dest.x * 4);
  const bool whole = stale || overlay || !before.valid;
  SDL_Rect rects[kScreenHeight];
  int count = 1;
  rects[0] = dest;
  if (whole) {
    if (stale) SDL_FillRect(surface, nullptr, 0);
    ScaleFrame(screen, colours, pixels, dest.w, dest.h, surface->pitch);
    if (overlay) overlay->draw(pixels, 0, dest.w, dest.h, surface->pitch);
  } else {
    count = ScaleChangedRows(screen, before, pixels, dest, surface->pitch, rects);
  }
  std::memcpy(shownScreen.data(), screen, kScreenBytes);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (stale) {
    SDL_UpdateWindowSurface(window);
  } else if (count > 0) {
    SDL_UpdateWindowSurfaceRects(window, rects, count);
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
    while (y + n < end && fold.line[static_cast<std::size_t>(y + n)] == line + n) ++n;
    PutX11Rows(line, n, dest.x, dest.y + y);
    y += n;
  }
}

// Through the X server from shared memory, as on the surface, but without waiting on the server,
// and from the fewer lines the rows are kept in: the server sends the line kept twice to the
// rows that repeat it, so a frame writes little more than half the memory.
void PresentThroughServer(const std::uint8_t* screen, const std::uint8_t* palette) {
  int windowWidth = 0, windowHeight = 0;
  SDL_GetWindowSize(window, &windowWidth, &windowHeight);
  SDL_Rect dest = WholeColumnsRect(windowWidth, windowHeight);
  if (dest.w > windowWidth) return;
  const bool stale = windowStale;
  if (ShowsAlready(screen, palette)) return;
  windowStale = false;
  const RgbTable before = colours;
  UpdateRgbTable(colours, palette);
  if (fold.height != dest.h) fold = FoldRows(dest.h);
  std::uint32_t* pixels = X11PictureRows(dest.w, fold.lines);
  if (!pixels) {
    // The server would not take memory of that size: the surface shows the picture from now on.
    StopX11Picture();
    windowStale = true;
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

void Present(const std::uint8_t* screen, const std::uint8_t* palette) {
  if (!renderer) {
    // The overlay is drawn over the picture as the surface shows it.
    if (window && X11PictureStarted() && !overlay) {
      PresentThroughServer(screen, palette);
    } else if (window) {
      PresentOnSurface(screen, palette);
    }
    return;
  }
  int outWidth = 0, outHeight = 0;
  if (SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight) != 0) return;
  area = PictureAreaFor(outWidth, outHeight, CurrentMachineSettings().squarePixels);
  const SDL_Rect dest{area.x, area.y, area.width, area.height};
  // Whole columns, and every row of the output: SDL has nothing left to stretch unless the
  // output is smaller than the screen.
  const int width = std::max(1, dest.w / kScreenWidth) * kScreenWidth, height = dest.h;
  if (!texture || width != textureWidth || height != textureHeight) {
    if (texture) SDL_DestroyTexture(texture);
    // No alpha: the copy to the window is then a plain copy, not a blend.
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                width, height);
    textureWidth = texture ? width : 0;
    textureHeight = texture ? height : 0;
    if (!texture) return;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    windowStale = true;
  }
  if (ShowsAlready(screen, palette)) return;
  windowStale = false;
  std::memcpy(shownScreen.data(), screen, kScreenBytes);
  UpdateRgbTable(colours, palette);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
  ScaleFrame(screen, colours, static_cast<std::uint32_t*>(pixels), width, height, pitch);
  if (overlay) overlay->draw(static_cast<std::uint32_t*>(pixels), 0, width, height, pitch);
  SDL_UnlockTexture(texture);
  if (dest.w != outWidth || dest.h != outHeight) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
  }
  SDL_RenderCopy(renderer, texture, nullptr, &dest);
  SDL_RenderPresent(renderer);
}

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
  SDL_GetWindowSize(window, &windowWidth, &windowHeight);
  // The picture lies in the renderer's output, or without a renderer in the window's surface.
  if (renderer ? SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight) != 0
               : (outWidth = windowWidth, outHeight = windowHeight, false))
    return;
  if (windowWidth <= 0 || windowHeight <= 0 || area.width <= 0) return;
  InputEvent e;
  e.click = true;
  e.x = static_cast<int>(static_cast<long>(x) * outWidth / windowWidth) - area.x;
  e.y = static_cast<int>(static_cast<long>(y) * outHeight / windowHeight) - area.y;
  e.width = area.width;
  e.height = area.height;
  // The picture is drawn at whole columns; the texture may be a little narrower than the area.
  input.push_back(e);
}

void Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        RequestQuit();
        break;
      case SDL_WINDOWEVENT:
        windowStale = true;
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

bool NextInput(InputEvent& e) {
  if (input.empty()) return false;
  e = input.front();
  input.pop_front();
  return true;
}

void ShowOverlay(const Overlay* shown) {
  const bool was = overlay != nullptr;
  // An overlay kept hidden leaves the picture as it is (a pause asks at every refresh).
  if (!shown && !was) return;
  overlay = shown;
  windowStale = true;
  if (was != (overlay != nullptr)) SDL_ShowCursor(overlay ? SDL_ENABLE : SDL_DISABLE);
}

// The frame on screen, which in a free-running phase may be older than the screen.
void SaveShown() {
  const FrameSaver save = RegisteredFrameSaver();
  if (colours.valid && save) save(shownScreen.data(), colours.source.data());
}

// While paused: one refresh's sleep, then the window's events.
void Idle() {
  std::this_thread::sleep_for(std::chrono::nanoseconds(1000000000ll / kRefreshRate));
  Pump();
}

std::uint64_t WaitRefresh(std::uint64_t last) {
  const std::uint64_t target = NextRefresh(Current(), last);
  // One sleep to the refresh: the window's events are handled once per frame, which keeps it
  // responsive without waking up more often than the display changes.
  std::this_thread::sleep_until(RefreshTime(target));
  Pump();
  CheckQuitRequest();
  return target;
}

const char* Error() { return error.c_str(); }

const Backend windowBackend{Open,   Close, Present, WaitRefresh, Current,   Pump,   Error,
                            Resync, Idle,  ShowOverlay, NextInput,   SaveShown, Prepare};
}  // namespace

const Backend& DisplayBackend() { return windowBackend; }
