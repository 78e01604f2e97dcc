// SPDX-License-Identifier: MIT
// Per-frame cost of the warp-field generators and of scene 1's displaced band.
#include <benchmark/benchmark.h>

#include <memory>

#include "kernels/warp.hpp"
#include "scenes/scene_fx.hpp"

namespace {
// Measures the warp-field generators at two heights and in their full form, and the band
// displacement that reads such a field. Each benchmark owns fresh buffers, builds the sine tables
// and sets the shared phases or cut it depends on before its loop starts. The generators advance
// the phases every frame, whereas the band is drawn repeatedly from one fixed field.
struct Buffers {
  std::unique_ptr<Block> field = std::make_unique<Block>();
  std::unique_ptr<Block> texture = std::make_unique<Block>();
  std::unique_ptr<Block> screen = std::make_unique<Block>();
  Buffers() {
    field->fill(0);
    screen->fill(0);
    // Neighbours differ by 37 modulo 256, and the shift makes each 256-byte row start one higher:
    // offset 256 gives 9472 + 1, stored as 1.
    for (int i = 0; i < 65536; ++i) (*texture)[i] = static_cast<std::uint8_t>(i * 37 + (i >> 8));
  }
  SegView View(Block& b) const { return SegView{b.data(), 0}; }
};

// Moves the phases on between frames, as the scenes do, so each frame computes a new pattern.
void WarpFieldFrames(benchmark::State& state, std::uint16_t cut) {
  Buffers b;
  BuildSineTables();
  Shared.WarpCut = cut;
  Shared.WarpPhaseA = Shared.WarpPhaseB = Shared.WarpPhaseC = 0;
  for (auto _ : state) {
    WarpField(b.View(*b.field), Shared.WarpPhaseA, Shared.WarpPhaseB, Shared.WarpPhaseC);
    AdvanceWarp();
    benchmark::ClobberMemory();
  }
  // A cut of 140 leaves 61 rows or 19520 pixels, and a cut of 1 leaves 200 rows or 64000.
  const auto pixels = static_cast<std::int64_t>(201 - cut) * 320;
  state.SetItemsProcessed(state.iterations() * pixels);
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations() * pixels),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The cut is shared, so the 200-row run must not leave its 1 behind.
  Shared.WarpCut = 140;
}

void BM_WarpField61Rows(benchmark::State& state) { WarpFieldFrames(state, 140); }
void BM_WarpField200Rows(benchmark::State& state) { WarpFieldFrames(state, 1); }

void BM_WarpFieldFull(benchmark::State& state) {
  Buffers b;
  BuildSineTables();
  Shared.WarpPhaseA = Shared.WarpPhaseB = Shared.WarpPhaseC = 0;
  for (auto _ : state) {
    WarpFieldFull(b.View(*b.field), Shared.WarpPhaseA, Shared.WarpPhaseB, Shared.WarpPhaseC);
    AdvanceWarp();
    benchmark::ClobberMemory();
  }
  const std::int64_t pixels = 200 * 320;
  state.SetItemsProcessed(state.iterations() * pixels);
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations() * pixels),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DisplaceBand(benchmark::State& state) {
  Buffers b;
  BuildSineTables();
  Shared.WarpCut = 140;
  WarpField(b.View(*b.field), 1718, 63549, 2100);
  // Offset 20800 is the start of row 65 at 320 bytes a row.
  const SegView band = b.View(*b.screen) + 20800;
  for (auto _ : state) {
    DisplaceBand(b.View(*b.field), b.View(*b.texture), band, 224, 210);
    benchmark::ClobberMemory();
  }
  const std::int64_t pixels = 59 * 320;
  state.SetItemsProcessed(state.iterations() * pixels);
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations() * pixels),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}  // namespace

BENCHMARK(BM_WarpField61Rows);
BENCHMARK(BM_WarpField200Rows);
BENCHMARK(BM_WarpFieldFull);
BENCHMARK(BM_DisplaceBand);
