// SPDX-License-Identifier: MIT
// --check-data: its list is what a whole run really reads, and on a damaged data directory it
// names every damaged file with its verdict and ends as a run would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/lifecycle.hpp"
#include "control/options.hpp"
#include "driver/data_check.hpp"
#include "driver/sequence.hpp"
#include "machine/display_events.hpp"
#include "services/data_files.hpp"
#include "services/module_layout.hpp"
#include "services/segment_pool.hpp"
#include "tests/process.hpp"

namespace fs = std::filesystem;

namespace {
// The scene running while a whole run reads its files (0 before the first: the music).
int sceneNow = 0;
// Every data file read of the run, a line "scene N NAME BYTES" each.
std::string recorded;

std::string ReadLine(int scene, const std::string& name, std::uint64_t bytes) {
  return "scene " + std::to_string(scene) + " " + name + " " + std::to_string(bytes) + "\n";
}

struct RunEnded {
  int code;
};
[[noreturn]] void ThrowRunEnded(int code, const std::string&) { throw RunEnded{code}; }

// The report's line for `file` (its first column), its columns one blank apart; "" when the
// report has none.
std::string LineFor(const std::string& report, const std::string& file) {
  for (std::size_t at = 0, end; (end = report.find('\n', at)) != std::string::npos; at = end + 1) {
    if (report.compare(at, file.size() + 2, file + "  ") != 0) continue;
    std::string words;
    for (std::size_t i = at; i < end; ++i)
      if (report[i] != ' ' || report[i - 1] != ' ') words += report[i];  // i > at: a name first
    return words;
  }
  return {};
}

std::string LastLine(const std::string& text) {
  const std::string lines = text.substr(0, text.size() - 1);
  return lines.substr(lines.rfind('\n') + 1);
}

const std::vector<std::string> kNoCard = {"BLASTER=", "GUS="};
}  // namespace

TEST(DataCheck, ItsListIsWhatAWholeRunReads) {
  // A whole run in-process on the generated set, with a card described so that the music is
  // loaded too: every file it reads, the bytes it reads and the scene that reads it.
  PlatformOptions saved;
  saved = Options();  // a copy: the run changes them
  MutableOptions().headless = true;
  SetDataDirectory(DEMO_DATA_DIR);
  ResetPoolForTest();
  setenv("BLASTER", "A220 I5 D1 H5 T6", 1);
  static const EventConsumer sceneWatch{nullptr, nullptr, [](int n, const char*) { sceneNow = n; },
                                        nullptr};
  AddEventConsumer(sceneWatch);
  RecordDataReads([](const std::string& name, std::size_t bytes) {
    recorded += ReadLine(sceneNow, name, bytes);
  });
  SetExitHandler(ThrowRunEnded);
  int code = -1;
  try {
    RunDemo();
  } catch (const RunEnded& end) {
    code = end.code;
  }
  SetExitHandler(nullptr);
  RecordDataReads(nullptr);
  unsetenv("BLASTER");
  const int listings = DataDirectoryListings();
  SetDataDirectory(".");
  MutableOptions() = saved;
  ASSERT_EQ(code, 0);

  std::string listed;
  for (const RunRead& r : ReadsOfAWholeRun())
    listed += ReadLine(r.scene, r.name,
                       r.scene == 0 ? fs::file_size(fs::path(DEMO_DATA_DIR) / r.name) : r.bytes);
  EXPECT_EQ(recorded, listed);
  // One listing of the directory served every file, the one asked for in another case too.
  EXPECT_EQ(listings, 1);
}

