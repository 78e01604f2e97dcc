// The real window: the screen shown through the palette at 4:3 with crisp pixels, paced by a
// 70 Hz clock locked to wall time. Presenting never waits for the monitor, so the clock holds
// on a 60 Hz or a 144 Hz display alike.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/backend.hpp"
#include "platform/display.hpp"
#include "platform/frame_rgb.hpp"
#include "platform/keyboard.hpp"
#include "platform/lifecycle.hpp"
#include "platform/pacing.hpp"

namespace {
using Clock = std::chrono::steady_clock;

// The window, its renderer and the streaming texture the screen is converted into; created by
// Open, released by Close.
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
// Wall-clock time of refresh 0 of the 70 Hz clock; set when the window opens.
Clock::time_point start;
// Why the window could not be opened; written by Open.
std::string error;

Clock::time_point RefreshTime(std::uint64_t n) {
  return start + std::chrono::nanoseconds(static_cast<std::int64_t>(n * 1000000000ull / kRefreshRate));
}

std::uint64_t Current() {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
  return ns <= 0 ? 0 : static_cast<std::uint64_t>(ns) * kRefreshRate / 1000000000ull;
}

void Close() {
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // The last subsystem out also releases what SDL set up for itself (its desktop-bus link).
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool Open() {
  if (window) return true;
  // Without a Wayland session, do not let the Wayland driver probe (it reports on its own).
  if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("WAYLAND_DISPLAY"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  // SDL falls back to drivers that show nothing when there is no display; only take them when
  // the user asked for one by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible = driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy");
  if (invisible && !SDL_getenv("SDL_VIDEODRIVER")) {
    error = "no display found";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  window = SDL_CreateWindow("LUMEN DRIFT", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 960,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer) {
    // 320 x 200 pixels on a 4:3 screen: each pixel is 1.2 times as tall as it is wide.
    SDL_RenderSetLogicalSize(renderer, 320, 240);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kScreenWidth, kScreenHeight);
  }
  if (!texture) {
    error = SDL_GetError();
    Close();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);
  start = Clock::now();
  return true;
}

void Present(const std::uint8_t* screen, const std::uint8_t* palette) {
  if (!texture) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
  FrameToRgb(screen, palette, pixels, pitch);
  SDL_UnlockTexture(texture);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect dest{0, 0, 320, 240};
  SDL_RenderCopy(renderer, texture, nullptr, &dest);
  SDL_RenderPresent(renderer);
}

void Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        RequestQuit();
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat && (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
                              (e.key.keysym.scancode == SDL_SCANCODE_RETURN &&
                               (e.key.keysym.mod & KMOD_ALT)))) {
          const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
          SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        // Every key reaches the keyboard port, as on the machine the demo was made for.
        KeyEvent(e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ? kEscPress : kOtherPress);
        break;
      case SDL_KEYUP:
        KeyEvent(e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ? kEscRelease : kOtherRelease);
        break;
      default:
        break;
    }
  }
}

std::uint64_t WaitRefresh(std::uint64_t last) {
  const std::uint64_t target = NextRefresh(Current(), last);
  const auto until = RefreshTime(target);
  // Sleep in short steps so that the window stays responsive while we wait.
  while (Clock::now() < until) {
    const auto slice = std::min<Clock::duration>(until - Clock::now(), std::chrono::milliseconds(5));
    std::this_thread::sleep_for(slice);
    Pump();
    CheckQuitRequest();
  }
  return target;
}

const char* Error() { return error.c_str(); }

const Backend windowed{Open, Close, Present, WaitRefresh, Current, Pump, Error};
}  // namespace

const Backend& WindowBackend() { return windowed; }
