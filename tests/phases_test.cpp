// SPDX-License-Identifier: MIT
// Every scene marks the start of each of its phases, in the order of its list, once each: with
// the whole run, and with Esc released, when every phase runs a single frame.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/scene_list.hpp"
#include "control/input_script.hpp"
#include "control/options.hpp"
#include "driver/scenes.hpp"
#include "driver/sequence.hpp"
#include "machine/display_events.hpp"
#include "machine/keyboard.hpp"
#include "services/data_files.hpp"
#include "services/segment_pool.hpp"

namespace {
// The marks seen, as (scene, phase).
std::vector<std::pair<int, int>> marks;
int scene = 0;

void SceneStarts(int number, const char*) { scene = number; }
void PhaseStarts(int phase) { marks.emplace_back(scene, phase); }
const EventConsumer recorder{nullptr, nullptr, SceneStarts, nullptr, PhaseStarts};

std::vector<std::pair<int, int>> Listed() {
  std::vector<std::pair<int, int>> all;
  for (int s = 0; s < kSceneCount; ++s)
    for (int p = 0; p < kSceneTitles[s].phaseCount; ++p) all.emplace_back(s + 1, p);
  return all;
}
}  // namespace

TEST(Phases, EveryPhaseIsMarkedOnceInTheOrderOfItsScenesList) {
  AddEventConsumer(recorder);
  StartInputScript();
  SetDataDirectory(DEMO_DATA_DIR);
  const PlatformOptions saved = Options();
  for (const bool esc : {false, true}) {
    SCOPED_TRACE(esc ? "Esc released" : "the whole run");
    ResetPoolForTest();
    KeyEvent(kOtherRelease);
    MutableOptions().input.clear();
    if (esc)
      MutableOptions().input = {{DisplayEventCount(), kEscPress},
                                {DisplayEventCount(), kEscRelease}};
    marks.clear();
    for (int n = 1; n <= kSceneCount; ++n) RunScene(n, SceneSequence()[n - 1]);
    EXPECT_EQ(marks, Listed());
  }
  MutableOptions() = saved;
  SetDataDirectory(".");
  ResetPoolForTest();
}
