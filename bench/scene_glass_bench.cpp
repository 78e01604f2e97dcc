// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <memory>

#include "kernels/caption.hpp"
#include "scenes/scene_glass.hpp"
#include "services/segment_pool.hpp"

namespace {
// Times the drawing steps of a glass scene one by one, then a whole frame of it. The kernel runs
// work on heap blocks seen through a view at offset 0, while the frame run takes its buffers from
// the segment pool because the scene is handed segment numbers. Tables, textures and captions are
// filled before each timing loop, so only drawing is measured.
SegView ViewOf(Block& b) { return SegView{b.data(), 0}; }

// A texture of pebble-sized patches, so the look-ups spread as they do over the real one.
void FillTexture(SegView t) {
  // Eight neighbouring offsets share a value: 0 to 7 give 0, 8 to 15 give 1. The second term
  // changes every 2048 offsets, so offset 2048 gives 256 ^ 37 = 293, stored as 37.
  for (unsigned k = 0; k < 65536; ++k)
    t[static_cast<std::uint16_t>(k)] = static_cast<std::uint8_t>((k >> 3) ^ (k >> 11) * 37);
}

void BM_RippleHeights(benchmark::State& state) {
  auto field = std::make_unique<Block>(), heights = std::make_unique<Block>();
  BuildGlassTables(ViewOf(*field));
  std::uint16_t t = 0;
  for (auto _ : state) {
    RippleHeights(ViewOf(*field), ViewOf(*heights), GlassStepAt(t++).phase);
    benchmark::DoNotOptimize(heights->data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RippleHeights);

void BM_Refract(benchmark::State& state) {
  auto field = std::make_unique<Block>(), heights = std::make_unique<Block>();
  auto texture = std::make_unique<Block>(), dest = std::make_unique<Block>();
  BuildGlassTables(ViewOf(*field));
  // Refraction reads the heights, so they must exist before the loop; computed once at phase 0,
  // they stay out of the timing.
  RippleHeights(ViewOf(*field), ViewOf(*heights), 0);
  FillTexture(ViewOf(*texture));
  std::uint16_t t = 0;
  for (auto _ : state) {
    const GlassStep s = GlassStepAt(t++);
    Refract(ViewOf(*heights), ViewOf(*texture), ViewOf(*dest), s.uBase, s.vBase);
    benchmark::DoNotOptimize(dest->data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Refract);

// One caption frame: sharp at 25, zoomed and blurred to width 21 at 100 and 41 at 150.
void BM_DrawCaption(benchmark::State& state) {
  auto caption = std::make_unique<Block>(), zoom = std::make_unique<Block>();
  auto table = std::make_unique<Block>(), compose = std::make_unique<Block>();
  caption->fill(0);
  // The first 320 bytes stay 0; the rest run through 0 to 31.
  for (unsigned k = 320; k < kCaptionBytes; ++k)
    (*caption)[k] = static_cast<std::uint8_t>(k * 7 % 32);
  for (unsigned k = 0; k < 65536; ++k) (*table)[k] = static_cast<std::uint8_t>(k);
  compose->fill(90);
  const CaptionBuffers b{ViewOf(*caption), ViewOf(*zoom), ViewOf(*table), ViewOf(*compose)};
  const auto f = static_cast<std::uint16_t>(state.range(0));
  for (auto _ : state) {
    DrawCaption(b, f);
    benchmark::DoNotOptimize(compose->data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawCaption)->Arg(25)->Arg(100)->Arg(150);

// One whole frame of the scene: ripple, refraction, both pictures, a zoomed caption and the copy
// to the screen.
void BM_SceneGlassFrame(benchmark::State& state) {
  ResetPoolForTest();
  GlassBuffers b{};
  b.caption = GetSeg(kCaptionBytes);
  b.table = GetSeg(kTransTableBytes);
  b.zoom = GetSeg(kCaptionBytes);
  b.compose = GetSeg(64000);
  b.pictureA = GetSeg(2923);
  b.pictureB = GetSeg(2923);
  b.heights = GetSeg(64000);
  b.texture = GetSeg(65535);
  b.field = GetSeg(64000);
  FillTexture(Seg(b.texture));
  for (const std::uint16_t pic : {b.pictureA, b.pictureB}) {
    const SegView v = Seg(pic);
    // Every fifth byte is 255 and the others lie between 200 and 239, so 255 turns up nowhere
    // else.
    for (unsigned k = 0; k < 2915; ++k)
      v[static_cast<std::uint16_t>(k)] = static_cast<std::uint8_t>(k % 5 == 0 ? 255 : 200 + k % 40);
  }
  const SegView table = Seg(b.table);
  for (unsigned k = 0; k < kTransTableBytes; ++k)
    table[static_cast<std::uint16_t>(k)] = static_cast<std::uint8_t>(k);
  BuildGlassTables(Seg(b.field));
  std::uint16_t t = 0;
  for (auto _ : state) {
    // The caption frame repeats over 0 to 200 while t runs on; when t wraps after 65535, the
    // caption jumps from 9 to 0.
    DrawGlassFrame(b, t, static_cast<std::uint16_t>(t % 201));
    ++t;
  }
  state.SetItemsProcessed(state.iterations());
  ResetPoolForTest();
}
BENCHMARK(BM_SceneGlassFrame);
}  // namespace
