// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include "machine/display.hpp"
#include "control/options.hpp"
#include "kernels/palette.hpp"
#include "services/data_files.hpp"
#include "services/segment_pool.hpp"
#include "tests/process.hpp"

namespace {
// Each test gets a data directory of its own, empty until it writes to it, and a freshly reset
// segment pool.
class DataFiles : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override {
    ResetPoolForTest();
    MutableOptions().headless = true;
    SetDataDirectory(dir.path.string());
  }
  void TearDown() override { ResetPoolForTest(); }
};

// Values count up from `start` and wrap at 256: with start 0, byte 767 is 255.
std::vector<std::uint8_t> Bytes(int n, int start = 1) {
  std::vector<std::uint8_t> b(n);
  for (int i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(start + i);
  return b;
}
}  // namespace

TEST_F(DataFiles, LoadRawReadsOnlyTheRequestedBytes) {
  dir.Write("pic.raw", Bytes(10));
  const auto h = GetSeg(16);
  LoadRaw(h, 4, "pic.raw");
  // The file holds 1, 2, 3, 4, 5 and so on, so a fifth byte read by mistake would show as 5 in the
  // next check.
  EXPECT_EQ(Seg(h)[3], 4);
  EXPECT_EQ(Seg(h)[4], 0);
}

TEST_F(DataFiles, ShortFileEndsWithExitCode100) {
  dir.Write("pic.raw", Bytes(10));
  const auto h = GetSeg(16);
  // The exit happens in a child process, so the test itself goes on.
  EXPECT_EXIT(LoadRaw(h, 11, "pic.raw"), ::testing::ExitedWithCode(100),
              "\"pic.raw\".*11 bytes requested, it holds 10");
}

TEST_F(DataFiles, NamesMatchWithoutRegardToCase) {
  dir.Write("oma128.RAW", Bytes(4, 10));
  dir.Write("OMA128.raw", Bytes(4, 20));
  dir.Write("Oma128.Raw", Bytes(4, 30));
  const auto h = GetSeg(16);
  LoadRaw(h, 4, "Oma128.Raw");
  EXPECT_EQ(Seg(h)[0], 30) << "an exact-case match wins";
  // No name matches exactly now; capitals sort first in byte order, so OMA128.raw precedes
  // Oma128.Raw and oma128.RAW.
  LoadRaw(h, 4, "oma128.raw");
  EXPECT_EQ(Seg(h)[0], 20) << "otherwise the first match in sorted order";
  EXPECT_EQ(FindDataFile("missing.raw"), "");
}

TEST_F(DataFiles, EntriesThatAreNotFilesHideNoFileBesideThem) {
  dir.Write("Scr.RAW", Bytes(4, 40));
  // Sorted before the file, and one of them with the exact name asked for.
  std::filesystem::create_directory(dir.path / "SCR.RAW");
  // A dangling link: its target is never created.
  std::filesystem::create_symlink(dir.path / "gone", dir.path / "SCR.raw");
  std::filesystem::create_symlink("/dev/zero", dir.path / "Scr.raw");
  const auto h = GetSeg(16);
  LoadRaw(h, 4, "Scr.raw");
  EXPECT_EQ(Seg(h)[0], 40);
}

TEST_F(DataFiles, LoadPaletteShowsAtOnceButLeavesTheWorkingCopy) {
  dir.Write("p.col", Bytes(800, 0));
  Shared.PaletteBuffer.fill(5);
  LoadPalette("p.col");
  EXPECT_EQ(DisplayPalette()[1], 1);
  // 767 % 256 is 255, and its low six bits give 63.
  EXPECT_EQ(DisplayPalette()[767], 767 % 256 & 63);
  for (auto v : Shared.PaletteBuffer) ASSERT_EQ(v, 5);
}

TEST_F(DataFiles, MissingFileIsFatal) {
  // The death test matches stderr only, so the child first points stdout there; the parent's
  // stdout is untouched.
  EXPECT_EXIT((dup2(2, 1), LoadPalette("grey.col")), ::testing::ExitedWithCode(1),
              "^UseMem Error: File not found: \"grey.col\"\r\n\r\ndemo: looked for it in ");
}
