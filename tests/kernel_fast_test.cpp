// SPDX-License-Identifier: MIT
// The fast kernels against their plain forms: the same random blocks and arguments through
// both, and every byte of every block involved must come out the same. Views lie anywhere in
// their blocks (often just below 65536, so rows run over the block's end and wrap), several
// views often share one block, and the arguments cover their whole ranges.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "machine/cpu_features.hpp"
#include "kernels/caption.hpp"
#include "kernels/keyed_blit.hpp"
#include "kernels/reciprocal.hpp"
#include "kernels/tunnel.hpp"
#include "kernels/warp.hpp"
#include "machine/display.hpp"
#include "scenes/scene_fx.hpp"
#include "scenes/scene_glass.hpp"
#include "scenes/scene_mix.hpp"
#include "scenes/scene_oma.hpp"
#include "scenes/scene_oma_warp.hpp"
#include "services/segment_pool.hpp"
#include "kernels/stretch_blit.hpp"

namespace {
// A small, fast generator: the trials fill many whole blocks.
struct Random {
  std::uint64_t state;
  explicit Random(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  unsigned Below(unsigned n) { return static_cast<unsigned>(Next() % n); }
  bool OneIn(unsigned n) { return Below(n) == 0; }
  // An offset or base: often right at either end of a block, where the 16-bit wrap is.
  std::uint16_t Offset() {
    switch (Below(3)) {
      case 0:
        return static_cast<std::uint16_t>(65535 - Below(700));
      case 1:
        return static_cast<std::uint16_t>(Below(700));
      default:
        return static_cast<std::uint16_t>(Next());
    }
  }
  void Fill(std::uint8_t* to, std::size_t n, unsigned alphabet = 256) {
    for (std::size_t i = 0; i < n; ++i)
      to[i] = static_cast<std::uint8_t>(alphabet == 256 ? Next() >> 24 : Below(alphabet));
  }
};

constexpr int kBlocks = 3;  // views pick their block among these, so they often share one

// A trial's arguments, for the message of a failure.
std::string Describe(std::initializer_list<long> values) {
  std::string s;
  for (long v : values) {
    if (!s.empty()) s += ' ';
    s += std::to_string(v);
  }
  return s;
}

// The forms a fast kernel may take on x86-64, each chosen at run time where the processor has
// it; elsewhere there is one.
enum class Form { Vbmi, Avx2, Baseline };

#if DEMO_X86_DISPATCH
const char* FormName(Form f) {
  switch (f) {
    case Form::Vbmi:
      return "AVX-512 VBMI";
    case Form::Avx2:
      return "AVX2";
    default:
      return "baseline";
  }
}

// Every form the processor has, as the program runs.
void UseWidest() {
  Avx2TurnedOff() = false;
  Avx512VbmiTurnedOff() = false;
}

// Turns off every form wider than `f`; false when the processor lacks `f`.
bool Use(Form f) {
  UseWidest();
  const bool has = f == Form::Baseline || (f == Form::Avx2 ? HasAvx2() : HasAvx512Vbmi());
  Avx512VbmiTurnedOff() = f != Form::Vbmi;
  Avx2TurnedOff() = f == Form::Baseline;
  return has;
}
#endif

// Any byte table, not only a scaled sine: the fast forms may assume nothing of its values.
void RandomSineScaled(Random& rng) {
  for (auto& v : Shared.SineScaled) v = static_cast<std::uint8_t>(rng.Next() >> 32);
}

// Two identical sets of random blocks; `form` runs the kernel once on each, the plain form on
// the first, and every block must then be equal.
class FastForm : public ::testing::Test {
 protected:
  // Every trial runs under each of `forms` the processor has, and the test says which ran.
  template <typename Run>
  void Compare(int trials, unsigned alphabet, Run form,
               std::initializer_list<Form> forms = {Form::Avx2, Form::Baseline}) {
    std::string ran;
#if DEMO_X86_DISPATCH
    for (Form f : forms) {
      const bool has = Use(f);
      ran += std::string(ran.empty() ? "" : ", ") + FormName(f) +
             (has ? "" : " SKIPPED (not on this processor)");
      if (!has) continue;
      SCOPED_TRACE(FormName(f));
      CompareTrials(trials, alphabet, form);
    }
    UseWidest();
#else
    (void)forms;
    ran = "the one form of this build";
    CompareTrials(trials, alphabet, form);
#endif
    RecordProperty("forms", ran);
    std::printf("[ forms    ] %s\n", ran.c_str());
  }

