// SPDX-License-Identifier: MIT
// The page's run computed ahead: the page starts the program again in a worker (web/look-ahead.js)
// and hands over what that run found once it has ended: the run's shape as its trace tells it,
// and the states it kept at the scene starts, which a seek ahead then starts from, as it does
// from a forked copy's.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "player/scene_states.hpp"
#include "player/run_copy.hpp"

// clang-format off
EM_JS(void, PageStartRunCopy, (const char* script), {
  Module.lumenPage.startRunCopy(UTF8ToString(script));
});
EM_JS(int, PageRunCopyLayout, (double* out), { return Module.lumenPage.runCopyLayout(out); });
EM_JS(int, PageRunCopyState, (int scene, std::uint8_t* into, int bytes), {
  return Module.lumenPage.runCopyState(scene, into, bytes);
});
// clang-format on

// What the worker's run reads of itself once it has ended.
extern "C" {
EMSCRIPTEN_KEEPALIVE const void* lumenKeptState(int scene) {
  return KeptSceneState(scene, nullptr);
}
EMSCRIPTEN_KEEPALIVE int lumenStateBytes() { return static_cast<int>(SceneStateBytes()); }
}

bool StartRunCopy(const std::string& inputScript) {
  PageStartRunCopy(inputScript.c_str());
  return true;
}

void PollRunCopy(RunLayout& layout) {
  // The scene starts (-1: the run has no such scene) and the number of display events.
  double found[kSceneCount + 1];
  if (!PageRunCopyLayout(found)) return;
  static std::vector<std::uint8_t> state;
  state.resize(SceneStateBytes());
  for (int s = 0; s < kSceneCount; ++s) {
    if (found[s] < 0) continue;
    const auto start = static_cast<std::int64_t>(found[s]);
    layout.sceneStart[s] = start;
    if (!state.empty() && !KeptSceneState(s + 1, nullptr) &&
        PageRunCopyState(s + 1, state.data(), static_cast<int>(state.size())))
      KeepSceneState(s + 1, start, state.data());
  }
  layout.events = static_cast<std::int64_t>(found[kSceneCount]);
}
