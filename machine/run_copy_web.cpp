// The page's run computed ahead: the page starts the program again in a worker (web/look-ahead.js)
// and hands over what that run's trace tells once it has ended.
#include <emscripten.h>

#include "machine/run_copy.hpp"

// clang-format off
EM_JS(void, PageStartRunCopy, (const char* script), {
  Module.lumenPage.startRunCopy(UTF8ToString(script));
});
EM_JS(int, PageRunCopyLayout, (double* out), { return Module.lumenPage.runCopyLayout(out); });
// clang-format on

bool StartRunCopy(const std::string& inputScript) {
  PageStartRunCopy(inputScript.c_str());
  return true;
}

void PollRunCopy(RunLayout& layout) {
  // The scene starts (-1: the run has no such scene) and the number of display events.
  double found[kLayoutScenes + 1];
  if (!PageRunCopyLayout(found)) return;
  for (int s = 0; s < kLayoutScenes; ++s)
    if (found[s] >= 0) layout.sceneStart[s] = static_cast<std::int64_t>(found[s]);
  layout.events = static_cast<std::int64_t>(found[kLayoutScenes]);
}