  // The AVX-512 VBMI forms alone, skipped with the reason where they cannot run.
  template <typename Run>
  void CompareVbmi(int trials, unsigned alphabet, Run form) {
#if DEMO_X86_DISPATCH
    const bool has = Use(Form::Vbmi);
    UseWidest();
    if (!has) GTEST_SKIP() << "the processor has no AVX-512 VBMI";
    Compare(trials, alphabet, form, {Form::Vbmi});
#else
    (void)trials, (void)alphabet, (void)form;
    GTEST_SKIP() << "AVX-512 VBMI forms exist only in x86-64 builds";
#endif
  }

  template <typename Run>
  void CompareTrials(int trials, unsigned alphabet, Run form) {
    for (int t = 0; t < trials; ++t) {
      for (int k = 0; k < kBlocks; ++k) {
        rng.Fill(plain[k]->data(), 65536, alphabet);
        *fast[k] = *plain[k];
      }
      std::string arguments;
      const Random before = rng;
      form(false, plain, arguments);
      rng = before;  // the same arguments for the fast form
      form(true, fast, arguments);
      for (int k = 0; k < kBlocks; ++k) {
        if (*plain[k] == *fast[k]) continue;
        int at = 0;
        while ((*plain[k])[at] == (*fast[k])[at]) ++at;
        FAIL() << "trial " << t << " (" << arguments << "): block " << k << " differs at " << at
               << ": plain " << int{(*plain[k])[at]} << ", fast " << int{(*fast[k])[at]};
      }
    }
  }

  // A view into one of the blocks at a random base.
  SegView View(std::unique_ptr<Block>* blocks) {
    return SegView{blocks[rng.Below(kBlocks)]->data(), rng.Offset()};
  }

  // A view into block k at a random base.
  SegView ViewIn(std::unique_ptr<Block>* blocks, int k) {
    return SegView{blocks[k]->data(), rng.Offset()};
  }

  // Mostly a view in a block other than block 0, where the kernels that store as they go can
  // take their fast path when dest is in block 0; now and then any block.
  SegView SourceView(std::unique_ptr<Block>* blocks) {
    if (rng.OneIn(5)) return View(blocks);
    return ViewIn(blocks, 1 + static_cast<int>(rng.Below(kBlocks - 1)));
  }

  // The trials of the kernels that also have AVX-512 forms, each run by two tests: one of the
  // AVX2 and baseline forms, one of the AVX-512 forms alone.
  using Trial = std::function<void(bool, std::unique_ptr<Block>*, std::string&)>;

  // Any table, cut, phases and place of the field, so rows wrap at the block's end.
  Trial WarpTrial() {
    return [this](bool fastForm, std::unique_ptr<Block>* b, std::string& args) {
      RandomSineScaled(rng);
      Shared.WarpCut = static_cast<std::uint16_t>(1 + rng.Below(200));
      const SegView field = View(b);
      const auto a = static_cast<std::uint16_t>(rng.Next()),
                 bb = static_cast<std::uint16_t>(rng.Next()),
                 c = static_cast<std::uint16_t>(rng.Next());
      args = Describe({field.base, Shared.WarpCut, a, bb, c});
      if (rng.OneIn(2))
        (fastForm ? WarpField : WarpFieldPlain)(field, a, bb, c);
      else
        (fastForm ? WarpFieldFull : WarpFieldFullPlain)(field, a, bb, c);
      Shared.WarpCut = 140;
    };
  }