TEST(DataCheck, EveryDamagedFileIsNamedWithItsVerdict) {
  // The generated set as a user may have copied it: names in other letter cases are no damage.
  TempDir intact;
  CopyDataFiles(intact, DataSetNames());
  fs::rename(intact.path / "grey.col", intact.path / "GREY.COL");
  fs::rename(intact.path / "oma128.RAW", intact.path / "Oma128.raw");
  auto r = RunDemoProcess({"--check-data", intact.path.string()}, kNoCard);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(LastLine(r.out), "60 files: 60 good, 0 missing, 0 short; the generated data set");
  EXPECT_EQ(LineFor(r.out, "grey.col"), "grey.col GREY.COL 768 768 scenes 1, 7 good") << r.out;
  EXPECT_EQ(LineFor(r.out, "oma128.RAW, oma128.raw"),
            "oma128.RAW, oma128.raw Oma128.raw 65535 65535 scenes 5, 6 good")
      << r.out;

  // Every kind of damage at once, read by an ordinary user (root reads what it may not).
  TempDir dir;
  CopyDataFiles(dir, DataSetNames());
  fs::remove(dir.path / "Scr.raw");
  fs::resize_file(dir.path / "transgla.tab", 100);
  fs::remove(dir.path / "glas128.raw");
  fs::create_directory(dir.path / "glas128.raw");
  fs::permissions(dir.path / "ryx1.raw", fs::perms::none);
  fs::resize_file(dir.path / "zelk2.S3M", 500);
  {
    std::vector<std::uint8_t> other(768, 7);
    dir.Write("tun128.col", other);
  }
  fs::rename(dir.path / "end2.raw", dir.path / "END2.RAW");
  ProcessControl ordinary;
  ordinary.asOrdinaryUser = true;
  // The run's data directory is the default.
  r = RunDemoProcess({"--check-data", "--data", dir.path.string()}, kNoCard, ordinary);
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_EQ(r.out.rfind("the files a whole run reads, in \"" + dir.path.string() + "\":\n", 0), 0u)
      << r.out;
  const std::string module = FileText(fs::path(DEMO_DATA_DIR) / "zelk2.S3M");
  const std::string moduleNeeds = std::to_string(
      ModuleBytesNeeded(std::vector<std::uint8_t>(module.begin(), module.begin() + 500)));
  for (const std::string& line : {
           std::string("Scr.raw - 64000 - scene 1 missing"),
           std::string("transgla.tab transgla.tab 16384 100 scene 3 short"),
           std::string("glas128.raw glas128.raw 65535 - scene 3 not a regular file (a directory)"),
           std::string("ryx1.raw ryx1.raw 2915 2915 scene 3 unreadable (Permission denied)"),
           std::string("tun128.col tun128.col 768 768 scene 4 good (not the generated file)"),
           std::string("end2.raw END2.RAW 64000 64000 scene 7 good"),
           std::string("grey.col grey.col 768 768 scenes 1, 7 good"),
           std::string("rotate.raw rotate.raw 64000 64000 scenes 5, 6 good"),
           "zelk2.S3M zelk2.S3M " + moduleNeeds + " 500 the music short",
       })
    EXPECT_EQ(LineFor(r.out, line.substr(0, line.find(' '))), line) << r.out;
  EXPECT_EQ(LastLine(r.out),
            "60 files: 55 good, 1 missing, 2 short, 1 not a regular file, 1 unreadable; not the "
            "generated data set");

  // A directory that is not there is said in one line, as a run says it.
  r = RunDemoProcess({"--check-data", (dir.path / "gone").string()}, kNoCard);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(
      r.err.rfind(
          "demo: the data directory \"" + (dir.path / "gone").string() + "\" does not exist", 0),
      0u)
      << r.err;
}

TEST(DataCheck, EachDamageEndsTheCheckAsItEndsARun) {
  // One damage each, to files the run reads early; the run also says how to see them all.
  const struct {
    const char* what;
    const char* file;
    void (*damage)(const fs::path&);
    int code;
  } cases[] = {
      {"missing", "Scr.raw", [](const fs::path& p) { fs::remove(p); }, 1},
      {"short", "trumfx.raw", [](const fs::path& p) { fs::resize_file(p, 1000); }, 100},
      {"a directory", "mixdd.col",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
       },
       1},
      {"unreadable", "grey.col", [](const fs::path& p) { fs::permissions(p, fs::perms::none); }, 1},
  };
  ProcessControl ordinary;
  ordinary.asOrdinaryUser = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    CopyDataFiles(dir, DataSetNames());
    c.damage(dir.path / c.file);
    const auto check = RunDemoProcess({"--check-data", dir.path.string()}, kNoCard, ordinary);
    EXPECT_EQ(check.exitCode, c.code) << check.out << check.err;
    const auto run = RunDemoProcess({"--headless", "--data", dir.path.string()}, kNoCard, ordinary);
    EXPECT_EQ(run.exitCode, c.code) << run.out << run.err;
    EXPECT_EQ(LastLine(run.err), "demo: run with --check-data to see every file at once")
        << run.err;
  }
}

TEST(DataCheck, ThePageChecksTheNamesAndSizesOfAPickedFolder) {
  // Only names and sizes, in any letter case; entries no run reads are passed over.
  std::string listing = "123 notes.txt\n";
  for (const std::string& name : DataSetNames()) {
    const std::uintmax_t size = fs::file_size(fs::path(DEMO_DATA_DIR) / name);
    if (name == "Scr.raw") continue;
    listing += std::to_string(name == "trumfx.raw" ? 10 : size) + " " +
               (name == "grey.col" ? "GREY.COL" : name) + "\n";
  }
  const std::string report = lumen_check_listing(listing.c_str());
  EXPECT_EQ(report.rfind("the files a whole run reads, in the picked folder:\n", 0), 0u) << report;
  EXPECT_EQ(LineFor(report, "Scr.raw"), "Scr.raw - 64000 - scene 1 missing") << report;
  EXPECT_EQ(LineFor(report, "trumfx.raw"), "trumfx.raw trumfx.raw 65535 10 scene 1 short");
  EXPECT_EQ(LineFor(report, "grey.col"), "grey.col GREY.COL 768 768 scenes 1, 7 good");
  EXPECT_EQ(LineFor(report, "zelk2.S3M").rfind("zelk2.S3M zelk2.S3M all ", 0), 0u) << report;
  EXPECT_EQ(report.substr(report.size() - 7), "exit 1\n") << report;
  EXPECT_NE(report.find("60 files: 58 good, 1 missing, 1 short; not the generated data set\n"),
            std::string::npos)
      << report;
}
