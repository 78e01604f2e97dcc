// SPDX-License-Identifier: MIT
#include "scenes/scene_end.hpp"

#include "machine/display.hpp"
#include "machine/display_events.hpp"
#include "machine/pacing.hpp"
#include "kernels/palette.hpp"
#include "services/data_files.hpp"
#include "services/segment_pool.hpp"

namespace {
constexpr std::uint16_t kFadeSteps = 64;  // levels 0, 4, ..., 252: never the full 256
constexpr std::uint16_t kLevelStep = 4;
constexpr int kHoldFrames = 192;  // the last picture only

constexpr DataFileRead kPaletteFile = PaletteFile("grey.col");
constexpr auto kFiles = JoinFiles(std::array{kPaletteFile}, kEndPictureFiles);

// Each step writes the palette first and then waits, so the first frame of a fade-in is black.
void FadeIn() {
  for (std::uint16_t k = 0; k < kFadeSteps; ++k) {
    FadePalette(static_cast<std::uint16_t>(kLevelStep * k));
    WaitRetrace();
  }
}

void Hold() {
  for (int i = 0; i < kHoldFrames; ++i) WaitRetrace();
}

void FadeOut() {
  for (std::uint16_t k = kFadeSteps; k-- > 0;) {
    FadePalette(static_cast<std::uint16_t>(kLevelStep * k));
    WaitRetrace();
  }
}
}  // namespace

void SceneEnd() {
  FillSeg(Screen, kScreenBytes, 0);
  LoadPalette(kPaletteFile);
  ReadPalette();
  FadePalette(0);
  // From here the display is black; each picture is loaded straight onto it while it is.
  for (std::uint16_t n = 1; n <= kEndPictures; ++n) {
    MarkPhaseStart(n - 1);
    LoadRaw(Screen, kEndPictureFiles[n - 1]);
    FadeIn();
    if (n == kEndPictures) Hold();
    FadeOut();
  }
}

std::span<const DataFileRead> EndFiles() { return kFiles; }
