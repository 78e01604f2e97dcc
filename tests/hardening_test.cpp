// The program against what a user's data directory, disk and environment may hold: entries that
// are not files, full disks, outputs that name inputs, empty option values and termination.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/process.hpp"

namespace fs = std::filesystem;

namespace {
// No card: the music plays no part unless a case describes one.
const std::vector<std::string> kNoCard = {"BLASTER=", "GUS="};
const std::vector<std::string> kCard = {"BLASTER=A220 I5 D1 H5 T6", "GUS="};

int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

std::uint32_t Le32(const std::string& s, std::size_t at) {
  return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8 |
         static_cast<std::uint8_t>(s[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24;
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> DataSetNames() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(DEMO_DATA_DIR))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  return names;
}

// Entries that are not regular files, put where the demo expects one.
enum class Entry { kFifo, kDirectory, kDeviceLink, kDanglingLink, kSocket };

void MakeEntry(const fs::path& at, Entry kind) {
  switch (kind) {
    case Entry::kFifo:
      ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
      break;
    case Entry::kDirectory:
      fs::create_directory(at);
      break;
    case Entry::kDeviceLink:
      fs::create_symlink("/dev/zero", at);
      break;
    case Entry::kDanglingLink:
      fs::create_symlink(at.string() + ".gone", at);
      break;
    case Entry::kSocket: {
      const int s = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      ASSERT_LT(at.string().size(), sizeof addr.sun_path);
      std::strcpy(addr.sun_path, at.c_str());
      ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
      close(s);
      break;
    }
  }
}

const std::pair<const char*, Entry> kEntries[] = {{"fifo", Entry::kFifo},
                                                  {"directory", Entry::kDirectory},
                                                  {"link to /dev/zero", Entry::kDeviceLink},
                                                  {"dangling link", Entry::kDanglingLink},
                                                  {"socket", Entry::kSocket}};
}  // namespace

TEST(Hardening, OnlyRegularFilesAreDataFilesAndNothingBlocks) {
  for (const auto& [what, kind] : kEntries) {
    SCOPED_TRACE(what);
    TempDir dir;
    MakeEntry(dir.path / "grey.col", kind);
    const auto trace = dir.path / "t";
    ProcessControl control;
    control.timeLimitMs = 10000;
    const auto r = RunDemoProcess({"--headless", "--data", dir.path.string(), "--trace",
                                   trace.string()}, kNoCard, control);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_EQ(r.out, "UseMem Error: File not found: \"grey.col\"\r\n\r\n");
    EXPECT_EQ(ReadLines(trace).back(), "exit 1");
  }
}

TEST(Hardening, ModuleIsReadOnlyFromARegularFileOfBoundedSize) {
  struct Case {
    const char* what;
    void (*make)(const fs::path&);
    const char* says;
  };
  const Case cases[] = {
      {"fifo", [](const fs::path& p) { MakeEntry(p, Entry::kFifo); }, "not found"},
      {"link to /dev/zero", [](const fs::path& p) { MakeEntry(p, Entry::kDeviceLink); },
       "not found"},
      {"directory", [](const fs::path& p) { MakeEntry(p, Entry::kDirectory); }, "not found"},
      // Sparse: 17 MiB on paper, nothing on the disk.
      {"huge file", [](const fs::path& p) { std::ofstream(p).close(); fs::resize_file(p, 17u << 20); },
       "larger than 16 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.make(dir.path / "zelk2.S3M");
    ProcessControl control;
    control.timeLimitMs = 10000;
    // Without --wav too: a described card means the module is checked in every mode.
    const auto r = RunDemoProcess({"--headless", "--data", dir.path.string()}, kCard, control);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("Sound error: ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(Lines(r.out), 1) << r.out;
  }
}

TEST(Hardening, ModuleIsTakenWholeOrNotAtAll) {
  const std::string whole = FileText(fs::path(DEMO_DATA_DIR) / "zelk2.S3M");
  ASSERT_GT(whole.size(), 1000u);
  // Inside the header, inside the patterns, and inside the last sample (the file ends at most
  // 15 bytes of padding after it).
  for (const std::size_t keep : {std::size_t{200}, std::size_t{1000}, whole.size() - 16}) {
    SCOPED_TRACE(keep);
    TempDir dir;
    CopyDataFiles(dir, DataSetNames());
    dir.Write("zelk2.S3M", std::vector<std::uint8_t>(whole.begin(), whole.begin() + keep));
    const auto r = RunDemoProcess({"--headless", "--data", dir.path.string()}, kCard);
    EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("Sound error: module \"zelk2.S3M\" is cut short: it holds " +
                              std::to_string(keep) + " of the ", 0), 0u) << r.out;
    EXPECT_EQ(Lines(r.out), 1) << r.out;
  }
}

TEST(Hardening, FilesTheUserMayNotReadSaySo) {
  ProcessControl ordinary;
  ordinary.asOrdinaryUser = true;
  TempDir dir;
  CopyDataFiles(dir, DataSetNames());
  fs::permissions(dir.path / "zelk2.S3M", fs::perms::none);
  auto r = RunDemoProcess({"--headless", "--data", dir.path.string()}, kCard, ordinary);
  EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
  EXPECT_EQ(r.out, "Sound error: module \"zelk2.S3M\" cannot be opened (Permission denied)\n");
  fs::permissions(dir.path / "grey.col", fs::perms::none);
  r = RunDemoProcess({"--headless", "--data", dir.path.string()}, kNoCard, ordinary);
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_EQ(r.out, "UseMem Error: File not found: \"grey.col\" (Permission denied)\r\n\r\n");
}

TEST(Hardening, TerminationEndsARunWithinASecondAndCompletesItsOutputs) {
  TempDir dir;
  CopyDataFiles(dir, DataSetNames());
  const auto trace = dir.path / "t";
  const auto wav = dir.path / "w.wav";
  const auto frames = dir.path / "new" / "frames";  // made on the way, like mkdir -p
  ProcessControl control;
  control.signalWhenExists = (frames / "000300.png").string();  // well inside the run
  control.timeLimitMs = 20000;
  const auto r = RunDemoProcess({"--headless", "--data", dir.path.string(), "--trace",
                                 trace.string(), "--wav", wav.string(), "--dump-frames",
                                 frames.string()}, kCard, control);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  ASSERT_GE(r.msAfterSignal, 0);
  EXPECT_LT(r.msAfterSignal, 1000);
  const auto lines = ReadLines(trace);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "exit 0");
  EXPECT_FALSE(fs::exists(frames / "001800.png")) << "the run was cut short";
  EXPECT_TRUE(fs::exists(frames / "000000.png"));
  const std::string w = dir.Read("w.wav");
  ASSERT_GT(w.size(), 44u);
  EXPECT_EQ(Le32(w, 40), w.size() - 44) << "the header states what the file holds";
  for (const auto& e : fs::directory_iterator(dir.path))
    EXPECT_EQ(e.path().string().find(".partial"), std::string::npos) << e.path();
}

TEST(Hardening, TerminationEndsARunBlockedOnAPipe) {
  TempDir dir;
  CopyDataFiles(dir, DataSetNames());
  const auto pipe = dir.path / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  // A reader that never reads: the trace fills the pipe and the next write blocks.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETPIPE_SZ, 4096);
  ProcessControl control;
  control.signalAfterMs = 500;
  control.timeLimitMs = 10000;
  const auto r = RunDemoProcess({"--headless", "--data", dir.path.string(), "--trace",
                                 pipe.string(), "--dump-frames", (dir.path / "f").string()},
                                kNoCard, control);
  close(reader);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  ASSERT_GE(r.msAfterSignal, 0);
  EXPECT_LT(r.msAfterSignal, 1000);

  // Without a reader the pipe cannot be written at all: refused at the start, not waited on.
  const auto alone = RunDemoProcess({"--headless", "--data", dir.path.string(), "--trace",
                                     pipe.string()}, kNoCard, control);
  ASSERT_FALSE(alone.timedOut);
  EXPECT_EQ(alone.exitCode, 2);
}

TEST(Hardening, OutputFailuresEndTheRunWithTheirOwnCodeAndOneLine) {
  struct Case {
    const char* what;
    const char* option;
    const char* output;  // in the test's directory, or an absolute path
    std::uint64_t fileSizeLimit;  // of every file the run writes: a full disk
    const char* says;
  };
  const Case cases[] = {
      {"trace on /dev/full", "--trace", "/dev/full", 0, "\"/dev/full\": No space left"},
      {"trace on a full disk", "--trace", "t.txt", 20000, "t.txt\": File too large"},
      {"frames on a full disk", "--dump-frames", "frames", 500, "000000.png\": File too large"},
      {"WAV on a full disk", "--wav", "w.wav", 100000, "w.wav\": File too large"},
      {"WAV on /dev/full", "--wav", "/dev/full", 0, "\"/dev/full\": No space left"},
      {"timing file on a full disk", "--timing", "timing.txt", 20000, "timing.txt\": File too large"},
      {"captured pictures on a full disk", "--record", "capture/", 500,
       "capture/000000.png\": File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir data, outputs;
    CopyDataFiles(data, DataSetNames());
    const fs::path out = outputs.path / c.output;
    // A file of the user's under the final name survives a failed run.
    const bool userFile = c.output[0] != '/' && fs::path(c.output).has_extension();
    if (userFile) outputs.Write(c.output, {'o', 'l', 'd'});
    ProcessControl control;
    control.fileSizeLimit = c.fileSizeLimit;
    control.timeLimitMs = 20000;
    const auto r = RunDemoProcess(
        {"--headless", "--data", data.path.string(), c.option, out.string()}, kCard, control);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 5) << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_EQ(r.out, "");
    if (userFile) {
      EXPECT_EQ(outputs.Read(c.output), "old");
    }
  }

  // The other outputs are completed and say how the run ended.
  TempDir data, outputs;
  CopyDataFiles(data, DataSetNames());
  const auto trace = outputs.path / "t.txt";
  const auto r = RunDemoProcess({"--headless", "--data", data.path.string(), "--wav", "/dev/full",
                                 "--trace", trace.string()}, kCard);
  EXPECT_EQ(r.exitCode, 5) << r.err;
  EXPECT_EQ(ReadLines(trace).back(), "exit 5");
}

TEST(Hardening, WavCutShortStatesWhatItHolds) {
  TempDir dir;
  CopyDataFiles(dir, DataSetNames());
  ProcessControl control;
  control.fileSizeLimit = 100001;  // not a whole number of frames after the header
  const auto r = RunDemoProcess({"--headless", "--data", dir.path.string(), "--wav",
                                 (dir.path / "w.wav").string()}, kCard, control);
  EXPECT_EQ(r.exitCode, 5) << r.err;
  fs::path partial;
  for (const auto& e : fs::directory_iterator(dir.path))
    if (e.path().filename().string().rfind("w.wav.", 0) == 0) partial = e.path();
  ASSERT_FALSE(partial.empty()) << "what was written is kept under the temporary name";
  EXPECT_NE(r.err.find(partial.string()), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir.path / "w.wav"));
  std::ifstream in(partial, std::ios::binary);
  const std::string w((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(w.size(), 44u);
  EXPECT_EQ(w.size() % 4, 0u) << "whole 16-bit stereo frames";
  EXPECT_EQ(Le32(w, 40), w.size() - 44);
  EXPECT_EQ(Le32(w, 4), w.size() - 8);
}

TEST(Hardening, OutputsNamingDataFilesAreRefused) {
  TempDir dir;
  dir.Write("grey.col", std::vector<std::uint8_t>(768, 7));
  dir.Write("zelk2.S3M", {1, 2, 3});
  TempDir elsewhere;
  fs::create_hard_link(dir.path / "grey.col", elsewhere.path / "copy.txt");
  fs::create_symlink(dir.path / "zelk2.S3M", elsewhere.path / "run.mp4");
  const std::string d = dir.path.string();
  const std::vector<std::vector<std::string>> cases = {
      {"--wav", d + "/zelk2.S3M"},
      {"--trace", d + "/grey.col"},
      {"--trace", d + "/GREY.COL"},  // names are matched without regard to case
      {"--trace", d + "/./sub/../grey.col"},
      {"--trace", (elsewhere.path / "copy.txt").string()},  // the same file under another name
      {"--trace", d + "/dd0001.raw"},  // not there yet: it would be read if it were
      {"--timing", d + "/grey.col"},
      {"--record", (elsewhere.path / "run.mp4").string()},  // a link to a data file
  };
  for (const auto& outputs : cases) {
    SCOPED_TRACE(outputs[1]);
    std::vector<std::string> args = {"--headless", "--data", d};
    args.insert(args.end(), outputs.begin(), outputs.end());
    const auto r = RunDemoProcess(args, kCard);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("data file"), std::string::npos) << r.err;
  }
  EXPECT_EQ(dir.Read("grey.col"), std::string(768, 7));
  EXPECT_EQ(dir.Read("zelk2.S3M"), std::string("\1\2\3"));
  EXPECT_FALSE(fs::exists(dir.path / "dd0001.raw"));
}

TEST(Hardening, OutputsOfAnEarlyExitAreCompleteUnderTheirFinalNames) {
  TempDir dir;
  dir.Write("trace.txt", {'o', 'l', 'd'});
  const auto r = RunDemoProcess({"--headless", "--data", dir.path.string(), "--trace",
                                 (dir.path / "trace.txt").string()}, kNoCard);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(ReadLines(dir.path / "trace.txt"),
            (std::vector<std::string>{"scene 1 SceneFx", "exit 1"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1)
      << "no temporary file left behind";
}

TEST(Hardening, EmptyAndUnusableOptionValues) {
  struct Case {
    std::vector<std::string> args;
    const char* err;  // start of standard error
  };
  const Case usage[] = {
      {{"--trace", ""}, "demo: --trace needs"},
      {{"--wav", ""}, "demo: --wav needs"},
      {{"--dump-frames", ""}, "demo: --dump-frames needs"},
      {{"--dump-events", "1-2"}, "demo: --dump-events needs --dump-frames"},
      {{"--timing", ""}, "demo: --timing needs"},
  };
  for (const Case& c : usage) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = RunDemoProcess(args, kNoCard);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("usage: demo"), std::string::npos) << r.err;
  }

  TempDir dir;
  dir.Write("notadir", {1});
  for (const std::string flag : {"--trace", "--dump-frames", "--timing"}) {
    SCOPED_TRACE(flag);
    const auto r = RunDemoProcess({"--headless", flag, (dir.path / "notadir" / "x").string()},
                                  kNoCard);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(Lines(r.err), 2) << r.err;
    EXPECT_NE(r.err.find("notadir/x\": Not a directory\nsee --help\n"), std::string::npos)
        << r.err;
  }

  // An empty data directory is the current one.
  dir.Write("grey.col", std::vector<std::uint8_t>(5));
  ProcessControl here;
  here.workingDir = dir.path.string();
  const auto r = RunDemoProcess({"--headless", "--data", ""}, kNoCard, here);
  EXPECT_EQ(r.exitCode, 100);
  EXPECT_NE(r.err.find("\"grey.col\" is too short"), std::string::npos) << r.err;
}

namespace {
void Put16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A valid module as large as the demo reads: one 16-bit sample of almost 16 MiB, played on one
// channel of one pattern.
std::vector<std::uint8_t> LargestModule() {
  constexpr std::size_t kInstrument = 0x70, kPattern = 0x100, kSample = 0x1000;
  constexpr std::size_t kTotal = 16u << 20;
  std::vector<std::uint8_t> b(kSample, 0);
  std::memcpy(&b[0x1C], "\x1a\x10", 2);  // module type
  Put16(b, 0x20, 2);                       // orders
  Put16(b, 0x22, 1);                       // instruments
  Put16(b, 0x24, 1);                       // patterns
  Put16(b, 0x28, 0x1320);
  Put16(b, 0x2A, 2);
  std::memcpy(&b[0x2C], "SCRM", 4);
  b[0x30] = 64;
  b[0x31] = 6;
  b[0x32] = 125;
  b[0x33] = 0xB0;
  std::fill(&b[0x40], &b[0x60], 0xFF);
  b[0x40] = 0;
  b[0x60] = 0;
  b[0x61] = 0xFF;
  Put16(b, 0x62, kInstrument >> 4);
  Put16(b, 0x64, kPattern >> 4);
  b[kInstrument] = 1;
  Put16(b, kInstrument + 0x0E, kSample >> 4);
  const std::uint32_t samples = (kTotal - kSample) / 2;
  Put16(b, kInstrument + 0x10, samples & 0xFFFF);
  Put16(b, kInstrument + 0x12, samples >> 16);
  b[kInstrument + 0x1C] = 64;
  b[kInstrument + 0x1F] = 4;  // 16-bit
  Put16(b, kInstrument + 0x20, 8363);
  std::memcpy(&b[kInstrument + 0x4C], "SCRS", 4);
  const std::vector<std::uint8_t> pattern = {74, 0, 0x20, 0x40, 1, 0};
  std::copy(pattern.begin(), pattern.end(), b.begin() + kPattern);
  b.resize(kTotal);
  for (std::size_t i = kSample; i < kTotal; ++i) b[i] = static_cast<std::uint8_t>(i * 7);
  return b;
}
}  // namespace

TEST(Hardening, PeakMemoryStaysBoundedWhateverTheDataHold) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own memory would be measured";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizer's own memory would be measured";
#endif
#endif
  TempDir dir;
  CopyDataFiles(dir, DataSetNames());
  dir.Write("zelk2.S3M", LargestModule());
  // A picture file far larger than what is read from it (sparse: nothing on the disk).
  fs::resize_file(dir.path / "trumfx.raw", 8ull << 30);
  const auto r = RunDemoProcess({"--headless", "--data", dir.path.string(), "--wav",
                                 (dir.path / "w.wav").string()}, kCard);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_LT(r.peakRssKiB, 64 * 1024);
}
