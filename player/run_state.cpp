// SPDX-License-Identifier: MIT
#include "player/run_state.hpp"

#include <cstdint>
#include <type_traits>

#include "player/scene_states.hpp"
#include "kernels/palette_cycle.hpp"
#include "kernels/sway.hpp"
#include "kernels/warp.hpp"
#include "machine/display.hpp"
#include "machine/display_events.hpp"
#include "machine/keyboard.hpp"
#include "machine/pacing.hpp"
#include "machine/palette.hpp"
#include "services/segment_pool.hpp"

namespace {
struct SceneStart {
  std::int64_t event;
  Block screen;
  Palette dac;
  int dacWrite;
  Palette paletteBuffer;
  std::int32_t frameCount;
  std::uint8_t keyPort;
  SineTable512 sine, sineScaled;
  std::uint16_t phaseA, phaseB, phaseC, cut;
  std::remove_cvref_t<decltype(SwaySine)> sway;
  std::remove_cvref_t<decltype(CycleTable)> cycle;
  std::uint16_t cycleStep;
};
// Kept in memory a look-ahead copy of the process shares: byte for byte, nothing to follow.
static_assert(std::is_trivially_copyable_v<SceneStart>);
}  // namespace

void KeepSceneStart(int scene) {
  // Kept in headless runs too: the page's look-ahead is one, and hands its states to the page.
  static SceneStart s;  // 64 KiB and more: not on the stack
  PrepareSceneStates(sizeof s);
  s.event = DisplayEventCount();
  s.screen = ScreenMemory();
  s.dac = DisplayPalette();
  s.dacWrite = PaletteWritePosition();
  s.paletteBuffer = PaletteBuffer;
  s.frameCount = FrameCount;
  s.keyPort = KeyPort();
  s.sine = SineTable;
  s.sineScaled = SineScaled;
  s.phaseA = WarpPhaseA;
  s.phaseB = WarpPhaseB;
  s.phaseC = WarpPhaseC;
  s.cut = WarpCut;
  s.sway = SwaySine;
  s.cycle = CycleTable;
  s.cycleStep = CycleStep;
  KeepSceneState(scene, s.event, &s);
}

bool RestoreSceneStart(int scene) {
  const auto* kept = static_cast<const SceneStart*>(KeptSceneState(scene, nullptr));
  if (!kept) return false;
  static SceneStart s;
  s = *kept;
  // A scene gives every buffer back before it ends; one left for a seek has not.
  ResetPoolForTest();
  ScreenMemory() = s.screen;
  RestoreDisplayPalette(s.dac, s.dacWrite);
  PaletteBuffer = s.paletteBuffer;
  FrameCount = s.frameCount;
  KeyEvent(s.keyPort);
  SineTable = s.sine;
  SineScaled = s.sineScaled;
  WarpPhaseA = s.phaseA;
  WarpPhaseB = s.phaseB;
  WarpPhaseC = s.phaseC;
  WarpCut = s.cut;
  SwaySine = s.sway;
  CycleTable = s.cycle;
  CycleStep = s.cycleStep;
  SetDisplayEventCount(s.event);
  return true;
}
