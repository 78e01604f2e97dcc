// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "machine/active_backend.hpp"
#include "machine/keyboard.hpp"
#include "control/options.hpp"
#include "machine/machine_settings.hpp"
#include "machine/pacing.hpp"
#include "tests/fake_display.hpp"

TEST(Keyboard, EscReleaseLastsUntilTheNextKeyEvent) {
  KeyEvent(kEscPress);
  EXPECT_FALSE(EscReleased()) << "held Esc is not a release";
  KeyEvent(kEscRelease);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(EscReleased()) << "reading the port changes nothing";
  KeyEvent(kOtherPress);
  EXPECT_FALSE(EscReleased());
  KeyEvent(kEscRelease);
  KeyEvent(kOtherRelease);
  EXPECT_FALSE(EscReleased()) << "another key's release also replaces it";
}

TEST(Pacing, NextRefreshNeverRepeatsOne) {
  struct Case {
    std::uint64_t now, last, expect;
  };
  const Case cases[] = {
      {0, 0, 1},   // first wait
      {5, 3, 6},   // inside refresh 5 (a retrace in progress): the next one, not this one
      {5, 6, 7},   // already returned at 6 in this period: wait for 7
      {9, 2, 10},  // fell behind: no catching up, just the next one
  };
  for (const auto& c : cases) EXPECT_EQ(NextRefresh(c.now, c.last), c.expect);
}

TEST(Pacing, HeadlessWaitsAdvanceOneRefreshEach) {
  const auto before = RefreshCount();
  WaitRetrace();
  WaitRetrace();
  EXPECT_EQ(RefreshCount(), before + 2);
}

TEST(Options, InputScripts) {
  std::vector<ScriptedKey> keys;
  ASSERT_TRUE(ParseInputScript("12:esc-up,3:esc-down,3:other", keys));
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].afterEvent, 3);
  EXPECT_EQ(keys[0].code, kEscPress);
  EXPECT_EQ(keys[1].code, kOtherPress) << "keys after the same event keep their order";
  EXPECT_EQ(keys[2].afterEvent, 12);
  EXPECT_EQ(keys[2].code, kEscRelease);
  for (const char* bad : {"", "5", "x:esc-up", "5:esc", "5:esc-up,", "-1:esc-up"})
    EXPECT_FALSE(ParseInputScript(bad, keys)) << bad;
}

TEST(Pacing, UnpacedFramesAreCappedOrThrottled) {
  struct Case {
    bool free;
    std::uint64_t clockStep;  // refreshes the clock moves on by between two frames
    int presents, waits;      // over four frames
  };
  const Case cases[] = {
      {false, 0, 4, 4},  // capped: every frame is shown and waits for its own refresh
      {false, 3, 4, 4},  // capped on a slow machine: still one wait each, no catching up
      {true, 0, 1, 0},   // free and faster than the display: shown once per refresh, no wait
      {true, 1, 4, 0},   // free, one refresh per frame: every frame shown, never a wait
  };
  for (const auto& c : cases) {
    const MachineSettings saved = CurrentMachineSettings();
    SetMachineSettings({.unpacedFree = c.free});
    const Backend& before = ActiveBackend();
    UseBackend(FakeDisplay::backend);
    FakeDisplay::now += 1000 + RefreshCount();  // a refresh no frame has been shown in yet
    FakeDisplay::presents = FakeDisplay::waits = 0;
    for (int i = 0; i < 4; ++i) {
      EndFrame();
      FakeDisplay::now += c.clockStep;
    }
    UseBackend(before);
    SetMachineSettings(saved);
    EXPECT_EQ(FakeDisplay::presents, c.presents) << "free " << c.free << " step " << c.clockStep;
    EXPECT_EQ(FakeDisplay::waits, c.waits) << "free " << c.free << " step " << c.clockStep;
  }
}
