// SPDX-License-Identifier: MIT
// The frame conversion the window and the capture do once per shown frame: palette look-up,
// whole-multiple widening and the 4:3 row blend, at the sizes a window opens at.
#include <benchmark/benchmark.h>

#include <vector>

#include "machine/frame_scale.hpp"

namespace {
struct Frame {
  Block screen{};
  RgbTable table;
  Frame() {
    for (std::size_t i = 0; i < screen.size(); ++i)
      screen[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
    std::uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i & 63);
    UpdateRgbTable(table, palette);
  }
};
}  // namespace

static void BM_ScaleFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const Frame f;
  const auto& screen = f.screen;
  const auto& table = f.table;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  for (auto _ : state) {
    ScaleFrame(screen.data(), table, out.data(), width, height, width * 4);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}
// 320 x 200 (--scale 1) is the palette look-up alone: each row is converted and copied once.
BENCHMARK(BM_ScaleFrame)
    ->Args({320, 200})
    ->Args({640, 480})
    ->Args({1280, 960})
    ->Args({640, 400})
    ->Args({1280, 800});

// The window's picture on an X server: the lines its rows are kept in.
static void BM_ScaleFolded(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const Frame f;
  const FoldedRows fold = FoldRows(height);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * fold.lines);
  for (auto _ : state) {
    ScaleFoldedRows(f.screen.data(), f.table, out.data(), width, width * 4, fold, 0, kScreenHeight);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_ScaleFolded)->Args({640, 480})->Args({1280, 960});
