// SPDX-License-Identifier: MIT
// Per-frame cost of scene 5's morph and scene 6's warp: the kernels alone and whole frames.
#include <benchmark/benchmark.h>

#include <memory>

#include "kernels/palette_cycle.hpp"
#include "kernels/warp.hpp"
#include "machine/display.hpp"
#include "kernels/palette.hpp"
#include "scenes/scene_oma.hpp"
#include "scenes/scene_oma_warp.hpp"
#include "services/segment_pool.hpp"

namespace {
// Deterministic contents: maps that spread over the whole texture, a texture with holes.
void FillPattern(const SegView& view, unsigned seed, unsigned modulo) {
  unsigned x = seed;
  for (unsigned i = 0; i < 65536; ++i) {
    // The value comes from bit 16 upwards because the low bits of such a generator repeat after a
    // few steps. With seed 1 the first x is 1103527590, shifted 16838, which modulo 8 gives 6.
    x = x * 1103515245u + 12345u;
    view[static_cast<std::uint16_t>(i)] = static_cast<std::uint8_t>((x >> 16) % modulo);
  }
}

// Holds the pool for its whole lifetime: both constructor and destructor reset it, so a second set
// alive at the same time would take the segments from under the first.
struct OmaSet {
  std::uint16_t texture, baseUpper, baseLower, targetUpper, targetLower, frame, background;
  OmaSet() {
    ResetPoolForTest();
    texture = GetSeg(65535);
    baseUpper = GetSeg(64000);
    baseLower = GetSeg(7680);
    targetUpper = GetSeg(64000);
    targetLower = GetSeg(7680);
    frame = GetSeg(kMorphBytes);
    background = GetSeg(kMorphBytes);
    unsigned seed = 1;
    // Each buffer gets its own seed, 1 for the texture up to 6 for the background, so no two maps
    // are filled from the same seed. The frame is left out because it is the output.
    for (std::uint16_t h : {texture, baseUpper, baseLower, targetUpper, targetLower, background})
      FillPattern(Seg(h), seed++, h == texture ? 8 : 256);
  }
  ~OmaSet() { ResetPoolForTest(); }
  void Morph(std::uint16_t i) const {
    MorphBlit(Seg(texture), Seg(baseUpper), Seg(baseLower), Seg(targetUpper), Seg(targetLower),
              Seg(frame), MorphWeight(i), 4, 2);
  }
};

void Rate(benchmark::State& state, std::int64_t pixels) {
  state.SetItemsProcessed(state.iterations() * pixels);
  // The rate flag divides the pixel count by the time and the invert flag turns that over, leaving
  // seconds per pixel: 64,000,000 pixels in 0.064 s give 1e-9, shown with an n suffix.
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations() * pixels),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MorphBlit(benchmark::State& state) {
  const OmaSet s;
  std::uint16_t i = 360;
  for (auto _ : state) {
    s.Morph(i);
    benchmark::ClobberMemory();
    // Cycles through the 481 steps from 360 to 840, so the average covers the whole range of
    // weights and not a single one.
    i = i == 840 ? 360 : static_cast<std::uint16_t>(i + 1);
  }
  Rate(state, kMorphBytes);
}
BENCHMARK(BM_MorphBlit);

// One morph frame as the scene draws it: background, morph, palette step and write, screen copy.
void BM_SceneOmaFrame(benchmark::State& state) {
  const OmaSet s;
  std::uint16_t i = 360;
  // The library may call this function several times to settle on an iteration count; resetting
  // the step starts each call at the same point of the palette cycle.
  Shared.CycleStep = 0;
  for (auto _ : state) {
    // The background has to be copied first, since a later copy would wipe out the morph.
    CopySeg(s.background, s.frame, kMorphBytes / 4);
    s.Morph(i);
    ++Shared.CycleStep;
    CyclePalette(CycleOffset(Shared.CycleStep, 48));
    WritePalette();
    CopySeg(s.frame, Screen, kMorphBytes / 4);
    benchmark::ClobberMemory();
    i = i == 840 ? 360 : static_cast<std::uint16_t>(i + 1);
  }
  Rate(state, kMorphBytes);
}
BENCHMARK(BM_SceneOmaFrame);

struct WarpSet {
  std::unique_ptr<Block> field = std::make_unique<Block>(), texture = std::make_unique<Block>(),
                         background = std::make_unique<Block>(), dest = std::make_unique<Block>();
  WarpSet() {
    FillPattern(SegView{texture->data(), 0}, 3, 8);
    FillPattern(SegView{background->data(), 0}, 4, 256);
    dest->fill(0);
    BuildSineTables();
    Shared.WarpCut = 1;
    Shared.WarpPhaseA = 840;
    Shared.WarpPhaseB = 100;
    Shared.WarpPhaseC = 100;
  }
  // The cut is shared state that outlives the set, so it is put back to 140 for whatever runs next
  // in the process.
  ~WarpSet() { Shared.WarpCut = 140; }
  SegView View(Block& b) const { return SegView{b.data(), 0}; }
};

void BM_WarpBlit(benchmark::State& state) {
  WarpSet s;
  WarpField(s.View(*s.field), Shared.WarpPhaseA, Shared.WarpPhaseB, Shared.WarpPhaseC);
  for (auto _ : state) {
    WarpBlit(s.View(*s.field), s.View(*s.texture), s.View(*s.background), s.View(*s.dest), 0, 36);
    benchmark::ClobberMemory();
  }
  Rate(state, 198 * 256);
}
BENCHMARK(BM_WarpBlit);

// One warp frame as scene 6 draws it: field, warp onto the screen, phases on, palette step.
void BM_SceneOmaWarpFrame(benchmark::State& state) {
  WarpSet s;
  const SegView screen = Seg(Screen);
  Shared.CycleStep = 3166;
  for (auto _ : state) {
    // The field is built from the current phases before they advance, so the first frame shows the
    // phases set by the constructor.
    WarpField(s.View(*s.field), Shared.WarpPhaseA, Shared.WarpPhaseB, Shared.WarpPhaseC);
    WarpBlit(s.View(*s.field), s.View(*s.texture), s.View(*s.background), screen, 0, 36);
    AdvanceWarp();
    ++Shared.CycleStep;
    CyclePalette(CycleOffset(Shared.CycleStep, 24));
    WritePalette();
    benchmark::ClobberMemory();
  }
  Rate(state, 198 * 256);
}
BENCHMARK(BM_SceneOmaWarpFrame);
}  // namespace
