// SPDX-License-Identifier: MIT
#pragma once
// SDL2, opened only when a window or an audio device is: a headless run never loads it, nor the
// display and sound-server libraries it brings. The machine's SDL code includes this header in
// place of <SDL.h> and calls SDL as usual; each SDL function it uses is named once below and
// reaches the library through the table that LoadSdl fills.
#include <SDL.h>

// SDL_syswm.h brings the window system's own headers, whose names clash with the program's; its
// one function used is declared here as it is there (the X11 picture includes the header).
struct SDL_SysWMinfo;
extern "C" SDL_bool SDLCALL SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info);

#include <string>

// clang-format off
#define DEMO_SDL_FUNCTIONS(X) \
  X(SDL_CloseAudioDevice) \
  X(SDL_CreateRenderer) \
  X(SDL_CreateTexture) \
  X(SDL_CreateWindow) \
  X(SDL_DestroyRenderer) \
  X(SDL_DestroyTexture) \
  X(SDL_DestroyWindow) \
  X(SDL_FillRect) \
  X(SDL_GL_GetProcAddress) \
  X(SDL_GetCurrentVideoDriver) \
  X(SDL_GetDisplayUsableBounds) \
  X(SDL_GetError) \
  X(SDL_GetRendererInfo) \
  X(SDL_GetRendererOutputSize) \
  X(SDL_GetWindowFlags) \
  X(SDL_GetWindowSurface) \
  X(SDL_InitSubSystem) \
  X(SDL_LockSurface) \
  X(SDL_LockTexture) \
  X(SDL_OpenAudioDevice) \
  X(SDL_PauseAudioDevice) \
  X(SDL_PollEvent) \
  X(SDL_Quit) \
  X(SDL_QuitSubSystem) \
  X(SDL_RenderClear) \
  X(SDL_RenderCopy) \
  X(SDL_RenderPresent) \
  X(SDL_SetHint) \
  X(SDL_SetRenderDrawColor) \
  X(SDL_SetTextureBlendMode) \
  X(SDL_SetTextureScaleMode) \
  X(SDL_SetWindowFullscreen) \
  X(SDL_ShowCursor) \
  X(SDL_UnlockSurface) \
  X(SDL_UnlockTexture) \
  X(SDL_UpdateWindowSurface) \
  X(SDL_UpdateWindowSurfaceRects) \
  X(SDL_WasInit) \
  X(SDL_getenv) \
  X(SDL_GetDisplayBounds) \
  X(SDL_GetWindowBordersSize) \
  X(SDL_GetWindowDisplayIndex) \
  X(SDL_GetWindowPosition) \
  X(SDL_GetWindowSize) \
  X(SDL_SetWindowBordered) \
  X(SDL_SetWindowPosition) \
  X(SDL_SetWindowSize) \
  X(SDL_ShowWindow) \
  X(SDL_GetWindowWMInfo)
// clang-format on

// The library's functions, filled by LoadSdl.
struct SdlFunctions {
#define DEMO_SDL_MEMBER(name) decltype(&::name) name = nullptr;
  DEMO_SDL_FUNCTIONS(DEMO_SDL_MEMBER)
#undef DEMO_SDL_MEMBER
};
extern SdlFunctions sdl;  // the table, complete once LoadSdl has succeeded

// Opens SDL2 on first use; false with `error` set when it cannot be opened or lacks a function.
bool LoadSdl(std::string& error);

// From here on the names call through the table (not in sdl_library.cpp, which fills it).
#ifndef DEMO_SDL_LIBRARY_FILLS_THE_TABLE
#define SDL_CloseAudioDevice sdl.SDL_CloseAudioDevice
#define SDL_CreateRenderer sdl.SDL_CreateRenderer
#define SDL_CreateTexture sdl.SDL_CreateTexture
#define SDL_CreateWindow sdl.SDL_CreateWindow
#define SDL_DestroyRenderer sdl.SDL_DestroyRenderer
#define SDL_DestroyTexture sdl.SDL_DestroyTexture
#define SDL_DestroyWindow sdl.SDL_DestroyWindow
#define SDL_FillRect sdl.SDL_FillRect
#define SDL_GL_GetProcAddress sdl.SDL_GL_GetProcAddress
#define SDL_GetCurrentVideoDriver sdl.SDL_GetCurrentVideoDriver
#define SDL_GetDisplayUsableBounds sdl.SDL_GetDisplayUsableBounds
#define SDL_GetError sdl.SDL_GetError
#define SDL_GetRendererInfo sdl.SDL_GetRendererInfo
#define SDL_GetRendererOutputSize sdl.SDL_GetRendererOutputSize
#define SDL_GetWindowFlags sdl.SDL_GetWindowFlags
#define SDL_GetWindowSurface sdl.SDL_GetWindowSurface
#define SDL_InitSubSystem sdl.SDL_InitSubSystem
#define SDL_LockSurface sdl.SDL_LockSurface
#define SDL_LockTexture sdl.SDL_LockTexture
#define SDL_OpenAudioDevice sdl.SDL_OpenAudioDevice
#define SDL_PauseAudioDevice sdl.SDL_PauseAudioDevice
#define SDL_PollEvent sdl.SDL_PollEvent
#define SDL_Quit sdl.SDL_Quit
#define SDL_QuitSubSystem sdl.SDL_QuitSubSystem
#define SDL_RenderClear sdl.SDL_RenderClear
#define SDL_RenderCopy sdl.SDL_RenderCopy
#define SDL_RenderPresent sdl.SDL_RenderPresent
#define SDL_SetHint sdl.SDL_SetHint
#define SDL_SetRenderDrawColor sdl.SDL_SetRenderDrawColor
#define SDL_SetTextureBlendMode sdl.SDL_SetTextureBlendMode
#define SDL_SetTextureScaleMode sdl.SDL_SetTextureScaleMode
#define SDL_SetWindowFullscreen sdl.SDL_SetWindowFullscreen
#define SDL_ShowCursor sdl.SDL_ShowCursor
#define SDL_UnlockSurface sdl.SDL_UnlockSurface
#define SDL_UnlockTexture sdl.SDL_UnlockTexture
#define SDL_UpdateWindowSurface sdl.SDL_UpdateWindowSurface
#define SDL_UpdateWindowSurfaceRects sdl.SDL_UpdateWindowSurfaceRects
#define SDL_WasInit sdl.SDL_WasInit
#define SDL_getenv sdl.SDL_getenv
#define SDL_GetDisplayBounds sdl.SDL_GetDisplayBounds
#define SDL_GetWindowBordersSize sdl.SDL_GetWindowBordersSize
#define SDL_GetWindowDisplayIndex sdl.SDL_GetWindowDisplayIndex
#define SDL_GetWindowPosition sdl.SDL_GetWindowPosition
#define SDL_GetWindowSize sdl.SDL_GetWindowSize
#define SDL_SetWindowBordered sdl.SDL_SetWindowBordered
#define SDL_SetWindowPosition sdl.SDL_SetWindowPosition
#define SDL_SetWindowSize sdl.SDL_SetWindowSize
#define SDL_ShowWindow sdl.SDL_ShowWindow
#define SDL_GetWindowWMInfo sdl.SDL_GetWindowWMInfo
#endif