  Trial GlassTrial() {
    return [this](bool fastForm, std::unique_ptr<Block>* b, std::string& args) {
      for (auto& v : RippleSine()) v = static_cast<std::uint8_t>(rng.Next() >> 40);
      const SegView from = View(b), texture = View(b), to = View(b);
      const auto x = static_cast<std::uint8_t>(rng.Next()),
                 y = static_cast<std::uint8_t>(rng.Next());
      if (rng.OneIn(2)) {
        args = Describe({0, from.base, to.base, x});
        (fastForm ? RippleHeights : RippleHeightsPlain)(from, to, x);
      } else {
        args = Describe({1, from.base, texture.base, to.base, x, y});
        (fastForm ? Refract : RefractPlain)(from, texture, to, x, y);
      }
    };
  }

  Trial TunnelTrial() {
    return [this](bool fastForm, std::unique_ptr<Block>* b, std::string& args) {
      const SegView one = View(b), two = View(b), texture = View(b), to = View(b);
      const auto x = static_cast<std::uint8_t>(rng.Next()),
                 y = static_cast<std::uint8_t>(rng.Next());
      if (rng.OneIn(2)) {
        args = Describe({0, one.base, two.base, texture.base, to.base, x, y});
        (fastForm ? DrawTunnel : DrawTunnelPlain)(to, TunnelMap{one, two}, texture, x, y);
      } else {
        args = Describe({1, one.base, texture.base, two.base, to.base, x, y});
        (fastForm ? WarpBlit : WarpBlitPlain)(one, texture, two, to, x, y);
      }
    };
  }

  // Best run over few byte values, so texel 0 (dest kept) turns up often.
  Trial MorphTrial() {
    return [this](bool fastForm, std::unique_ptr<Block>* b, std::string& args) {
      const SegView to = ViewIn(b, 0);
      const SegView texture = SourceView(b), baseUp = SourceView(b), baseDown = SourceView(b),
                    targetUp = SourceView(b), targetDown = SourceView(b);
      const auto t = static_cast<std::uint8_t>(rng.Next());
      const auto du = static_cast<std::uint8_t>(rng.Next()),
                 dv = static_cast<std::uint8_t>(rng.Next());
      args = Describe({texture.base, baseUp.base, baseDown.base, targetUp.base, targetDown.base,
                       to.base, t, du, dv});
      (fastForm ? MorphBlit : MorphBlitPlain)(texture, baseUp, baseDown, targetUp, targetDown, to,
                                              t, du, dv);
    };
  }

  void TearDown() override { BuildSineTables(); }

