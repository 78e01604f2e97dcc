// SPDX-License-Identifier: MIT
// The module player: the music it renders does not depend on how the calls cut it, so the
// window, the WAV file and a capture hear the same samples at the same place.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "services/module_player.hpp"

namespace {

constexpr std::size_t kFrames = 20000 * 40;  // 40 s at the demo's mixing rate

std::vector<std::uint8_t> Render(const PcmFormat& format, const std::vector<std::size_t>& cuts) {
  std::ifstream in(std::string(DEMO_DATA_DIR) + "/zelk2.S3M", std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  std::string error;
  Module* module = LoadModule(bytes, error);
  EXPECT_NE(module, nullptr) << error;
  if (!module) return {};
  std::vector<std::uint8_t> out(kFrames * FrameBytes(format));
  for (std::size_t at = 0, i = 0; at < kFrames; ++i) {
    const std::size_t n = std::min(cuts[i % cuts.size()], kFrames - at);
    RenderModule(module, format, out.data() + at * FrameBytes(format), n);
    at += n;
  }
  FreeModule(module);
  return out;
}

TEST(ModulePlayer, TheSamplesDoNotDependOnHowTheReadsAreCut) {
  PcmFormat stereo;
  stereo.rate = 20000;
  stereo.bits = 16;
  stereo.channels = 2;
  PcmFormat mono = stereo;
  mono.bits = 8;
  mono.channels = 1;
  for (const PcmFormat& format : {stereo, mono}) {
    SCOPED_TRACE(format.channels);
    const std::vector<std::uint8_t> whole = Render(format, {kFrames});
    // One frame at a time, a display event's worth (20000 / 70), a device's period, and sizes
    // that fall across the player's own blocks in every way.
    for (const std::vector<std::size_t>& cuts :
         std::vector<std::vector<std::size_t>>{{1}, {286, 285}, {1024}, {511, 2, 513, 7, 4093}}) {
      SCOPED_TRACE(cuts.front());
      EXPECT_TRUE(Render(format, cuts) == whole);
    }
  }
}

}  // namespace
