// SPDX-License-Identifier: MIT
// The page's run computed ahead: the page starts the program again in a worker (web/look-ahead.js)
// and hands over what that run found once it has ended: the run's shape as its trace tells it,
// the phase starts and the timeline's small pictures it kept, and the states it kept at the
// scene starts, which a seek ahead then starts from, as it does from a forked copy's.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "machine/display_events.hpp"
#include "player/previews.hpp"
#include "player/run_copy.hpp"
#include "player/scene_states.hpp"

// clang-format off
EM_JS(void, PageStartRunCopy, (const char* script), {
  Module.lumenPage.startRunCopy(UTF8ToString(script));
});
EM_JS(int, PageRunCopyLayout, (double* out), { return Module.lumenPage.runCopyLayout(out); });
EM_JS(int, PageRunCopyState, (int scene, std::uint8_t* into, int bytes), {
  return Module.lumenPage.runCopyState(scene, into, bytes);
});
EM_JS(int, PageRunCopyPhases, (double* out, int count), {
  return Module.lumenPage.runCopyPhases(out, count);
});
EM_JS(int, PageRunCopyPreview, (double event, std::uint8_t* into, int bytes), {
  return Module.lumenPage.runCopyPreview(event, into, bytes);
});
// clang-format on

namespace {
RunLayout foundLayout;  // in the worker's run: the phase starts it passed (its trace has no phases)
int foundScene = 0;     // and the scene running there

void FoundScene(int number, const char*) { foundScene = number; }
void FoundPhase(int phase) {
  if (foundScene < 1 || foundScene > kSceneCount || phase < 0 || phase >= kMaxPhases) return;
  foundLayout
      .phaseStart[static_cast<std::size_t>(foundScene - 1)][static_cast<std::size_t>(phase)] =
      DisplayEventCount();
}
// It looks at no picture: the previews' own consumer does.
const EventConsumer findingsConsumer{nullptr, nullptr, FoundScene,
                                     [](std::int64_t) { return false; }, FoundPhase};
}  // namespace

// What the worker's run keeps besides its trace, asked for before the run starts, and reads of
// itself once it has ended.
extern "C" {
EMSCRIPTEN_KEEPALIVE void lumenKeepRunFindings() {
  StartPreviews();
  AddEventConsumer(findingsConsumer);
}
EMSCRIPTEN_KEEPALIVE double lumenFoundPhaseStart(int scene, int phase) {
  if (scene < 1 || scene > kSceneCount || phase < 0 || phase >= kMaxPhases) return -1;
  return static_cast<double>(
      foundLayout.phaseStart[static_cast<std::size_t>(scene - 1)][static_cast<std::size_t>(phase)]);
}
EMSCRIPTEN_KEEPALIVE const void* lumenPreview(double event) {
  return PreviewAt(static_cast<std::int64_t>(event));
}
EMSCRIPTEN_KEEPALIVE int lumenPhaseCount() { return kMaxPhases; }
EMSCRIPTEN_KEEPALIVE int lumenPreviewEvents() { return static_cast<int>(kPreviewEvents); }
EMSCRIPTEN_KEEPALIVE int lumenPreviewBytes() { return static_cast<int>(sizeof(Preview)); }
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
  double phases[kSceneCount * kMaxPhases];
  if (PageRunCopyPhases(phases, kSceneCount * kMaxPhases)) {
    for (int s = 0; s < kSceneCount; ++s)
      for (int p = 0; p < kMaxPhases; ++p)
        if (const double at = phases[s * kMaxPhases + p]; at >= 0)
          layout.phaseStart[static_cast<std::size_t>(s)][static_cast<std::size_t>(p)] =
              static_cast<std::int64_t>(at);
  }
  static Preview picture;
  for (std::int64_t k = 0; k < layout.events; k += kPreviewEvents)
    if (!PreviewAt(k) &&
        PageRunCopyPreview(static_cast<double>(k), reinterpret_cast<std::uint8_t*>(&picture),
                           static_cast<int>(sizeof picture)))
      KeepPreviewAt(k, picture);
}
