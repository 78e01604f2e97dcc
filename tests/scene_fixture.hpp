// SPDX-License-Identifier: MIT
#pragma once
// What kernel and scene tests share: whole 64 KiB blocks, deterministic byte patterns, and
// in-process headless runs of scenes on a fixture data set written into a temporary directory.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/block.hpp"
#include "control/options.hpp"
#include "tests/process.hpp"

// A whole 64 KiB block filled with one value, and the view the kernels take of it.
struct TestBlock {
  std::unique_ptr<Block> block = std::make_unique<Block>();
  explicit TestBlock(std::uint8_t fill = 0) { block->fill(fill); }
  SegView View(std::uint16_t base = 0) const { return SegView{block->data(), base}; }
  std::uint8_t& operator[](int i) const { return (*block)[static_cast<std::size_t>(i)]; }
  std::uint8_t* data() const { return block->data(); }
};

// `size` pseudo-random bytes below `limit`, the same for the same seed.
std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed, int limit = 256);

// The CRC-32 the trace records for the screen and the palette.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t length);

// The kind letters ('R', 'U') of the display events between "scene N ..." and the next scene
// or exit line of a trace.
std::string SceneEventKinds(const std::vector<std::string>& trace, int scene);

// Base of the tests that run scenes in-process: headless, data from `dir`, an empty pool, no
// key pending, no trace, dumps or scripted keys; the options are restored when the test ends,
// however it ends.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    dir.Write(name, bytes);
  }
  // A key that arrives right after the n-th display event from now (n = 1: the next one).
  static void KeyAfterEvent(int n, std::uint8_t code);
  // Esc goes up right after the n-th frame from now has been shown.
  static void ReleaseEscAfterFrame(int n);
  static void SetWarpPhases(std::uint16_t a, std::uint16_t b, std::uint16_t c);
  static bool PaletteIsBlack();
  static bool PaletteIsWhite();
  // Runs `scene` with a trace of its own and returns the trace's lines.
  std::vector<std::string> TraceOf(void (*scene)()) const;

  TempDir dir;

 private:
  PlatformOptions saved_;
};