  Random rng{static_cast<std::uint64_t>(
      std::hash<std::string>{}(::testing::UnitTest::GetInstance()->current_test_info()->name()))};
  std::unique_ptr<Block> plain[kBlocks] = {std::make_unique<Block>(), std::make_unique<Block>(),
                                           std::make_unique<Block>()};
  std::unique_ptr<Block> fast[kBlocks] = {std::make_unique<Block>(), std::make_unique<Block>(),
                                          std::make_unique<Block>()};
};

TEST_F(FastForm, WarpFieldsMatchTheirPlainForms) { Compare(120, 256, WarpTrial()); }

TEST_F(FastForm, WarpFieldsVbmiFormsMatchTheirPlainForms) { CompareVbmi(120, 256, WarpTrial()); }

TEST_F(FastForm, DisplaceBandMatchesItsPlainForm) {
  Compare(300, 256, [&](bool fastForm, std::unique_ptr<Block>* b, std::string& args) {
    const SegView field = View(b), picture = View(b), band = View(b);
    const auto u = static_cast<std::uint8_t>(rng.Next()), v = static_cast<std::uint8_t>(rng.Next());
    args = Describe({field.base, picture.base, band.base, u, v});
    (fastForm ? DisplaceBand : DisplaceBandPlain)(field, picture, band, u, v);
  });
}

TEST_F(FastForm, StripCrossFadeAndBlurMatchTheirPlainForms) {
  Compare(600, 256, [&](bool fastForm, std::unique_ptr<Block>* b, std::string& args) {
    const SegView one = View(b), two = View(b);
    // The destination sometimes is a source view itself, which element-wise kernels allow.
    const SegView to = rng.OneIn(6) ? one : View(b);
    const auto level = static_cast<std::uint8_t>(rng.Next());
    switch (rng.Below(3)) {
      case 0: {
        const auto first = static_cast<std::uint16_t>(rng.Next());
        const auto rows = static_cast<std::uint16_t>(rng.Below(260));
        args = Describe({0, one.base, to.base, first, rows, level});
        (fastForm ? DimStrip : DimStripPlain)(one, to, first, rows, level);
        break;
      }
      case 1: {
        const auto count = rng.OneIn(4) ? std::uint16_t{65535} : rng.Offset();
        args = Describe({1, one.base, two.base, to.base, count, level});
        (fastForm ? SubtractCrossFade : SubtractCrossFadePlain)(one, two, to, count, level);
        break;
      }
      default: {
        const auto w = static_cast<std::uint8_t>(rng.Next());  // odd widths in the scene; any here
        args = Describe({2, one.base, to.base, w, level});
        (fastForm ? BlurDim : BlurDimPlain)(one, to, w, level);
        break;
      }
    }
  });
}

TEST_F(FastForm, BlurDimMatchesOnUnwrappedSeparateBuffersForEveryWidth) {
  // The scene's own case, where the fast form runs on plain pointers throughout.
  for (int w = 0; w < 256; ++w) {
    const auto level = static_cast<std::uint8_t>(rng.Next());
    rng.Fill(plain[0]->data(), 65536);
    rng.Fill(plain[1]->data(), 65536);
    *fast[0] = *plain[0];
    *fast[1] = *plain[1];
    BlurDimPlain(SegView{plain[0]->data(), 0}, SegView{plain[1]->data(), 0},
                 static_cast<std::uint8_t>(w), level);
    BlurDim(SegView{fast[0]->data(), 0}, SegView{fast[1]->data(), 0}, static_cast<std::uint8_t>(w),
            level);
    ASSERT_TRUE(*plain[1] == *fast[1]) << "w " << w << " level " << int{level};
  }
}

TEST_F(FastForm, BumpTwoLightsMatchesItsPlainForm) {
  Compare(200, 256, [&](bool fastForm, std::unique_ptr<Block>* b, std::string& args) {
    const SegView field = View(b), to = View(b);
    // Lights on the screen and far off it, where the distances leave 16 bits.
    const auto coordinate = [&] {
      return static_cast<std::int16_t>(rng.OneIn(2)
                                           ? static_cast<int>(rng.Below(700)) - 200
                                           : static_cast<int>(rng.Next() & 0xFFFF) - 32768);
    };
    std::int16_t x1 = coordinate(), y1 = coordinate(), x2 = coordinate(), y2 = coordinate();
    // The far corners, where two saturated distances would add up past 16 bits.
    if (rng.OneIn(8)) x1 = y1 = x2 = y2 = rng.OneIn(2) ? -32768 : 32767;
    args = Describe({field.base, to.base, x1, y1, x2, y2});
    (fastForm ? BumpTwoLights : BumpTwoLightsPlain)(field, to, x1, y1, x2, y2);
  });
}

TEST_F(FastForm, KeyedBlitMatchesItsPlainForm) {
  // Few distinct byte values, so the key turns up often.
  Compare(400, 4, [&](bool fastForm, std::unique_ptr<Block>* b, std::string& args) {
    const SegView from = View(b), to = View(b);
    const auto width = static_cast<std::uint16_t>(rng.Below(400));
    const auto size = static_cast<std::uint16_t>(rng.OneIn(3) ? 14934 : rng.Below(65536));
    const auto stride = static_cast<std::uint16_t>(rng.OneIn(2) ? 320 : rng.Next());
    const auto offset = rng.Offset();
    const auto key = static_cast<std::uint8_t>(rng.Below(4));
    args = Describe({from.base, to.base, offset, width, size, stride, key});
    (fastForm ? KeyedBlit : KeyedBlitPlain)(from, to, offset, width, size, stride, key);
  });
}

TEST_F(FastForm, GlassKernelsMatchTheirPlainForms) {
  Compare(200, 256, GlassTrial());
  std::unique_ptr<Block> field = std::make_unique<Block>();
  BuildGlassTables(SegView{field->data(), 0});
}

TEST_F(FastForm, GlassKernelsVbmiFormsMatchTheirPlainForms) {
  CompareVbmi(100, 256, GlassTrial());
  std::unique_ptr<Block> field = std::make_unique<Block>();
  BuildGlassTables(SegView{field->data(), 0});
}

TEST_F(FastForm, TunnelAndWarpedBlitMatchTheirPlainForms) { Compare(200, 256, TunnelTrial()); }

TEST_F(FastForm, TunnelAndWarpedBlitVbmiFormsMatchTheirPlainForms) {
  CompareVbmi(100, 256, TunnelTrial());
}

TEST_F(FastForm, MorphBlitMatchesItsPlainForm) { Compare(200, 5, MorphTrial()); }

TEST_F(FastForm, MorphBlitVbmiFormMatchesItsPlainForm) { CompareVbmi(100, 5, MorphTrial()); }

TEST_F(FastForm, CaptionKernelsMatchTheirPlainFormsOnAnyData) {
  // Any bytes, not only the caption's intensities: levels above 255 and rows past the table.
  Compare(400, 256, [&](bool fastForm, std::unique_ptr<Block>* b, std::string& args) {
    const SegView to = ViewIn(b, 0), from = SourceView(b), table = SourceView(b);
    if (rng.OneIn(2)) {
      const auto sourceOffset = rng.Offset(), destOffset = rng.Offset(), x = rng.Offset();
      const auto fraction = static_cast<std::uint16_t>(rng.Next());
      const auto step = static_cast<std::uint16_t>(rng.OneIn(8) ? 0 : rng.Next());
      const auto rows = static_cast<std::uint16_t>(rng.OneIn(4) ? 24 : rng.Below(300));
      args = Describe({0, from.base, to.base, sourceOffset, destOffset, x, fraction, step, rows});
      (fastForm ? ZoomRows : ZoomRowsPlain)(from, to, sourceOffset, destOffset, x, fraction, step,
                                            rows);
    } else {
      // The caption's odd widths 1..41 often, any byte else (0 draws nothing).
      const auto width =
          static_cast<std::uint8_t>(rng.OneIn(3) ? 2 * rng.Below(21) + 1 : rng.Next());
      const auto count = static_cast<std::uint16_t>(rng.OneIn(3) ? 7680 : rng.Next());
      const auto seed = static_cast<std::uint8_t>(rng.OneIn(2) ? 32 : rng.Next());
      const auto bias = static_cast<std::uint8_t>(rng.Next());
      args = Describe({1, from.base, to.base, table.base, width, count, seed, bias});
      (fastForm ? BlurBlend : BlurBlendPlain)(from, to, table, width, count, seed, bias);
    }
  });
}

TEST_F(FastForm, StretchBlitMatchesItsPlainForm) {
  Compare(300, 4, [&](bool fastForm, std::unique_ptr<Block>* b, std::string& args) {
    const SegView to = ViewIn(b, 0), from = SourceView(b);
    const auto offset = rng.Offset();
    const auto width = static_cast<std::uint16_t>(rng.OneIn(2) ? 108 : rng.Below(70000));
    const auto size = static_cast<std::uint16_t>(rng.OneIn(2) ? 8100 : rng.Next());
    const auto pitch = static_cast<std::uint16_t>(rng.OneIn(2) ? 320 : rng.Next());
    // Steps from a fraction of a pixel (rows wider than the fast form takes) to many pixels.
    const auto step = [&] {
      if (rng.OneIn(4)) return static_cast<std::uint16_t>(rng.Below(64));
      return static_cast<std::uint16_t>(16 + rng.Below(rng.OneIn(2) ? 1024 : 65520));
    };
    const std::uint16_t xStep = step(), yStep = step();
    const auto key = static_cast<std::uint8_t>(rng.Below(4));
    args = Describe({from.base, to.base, offset, width, size, pitch, xStep, yStep, key});
    (fastForm ? StretchBlit : StretchBlitPlain)(from, to, offset, width, size, pitch, xStep, yStep,
                                                key);
  });
}

// The pool's fill and copy go by handle: two pool buffers and the screen, which may be named
// from any 16-byte step (Screen + k), so ranges wrap at its end and overlap within it.
TEST(FastPool, FillAndCopyMatchTheirPlainForms) {
  ResetPoolForTest();
  const std::uint16_t a = GetSeg(65535), b = GetSeg(64000);
  Random rng(7);
  const auto handle = [&] {
    switch (rng.Below(3)) {
      case 0:
        return a;
      case 1:
        return b;
      default:
        return static_cast<std::uint16_t>(Screen + rng.Below(0x1000));
    }
  };
  std::uint8_t* const memory[3] = {Seg(a).mem, Seg(b).mem, ScreenMemory().data()};
  std::vector<std::unique_ptr<Block>> start, plainResult;
  for (int k = 0; k < 3; ++k) {
    start.push_back(std::make_unique<Block>());
    plainResult.push_back(std::make_unique<Block>());
  }
  for (int t = 0; t < 600; ++t) {
    for (int k = 0; k < 3; ++k) rng.Fill(start[k]->data(), 65536);
    const std::uint16_t from = handle(), to = handle();
    const auto count = static_cast<std::uint16_t>(rng.OneIn(4) ? 64000 : rng.Next());
    const auto value = static_cast<std::uint16_t>(rng.OneIn(3) ? 0x4242 : rng.Next());
    const bool fill = rng.OneIn(2);
    for (int pass = 0; pass < 2; ++pass) {
      for (int k = 0; k < 3; ++k) std::memcpy(memory[k], start[k]->data(), 65536);
      if (fill)
        (pass ? FillSeg : FillSegPlain)(to, count, value);
      else
        (pass ? CopySeg : CopySegPlain)(from, to, static_cast<std::uint16_t>(count / 4));
      for (int k = 0; k < 3; ++k) {
        if (pass == 0) {
          std::memcpy(plainResult[k]->data(), memory[k], 65536);
        } else {
          ASSERT_EQ(std::memcmp(plainResult[k]->data(), memory[k], 65536), 0)
              << "trial " << t << (fill ? " fill " : " copy ") << from << " -> " << to << " count "
              << count << " value " << value << ", block " << k;
        }
      }
    }
  }
  FreeSeg(b);
  FreeSeg(a);
}

// The blur divides by its width through a reciprocal; it must equal the division for every
// width and every 16-bit sum.
TEST(Reciprocal16, EqualsDivisionForEveryWidthAndDividend) {
  for (unsigned d = 1; d < 256; ++d) {
    const Reciprocal16 r = MakeReciprocal16(static_cast<std::uint16_t>(d));
    for (unsigned n = 0; n < 65536; ++n)
      if (Divide(r, static_cast<std::uint16_t>(n)) != n / d) FAIL() << n << " / " << d;
  }
}
}  // namespace
