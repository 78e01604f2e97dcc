// SPDX-License-Identifier: MIT
// The real window: its opening and closing, the 70 Hz refresh clock it is paced by (locked to
// wall time: presenting never waits for the monitor, so the clock holds on a 60 Hz or a 144 Hz
// display alike), and its place among the displays. The picture is window_present's, the keys
// and clicks window_input's, full screen window_parts'.
#include "machine/sdl_library.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "base/lifecycle.hpp"
#include "machine/backend.hpp"
#include "machine/display.hpp"
#include "machine/display_backend.hpp"
#include "machine/display_events.hpp"
#include "machine/frame_scale.hpp"
#include "machine/machine_settings.hpp"
#include "machine/pacing.hpp"
#include "machine/refresh_clock.hpp"
#include "machine/window_input.hpp"
#include "machine/window_parts.hpp"
#include "machine/window_present.hpp"
#include "machine/x11_picture.hpp"

namespace {
// The refresh clock; started when the window opens, and again after a pause or a seek.
RefreshClock refreshClock;
// Why the window could not be opened; written by Open.
std::string error;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::uint64_t Current() { return RefreshAt(refreshClock, NowNs()); }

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
  if (SDL_GetRendererInfo(Window().renderer, &info) != 0 ||
      std::strncmp(info.name, "opengl", 6) != 0)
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

// `software`: no OpenGL; `surface`: no renderer either, when the window's surface takes pixels.
bool MakeWindow(bool software, bool surface) {
  const int n = WindowScale();
  // Hidden until its renderer is chosen: a window made again for another renderer never flashes
  // up, and what looks for the window finds the one that stays.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  const int width = n * kScreenWidth, height = n * ShownHeightNow();
  PlaceWindow(width, height);
  WindowParts& w = Window();
  w.window = SDL_CreateWindow("LUMEN DRIFT", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, flags);
  if (!w.window) return false;
  if (surface && SurfaceTakesPixels(SDL_GetWindowSurface(w.window))) return true;
  if (!software) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED);
  if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
  return w.renderer != nullptr;
}

void DropWindow() {
  DropPresenting();
  WindowParts& w = Window();
  if (w.renderer) SDL_DestroyRenderer(w.renderer);
  if (w.window) SDL_DestroyWindow(w.window);
  w.renderer = nullptr;
  w.window = nullptr;
}

void Close() {
  DropWindow();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // The last subsystem out also releases what SDL set up for itself (its desktop-bus link).
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// The refresh clock goes on from the refresh the run is at: the next frame comes one refresh from
// now, not after the time a computed stretch, a pause or a seek took.
void Resync() {
  refreshClock.speedShift = DisplaySpeedShift();
  RestartClock(refreshClock, NowNs(), RefreshCount());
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
  if (Window().window || startingVideo) return;
  AddShutdownHook(AwaitVideo);
  startingVideo = new std::thread([] { videoStarted = StartVideo(startError); });
}

bool Open() {
  WindowParts& w = Window();
  if (w.window) {
    Resync();
    w.stale = true;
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
  if (!w.renderer) StartX11Picture(w.window);
  SDL_ShowWindow(w.window);
  SDL_ShowCursor(SDL_DISABLE);
  w.stale = true;
  if (CurrentMachineSettings().fullscreen) ToggleFullScreen();
  Resync();
  return true;
}

// While paused: one refresh's sleep, then the window's events.
void Idle() {
  std::this_thread::sleep_for(std::chrono::nanoseconds(1000000000ll / kRefreshRate));
  PumpWindowEvents();
}

std::uint64_t WaitRefresh(std::uint64_t last) {
  const std::uint64_t target = NextRefresh(Current(), last);
  // One sleep to the refresh: the window's events are handled once per frame, which keeps it
  // responsive without waking up more often than the display changes.
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
      std::chrono::nanoseconds(RefreshStart(refreshClock, target))));
  PumpWindowEvents();
  CheckQuitRequest();
  return target;
}

const char* Error() { return error.c_str(); }

const Backend windowBackend{Open,
                            Close,
                            PresentInWindow,
                            WaitRefresh,
                            Current,
                            PumpWindowEvents,
                            Error,
                            Resync,
                            Idle,
                            ShowOverlayInWindow,
                            NextWindowInput,
                            SaveShownFrame,
                            Prepare,
                            nullptr,
                            ToggleFullScreen};
}  // namespace

const Backend& DisplayBackend() { return windowBackend; }
