// SPDX-License-Identifier: MIT
// The program against what a user's data directory, disk and environment may hold: entries that
// are not files, full disks, outputs that name inputs, empty option values and termination.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/scene_list.hpp"
#include "driver/scenes.hpp"
#include "services/data_files.hpp"
#include "services/segment_pool.hpp"
#include "tests/process.hpp"

namespace fs = std::filesystem;

namespace {
// No card: the music plays no part unless a case describes one.
const std::vector<std::string> kNoCard = {"BLASTER=", "GUS="};
// The variables are handed to the child process, not set in the test's own environment. A
// described card brings the module into play, so a case that passes this list needs a usable
// "zelk2.S3M" unless a bad module is its subject.
const std::vector<std::string> kCard = {"BLASTER=A220 I5 D1 H5 T6", "GUS="};

// Counts newline characters, so a last line without its newline is not counted: "a\nb" gives 1. A
// check for one line therefore also demands that the message ends in a newline.
int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// Reads four bytes, lowest first: 10 27 00 00 in hex gives 0x2710, or 10000. The casts to an
// unsigned byte keep values from 0x80 up from being sign-extended, and the top byte is widened
// before its shift so that it cannot run into the sign bit of an int. The caller must make sure
// that `at + 3` lies inside the string.
std::uint32_t Le32(const std::string& s, std::size_t at) {
  return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8 |
         static_cast<std::uint8_t>(s[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24;
}

// Entries that are not regular files, put where the demo expects one.
enum class Entry { kFifo, kDirectory, kDeviceLink, kDanglingLink, kSocket };

// Returns nothing because gtest's ASSERT macros need a void function. A failed assertion leaves
// this helper alone: the calling test carries on, with the failure recorded.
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
      // The target is a sibling name that is not created here, so the link exists as a directory
      // entry while opening it fails.
      fs::create_symlink(at.string() + ".gone", at);
      break;
    case Entry::kSocket: {
      const int s = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      // The size must be strictly smaller than the array, because strcpy below also writes the
      // terminating zero. A long temporary path fails here instead of running past the end of
      // sun_path.
      ASSERT_LT(at.string().size(), sizeof addr.sun_path);
      std::strcpy(addr.sun_path, at.c_str());
      ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
      // The entry made by bind stays in the file system after the descriptor is closed, which is
      // all that the test needs.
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
    control.timeLimitMs = 60000;
    const auto r = RunDemoProcess(
        {"--headless", "--data", dir.path.string(), "--trace", trace.string()}, kNoCard, control);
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
      {"huge file",
       [](const fs::path& p) {
         std::ofstream(p).close();
         fs::resize_file(p, 17u << 20);
       },
       "larger than 16 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.make(dir.path / "zelk2.S3M");
    ProcessControl control;
    control.timeLimitMs = 60000;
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
                              std::to_string(keep) + " of the ",
                          0),
              0u)
        << r.out;
    EXPECT_EQ(Lines(r.out), 1) << r.out;
  }
}

TEST(Hardening, FilesTheUserMayNotReadSaySo) {
  ProcessControl ordinary;
  ordinary.asOrdinaryUser = true;
  TempDir dir;
  // Run as root, the test runs the program as an unprivileged account, which may not reach the
  // build tree (a clone under a directory only its owner may enter): it runs a copy of the
  // program beside the data, in a temporary directory every account may enter.
  if (geteuid() == 0) {
    for (fs::path at = dir.path.parent_path();; at = at.parent_path()) {
      struct stat st {};
      if (stat(at.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
        GTEST_SKIP() << at << " is closed to other accounts: an unprivileged run cannot reach "
                     << dir.path;
      if (at == at.root_path()) break;
    }
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(dir.path, open);
    fs::create_directory(dir.path / "bin");
    fs::permissions(dir.path / "bin", open);
    fs::copy_file(DEMO_BINARY, dir.path / "bin" / "demo");
    fs::permissions(dir.path / "bin" / "demo", open);
    ordinary.program = (dir.path / "bin" / "demo").string();
  }
  CopyDataFiles(dir, DataSetNames());
  for (const auto& name : DataSetNames())
    fs::permissions(dir.path / name, fs::perms::others_read, fs::perm_options::add);
  fs::permissions(dir.path / "zelk2.S3M", fs::perms::none);
  auto r = RunDemoProcess({"--headless", "--data", dir.path.string()}, kCard, ordinary);
  EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
  EXPECT_EQ(r.out, "Sound error: module \"zelk2.S3M\" cannot be opened (Permission denied)\n");
  fs::permissions(dir.path / "grey.col", fs::perms::none);
  r = RunDemoProcess({"--headless", "--data", dir.path.string()}, kNoCard, ordinary);
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_EQ(r.out, "UseMem Error: File not found: \"grey.col\" (Permission denied)\r\n\r\n");
}

TEST(Hardening, RunningOutOfFileDescriptorsIsTheReasonGivenNotNotFound) {
  // One descriptor to spare: the program's loader takes it while the program starts, then the
  // trace holds it, and the data directory and the module cannot be opened.
  TempDir io;
  ProcessControl control;
  control.descriptorsLeft = 1;
  const struct {
    const std::vector<std::string>& env;
    int code;
    const char* out;
  } cases[] = {
      {kNoCard, 1, "UseMem Error: File not found: \"grey.col\" (Too many open files)\r\n\r\n"},
      {kCard, 3, "Sound error: module \"zelk2.S3M\" cannot be opened (Too many open files)\n"}};
  for (const auto& c : cases) {
    const auto r =
        RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--trace", (io.path / "t").string()},
                       c.env, control);
    EXPECT_EQ(r.exitCode, c.code) << r.out << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(Hardening, TheDataDirectoryIsListedOnceWhateverItHolds) {
  // The data set under other letter cases than the scenes ask for (as copied from an old disk),
  // beside files the run does not read: every file each scene reads is found through the one
  // listing, and a name that is not there needs none either.
  TempDir dir;
  for (const std::string& name : DataSetNames()) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    fs::copy_file(fs::path(DEMO_DATA_DIR) / name, dir.path / upper);
  }
  for (int i = 0; i < 100; ++i) dir.Write("notes" + std::to_string(i) + ".txt", {});
  SetDataDirectory(dir.path.string());
  ResetPoolForTest();
  const std::uint16_t buffer = GetSeg(65535);
  for (int n = 0; n < kSceneCount; ++n)
    for (const DataFileRead& file : SceneSequence()[n].files()) LoadRaw(buffer, file);
  EXPECT_EQ(FindDataFile("missing.raw"), "");
  EXPECT_EQ(DataDirectoryListings(), 1);
  FreeSeg(buffer);
  SetDataDirectory(".");
}

TEST(Hardening, TheInstalledProgramSpeaksAsItselfNotAsTheBuildTree) {
  // Its messages name it, and nothing it says points into the tree it was built in.
  ProcessControl installed;
  installed.program = LUMEN_DRIFT_BINARY;
  installed.emptyEnv = {"BLASTER"};  // silent, so that the data files speak first
  TempDir empty;
  const struct {
    std::vector<std::string> args;
    int code;
  } cases[] = {{{"--headless", "--data", empty.path.string()}, 1},  // a data file not found
               {{"--bogus"}, 2},                                    // a usage error
               {{"--headless", "--data", DEMO_DATA_DIR, "--start-event", "99999999"}, 2}};
  for (const auto& c : cases) {
    const auto r = RunDemoProcess(c.args, {}, installed);
    EXPECT_EQ(r.exitCode, c.code) << c.args.back() << ": " << r.err;
    EXPECT_EQ(r.err.rfind("lumen-drift: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find("demo:"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(DEMO_DATA_DIR), std::string::npos) << r.err;
  }
}

TEST(Hardening, TerminationEndsARunWithinASecondAndCompletesItsOutputs) {
  TempDir dir;
  CopyDataFiles(dir, DataSetNames());
  const auto trace = dir.path / "t";
  const auto wav = dir.path / "w.wav";
  const auto frames = dir.path / "new" / "frames";  // made on the way, like mkdir -p
  ProcessControl control;
  control.signalWhenExists = (frames / "000300.png").string();  // well inside the run
  control.timeLimitMs = 60000;
  const auto r =
      RunDemoProcess({"--headless", "--data", dir.path.string(), "--trace", trace.string(), "--wav",
                      wav.string(), "--dump-frames", frames.string()},
                     kCard, control);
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
  // Whichever output blocks, an interrupt ends the run the same way: code 0, at once.
  const std::pair<const char*, int> cases[] = {{"--trace", SIGTERM},
                                               {"--trace", SIGINT},
                                               {"--timing", SIGINT},
                                               {"--wav", SIGINT},
                                               {"--wav", SIGTERM}};
  TempDir dir;
  CopyDataFiles(dir, DataSetNames());
  const auto pipe = dir.path / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  ProcessControl control;
  control.signalAfterMs = 500;
  control.timeLimitMs = 60000;
  for (const auto& [option, signal] : cases) {
    SCOPED_TRACE(std::string(option) + " " + strsignal(signal));
    // A reader that never reads: the output fills the pipe and the next write blocks.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fcntl(reader, F_SETPIPE_SZ, 4096);
    control.signal = signal;
    const auto r = RunDemoProcess({"--headless", "--data", dir.path.string(), option, pipe.string(),
                                   "--dump-frames", (dir.path / "f").string()},
                                  kCard, control);
    close(reader);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_GE(r.msAfterSignal, 0);
    EXPECT_LT(r.msAfterSignal, 1000);
  }

  // Without a reader the pipe cannot be written at all: refused at the start, not waited on.
  const auto alone = RunDemoProcess(
      {"--headless", "--data", dir.path.string(), "--trace", pipe.string()}, kNoCard, control);
  ASSERT_FALSE(alone.timedOut);
  EXPECT_EQ(alone.exitCode, 2);
}

TEST(Hardening, OutputFailuresEndTheRunWithTheirOwnCodeAndOneLine) {
  struct Case {
    const char* what;
    const char* option;
    const char* output;           // in the test's directory, or an absolute path
    std::uint64_t fileSizeLimit;  // of every file the run writes: a full disk
    const char* says;
  };
  const Case cases[] = {
      {"trace on /dev/full", "--trace", "/dev/full", 0, "\"/dev/full\": No space left"},
      {"trace on a full disk", "--trace", "t.txt", 20000, "t.txt\": File too large"},
      {"frames on a full disk", "--dump-frames", "frames", 500, "000000.png\": File too large"},
      {"WAV on a full disk", "--wav", "w.wav", 100000, "w.wav\": File too large"},
      {"WAV on /dev/full", "--wav", "/dev/full", 0, "\"/dev/full\": No space left"},
      {"timing file on a full disk", "--timing", "timing.txt", 20000,
       "timing.txt\": File too large"},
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
    control.timeLimitMs = 60000;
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
  const auto r = RunDemoProcess(
      {"--headless", "--data", data.path.string(), "--wav", "/dev/full", "--trace", trace.string()},
      kCard);
  EXPECT_EQ(r.exitCode, 5) << r.err;
  EXPECT_EQ(ReadLines(trace).back(), "exit 5");
}

TEST(Hardening, WavCutShortStatesWhatItHolds) {
  TempDir dir;
  CopyDataFiles(dir, DataSetNames());
  ProcessControl control;
  control.fileSizeLimit = 100001;  // not a whole number of frames after the header
  const auto r = RunDemoProcess(
      {"--headless", "--data", dir.path.string(), "--wav", (dir.path / "w.wav").string()}, kCard,
      control);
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

// An output that would overwrite something the demo reads is turned down with code 2 before
// anything is touched. The contents written here are short known patterns, so the checks at the
// end can show that both files are unchanged.
TEST(Hardening, OutputsNamingDataFilesAreRefused) {
  TempDir dir;
  dir.Write("grey.col", std::vector<std::uint8_t>(768, 7));
  dir.Write("zelk2.S3M", {1, 2, 3});
  TempDir elsewhere;
  // A hard link has a path of its own and nothing in it points back to "grey.col", so comparing
  // names cannot find it: the two must be recognised as one file. The symbolic link below needs
  // the link to be followed instead.
  fs::create_hard_link(dir.path / "grey.col", elsewhere.path / "copy.txt");
  fs::create_symlink(dir.path / "zelk2.S3M", elsewhere.path / "run.mp4");
  const std::string d = dir.path.string();
  // The directory "sub" in the fourth case is not created, so that path cannot simply be opened to
  // see where it leads; it matches once "sub/.." has been cancelled out in the name.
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
  // The refusal must come before the output is created, otherwise a new file under a data file's
  // name would be left for the next run to read.
  EXPECT_FALSE(fs::exists(dir.path / "dd0001.raw"));
}

TEST(Hardening, OutputsOfAnEarlyExitAreCompleteUnderTheirFinalNames) {
  TempDir dir;
  dir.Write("trace.txt", {'o', 'l', 'd'});
  const auto r = RunDemoProcess(
      {"--headless", "--data", dir.path.string(), "--trace", (dir.path / "trace.txt").string()},
      kNoCard);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(ReadLines(dir.path / "trace.txt"),
            (std::vector<std::string>{"scene 1 SceneFx", "exit 1"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1)
      << "no temporary file left behind";
}

TEST(Hardening, AStartPastTheRunsEndIsOneFaultWithOneExitWhateverTheOutputs) {
  TempDir dir;
  const std::string d = dir.path.string();
  const std::vector<std::vector<std::string>> outputs = {
      {"--trace", d + "/t.txt", "--record", d + "/r.mkv", "--dump-frames", d + "/frames"},
      {"--trace", d + "/t.txt", "--record", d + "/new/rec/"},
  };
  for (const auto& extra : outputs) {
    SCOPED_TRACE(extra.back());
    std::vector<std::string> args = {"--headless", "--data", DEMO_DATA_DIR, "--start-event",
                                     "10026"};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto r = RunDemoProcess(args, kCard);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.err, "demo: --start-event 10026 is past the run's last display event (10025)\n");
    EXPECT_EQ(ReadLines(dir.path / "t.txt").back(), "exit 2");
    // Nothing but the trace: no directory made for pictures that never came, no video.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path)) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"t.txt"});
    fs::remove(dir.path / "t.txt");
  }
}

TEST(Hardening, TheUsersTextIsShownEscapedInOneLine) {
  const struct {
    std::vector<std::string> args;
    int code;
    std::string shown;  // how the message shows the user's text
  } cases[] = {
      {{"--data", "/not-there\n\xff\x1b[2J"}, 1, "\"/not-there\\n\\xff\\x1b[2J\""},
      {{"--bogus\r\x07"}, 2, "unknown option: --bogus\\r\\x07\n"},
      {{"--scale", "3\n"}, 2, "bad scale: 3\\n\n"},
      {{"--trace", "/not-there\n/\"t\""}, 2, "the trace \"/not-there\\n/\\\"t\\\"\": "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = RunDemoProcess(args, kNoCard);
    EXPECT_EQ(r.exitCode, c.code) << r.err;
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), c.code == 2 ? 2 : 1) << r.err;  // a usage error adds "see --help"
    EXPECT_TRUE(std::all_of(r.err.begin(), r.err.end(), [](char ch) {
      return ch == '\n' || (ch >= 0x20 && ch < 0x7f);
    })) << r.err;
  }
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
    EXPECT_NE(r.err.find("\nsee --help\n"), std::string::npos) << r.err;
  }

  TempDir dir;
  dir.Write("notadir", {1});
  for (const std::string flag : {"--trace", "--dump-frames", "--timing"}) {
    SCOPED_TRACE(flag);
    const auto r =
        RunDemoProcess({"--headless", flag, (dir.path / "notadir" / "x").string()}, kNoCard);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(Lines(r.err), 2) << r.err;
    EXPECT_NE(r.err.find("notadir/x\": Not a directory\nsee --help\n"), std::string::npos) << r.err;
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
// A program of the tests' own under the encoder's name, first on the PATH the demo gets: `body`
// runs after it has added its process id to "ffmpeg.pids" beside it (a capture may start several
// encoders at once: one per segment, the music's, the join).
std::vector<std::string> FakeEncoder(const TempDir& dir, const std::string& body) {
  fs::create_directories(dir.path / "bin");
  // The shell writes down its own process id before the body runs. A body that ends in exec keeps
  // that id, so the number still belongs to the program that took the shell's place. Appending
  // lets several encoders of one capture share the list.
  const std::string script =
      "#!/bin/sh\necho $$ >> '" + (dir.path / "bin" / "ffmpeg.pids").string() + "'\n" + body + "\n";
  dir.Write("bin/ffmpeg", std::vector<std::uint8_t>(script.begin(), script.end()));
  // Without the execute permission the search along PATH would pass over this script and could
  // find a real encoder further on.
  fs::permissions(dir.path / "bin/ffmpeg", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  return {"PATH=" + (dir.path / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")};
}

// The real encoder's path, for a fake that hands over to it.
std::string RealEncoder() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  // Walks the colon-separated list one directory at a time. For "/a:/b" the pieces start at 0 and
  // 3, and the next start, 6, is past the length of 5 and ends the loop. An empty piece gives the
  // bare name "ffmpeg", which is looked up in the current directory, as an empty PATH entry means.
  for (std::size_t pos = 0; pos <= dirs.size();) {
    std::size_t end = dirs.find(':', pos);
    if (end == std::string::npos) end = dirs.size();
    const fs::path candidate = fs::path(dirs.substr(pos, end - pos)) / "ffmpeg";
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    pos = end + 1;
  }
  // The empty string tells callers that no encoder is installed; they skip their test or case on
  // it.
  return {};
}

// True while the process lives (a zombie waiting to be reaped counts as gone).
bool Alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The stat line holds the id, the program's name in parentheses and then the state. The name may
  // itself contain spaces or parentheses, so the last ")" is the one to trust: in "42 (sh) S 1" it
  // is at 6 and the state is at 8.
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Every fake encoder's process is gone within a moment of the demo's end.
void ExpectEncoderGone(const TempDir& dir) {
  std::ifstream in(dir.path / "bin" / "ffmpeg.pids");
  std::vector<pid_t> pids;
  for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
  // An empty list would let the loop below pass without having looked at a single process.
  ASSERT_FALSE(pids.empty()) << "the encoder was started";
  for (const pid_t pid : pids) {
    // Waits up to 50 times 10 ms, half a second in total, because a process that was just killed
    // may take a moment to disappear. It stops as soon as the process is gone.
    for (int i = 0; i < 50 && Alive(pid); ++i) usleep(10000);
    EXPECT_FALSE(Alive(pid)) << "an encoder outlives the demo";
    // Cleans up after a failure, so that a fake encoder that sleeps for 30 seconds does not go on
    // beside the tests that follow.
    if (Alive(pid)) kill(pid, SIGKILL);
  }
}

std::string Quoted(const std::string& s) {
  std::string q(1, '"');
  q.append(s).push_back('"');
  return q;
}

// The list is taken by value, so extending it leaves the shared constants such as kCard as they
// were.
std::vector<std::string> With(std::vector<std::string> env, const std::vector<std::string>& more) {
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

// Searches subdirectories too and looks at the whole path, so files inside a directory with such a
// name are found as well. Callers compare the result with an empty list, and a failure then prints
// the names that were left over.
std::vector<fs::path> Partials(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().string().find(".partial") != std::string::npos) found.push_back(e.path());
  return found;
}
}  // namespace

TEST(Hardening, OutputsNeverWriteThroughALink) {
  TempDir data, out;
  CopyDataFiles(data, DataSetNames());
  const std::string before = data.Read("Scr.raw");
  out.Write("mine.txt", {'m', 'i', 'n', 'e'});
  struct Case {
    const char* what;
    std::vector<std::string> args;
    fs::path link, target;
  };
  const Case cases[] = {
      {"captured picture",
       {"--record", (out.path / "rec").string() + "/", "--record-events", "0-5"},
       out.path / "rec" / "000003.png",
       data.path / "Scr.raw"},
      {"dumped frame",
       {"--dump-frames", (out.path / "dump").string(), "--dump-events", "0-5"},
       out.path / "dump" / "000002.png",
       data.path / "Scr.raw"},
      {"captured music",
       {"--record", (out.path / "music").string() + "/", "--record-events", "0-5"},
       out.path / "music" / "music.wav",
       out.path / "mine.txt"},
      {"trace",
       {"--trace", (out.path / "t.txt").string()},
       out.path / "t.txt",
       out.path / "mine.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(c.link.parent_path());
    fs::create_symlink(c.target, c.link);
    std::vector<std::string> args = {"--headless", "--data", data.path.string(), "--input",
                                     "0:esc-up"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = RunDemoProcess(args, kCard);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::is_symlink(c.link)) << "the link itself is replaced by the output";
    EXPECT_GT(fs::file_size(c.link), 0u);
  }
  EXPECT_EQ(data.Read("Scr.raw"), before);
  EXPECT_EQ(out.Read("mine.txt"), "mine");
  EXPECT_EQ(Partials(out.path), std::vector<fs::path>{});
}

TEST(Hardening, VideoNamesArePlainFileNamesToTheEncoder) {
  if (RealEncoder().empty()) GTEST_SKIP() << "ffmpeg is not installed";
  TempDir dir;
  CopyDataFiles(dir, DataSetNames());
  dir.Write("file:clip.mp4", {'o', 'l', 'd'});  // replaced by a whole video
  ProcessControl here;
  here.workingDir = dir.path.string();
  for (const std::string name :
       {"file:clip.mp4", "pipe:1.mkv", "cap-2026-12-25T10:00:00.mkv", "-clip.mkv", "%d.mp4"}) {
    SCOPED_TRACE(name);
    const auto r = RunDemoProcess(
        {"--data", ".", "--input", "0:esc-up", "--record", name, "--record-events", "0-3"}, kCard,
        here);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "") << "nothing of the video on standard output";
    ASSERT_TRUE(fs::exists(dir.path / name));
    EXPECT_GT(fs::file_size(dir.path / name), 1000u);
  }
  EXPECT_EQ(Partials(dir.path), std::vector<fs::path>{});
}

TEST(Hardening, TwoOutputsOnOneFileAreRefusedBeforeAnythingIsWritten) {
  TempDir data, dir;
  CopyDataFiles(data, DataSetNames());
  dir.Write("x", {'o', 'l', 'd'});
  fs::create_directory(dir.path / "sub");
  const std::string d = dir.path.string();
  const std::vector<std::vector<std::string>> cases = {
      {"--record", d + "/x.mkv", "--trace", d + "/x.mkv"},
      {"--trace", d + "/x", "--wav", d + "/x"},
      {"--trace", d + "/x", "--timing", d + "/./x"},
      {"--timing", d + "/x", "--trace", d + "/sub/../x"},
      {"--record", d + "/rec/", "--trace", d + "/rec/music.wav"},
      {"--record", d + "/rec/", "--timing", d + "/rec/000012.png"},
      {"--dump-frames", d + "/rec", "--record", d + "/rec/"},
      {"--dump-frames", d + "/rec", "--wav", d + "/rec/000000.png"},
      {"--trace", "/dev/stdout", "--timing", "/dev/stdout"},  // one pipe
  };
  for (const auto& outputs : cases) {
    SCOPED_TRACE(outputs[1] + " " + outputs[3]);
    std::vector<std::string> args = {"--headless", "--data", data.path.string()};
    args.insert(args.end(), outputs.begin(), outputs.end());
    const auto r = RunDemoProcess(args, kCard);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("both write"), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 2) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Screenshots go into the current directory under names of their own.
  ProcessControl here;
  here.workingDir = d;
  const auto shot = RunDemoProcess({"--headless", "--data", data.path.string(), "--input", "3:f12",
                                    "--trace", "screenshot-0001.png"},
                                   kNoCard, here);
  EXPECT_EQ(shot.exitCode, 2) << shot.err;
  EXPECT_NE(shot.err.find("both write"), std::string::npos) << shot.err;
  EXPECT_EQ(dir.Read("x"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2)
      << "nothing was made or written";
  // Devices take any number of outputs, and one output may be named twice over links.
  const auto r =
      RunDemoProcess({"--headless", "--data", data.path.string(), "--input", "0:esc-up", "--trace",
                      "/dev/null", "--timing", "/dev/null", "--wav", "/dev/null"},
                     kCard);
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

namespace {
// A capture of the whole run through the encoder `body` (see FakeEncoder), ended by `signal`
// `afterMs` into it: the demo must be gone within a second, with code 0, and its encoder too.
ProcessResult InterruptedCapture(const TempDir& dir, const std::string& body, int signal,
                                 int afterMs, const fs::path& video) {
  ProcessControl control;
  control.signalAfterMs = afterMs;
  control.signal = signal;
  control.timeLimitMs = 60000;
  // The fake encoder is written while the arguments are being built, so it is in place before the
  // demo starts. Its PATH entry is added to the card's variables.
  const auto r = RunDemoProcess({"--data", dir.path.string(), "--record", video.string()},
                                With(kCard, FakeEncoder(dir, body)), control);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // EXPECT is used throughout because this function returns a value and gtest's ASSERT macros
  // cannot be used in such a function. After a failure the remaining checks therefore still run,
  // including the one that clears away the encoders.
  EXPECT_GE(r.msAfterSignal, 0);
  EXPECT_LT(r.msAfterSignal, 1000);
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  // Comes after the demo has ended, since it is the demo's duty to take its encoders with it.
  ExpectEncoderGone(dir);
  EXPECT_EQ(Partials(dir.path), std::vector<fs::path>{});
  return r;
}
}  // namespace

// The fake encoders cannot be ended by asking. Ignored signals stay ignored across exec, so the
// "deaf" sleep does not react to them, and a stopped process does not act on a termination request
// until it is continued. SIGKILL works on both. Waiting for either would take 30 seconds or more,
// far beyond the one second allowed.
TEST(Hardening, AnInterruptEndsACaptureAtOnceWhateverTheEncoderDoes) {
  const std::pair<const char*, const char*> encoders[] = {
      // Takes nothing and ignores the signals that end a program.
      {"deaf", "trap '' TERM INT HUP PIPE\nexec sleep 30"},
      {"stopped", "kill -STOP $$\nexec sleep 30"},
  };
  for (const auto& [what, body] : encoders) {
    for (const int signal : {SIGTERM, SIGINT}) {
      SCOPED_TRACE(std::string(what) + " " + strsignal(signal));
      TempDir dir;
      CopyDataFiles(dir, DataSetNames());
      const auto r = InterruptedCapture(dir, body, signal, 1000, dir.path / "v.mkv");
      // Neither encoder has produced a video, so the single line on standard error must say so and
      // the final name must stay free.
      EXPECT_NE(r.err.find("nothing was kept"), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(dir.path / "v.mkv"));
    }
  }
}

namespace {
// An encoder that completes its file ("shorter") as soon as its input ends, however busy the
// machine is. It takes about 300 pictures a second, so a run is still going when a signal comes
// a second into it however fast the machine is.
const char kPromptEncoder[] =
    "for out do :; done\n"
    "while [ \"$(dd bs=1M count=1 iflag=fullblock 2>/dev/null | wc -c)\" -gt 0 ]; do sleep 0.05; "
    "done\n"
    "printf shorter > \"${out#file:}\"";
}  // namespace

TEST(Hardening, AnInterruptedCaptureIsKeptUnderANameOfItsOwn) {
  // A run that ended before the signal would be no interruption at all.
  const std::string prompt = kPromptEncoder;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TempDir dir;
    CopyDataFiles(dir, DataSetNames());
    dir.Write("v.mp4", {'o', 'l', 'd'});              // a complete video of an earlier run
    dir.Write("v.interrupted.mp4", {'o', 'l', 'd'});  // and an interrupted one: kept as well
    const auto r = InterruptedCapture(dir, prompt, signal, 1000, dir.path / "v.mp4");
    EXPECT_EQ(dir.Read("v.mp4"), "old");
    EXPECT_EQ(dir.Read("v.interrupted.mp4"), "old");
    const auto kept = dir.path / "v.interrupted-2.mp4";
    EXPECT_NE(r.err.find(Quoted(kept.string())), std::string::npos) << r.err;
    EXPECT_EQ(dir.Read("v.interrupted-2.mp4"), "shorter");
  }
}

TEST(Hardening, ACaptureThatTheRunEndsBeforeItsRangeNeverTakesTheFinalName) {
  // Without Scr.raw the run fails after event 955 (exit 1); a trace beside the capture keeps the
  // run going after a range that ends before that.
  const struct {
    const char* range;
    bool whole;
  } cases[] = {{"900-1100", false}, {"0-100", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    TempDir dir;
    CopyDataFiles(dir, DataSetNames());
    fs::remove(dir.path / "Scr.raw");
    dir.Write("v.mkv", {'o', 'l', 'd'});
    const auto r =
        RunDemoProcess({"--data", dir.path.string(), "--record", (dir.path / "v.mkv").string(),
                        "--record-events", c.range, "--trace", (dir.path / "t.txt").string()},
                       With(kCard, FakeEncoder(dir, kPromptEncoder)));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out.rfind("UseMem Error: File not found: \"Scr.raw\"", 0), 0u) << r.out;
    EXPECT_EQ(dir.Read("v.mkv"), c.whole ? "shorter" : "old");
    if (!c.whole) {
      EXPECT_EQ(dir.Read("v.interrupted.mkv"), "shorter");
      // After the last event the encoder took (some may have waited for it still).
      EXPECT_NE(r.err.find("the capture was cut short by the run's end after event "),
                std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find("; the video so far is in " +
                           Quoted((dir.path / "v.interrupted.mkv").string()) + "\n"),
                std::string::npos)
          << r.err;
    }
    ExpectEncoderGone(dir);
    EXPECT_EQ(Partials(dir.path), std::vector<fs::path>{});
  }

  // In segments, with the real encoder: whatever the segments had completed, the final name is
  // never taken, and what is kept is named.
  if (RealEncoder().empty()) GTEST_SKIP() << "ffmpeg is not installed";
  TempDir dir;
  CopyDataFiles(dir, DataSetNames());
  fs::remove(dir.path / "Scr.raw");
  const auto r =
      RunDemoProcess({"--data", dir.path.string(), "--record", (dir.path / "v.mkv").string(),
                      "--record-events", "0-1500", "--record-quality", "lossless"},
                     kCard);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_FALSE(fs::exists(dir.path / "v.mkv"));
  const bool kept = fs::exists(dir.path / "v.interrupted.mkv");
  EXPECT_NE(r.err.find(kept ? "the video so far is in " +
                                  Quoted((dir.path / "v.interrupted.mkv").string())
                            : std::string("nothing was kept")),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Partials(dir.path), std::vector<fs::path>{});
}

TEST(Hardening, ABrokenPipeCompletesTheOtherOutputs) {
  TempDir dir;
  CopyDataFiles(dir, DataSetNames());
  const auto wav = dir.path / "w.wav", timing = dir.path / "t.txt", err = dir.path / "err";
  // The trace's reader goes away after the first lines of scene 3.
  const std::string command = "cd '" + dir.path.string() + "' && BLASTER='A220 I5 D1 H5 T6' '" +
                              DEMO_BINARY + "' --headless --data . --wav w.wav --timing t.txt " +
                              "--trace /dev/stdout 2>err | grep -m1 -q 'scene 3'; " +
                              "exit \\${PIPESTATUS[0]}";
  const int status = std::system(("bash -c \"" + command + "\"").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);
  const std::string e = dir.Read("err");
  EXPECT_NE(e.find("cannot write the trace \"/dev/stdout\": the reader has gone"),
            std::string::npos)
      << e;
  EXPECT_EQ(Lines(e), 1) << e;
  const std::string w = dir.Read("w.wav");
  ASSERT_GT(w.size(), 44u);
  EXPECT_EQ(Le32(w, 40), w.size() - 44) << "completed under its final name";
  EXPECT_FALSE(ReadLines(timing).empty());
  EXPECT_EQ(Partials(dir.path), std::vector<fs::path>{});

  // A screenshot's name printed into a pipe without a reader: the same.
  ProcessControl control;
  control.stdoutWithoutReader = true;
  control.workingDir = dir.path.string();
  const auto r = RunDemoProcess({"--headless", "--data", dir.path.string(), "--input", "3:f12",
                                 "--trace", (dir.path / "trace").string()},
                                kNoCard, control);
  EXPECT_EQ(r.exitCode, 5) << r.err;
  EXPECT_NE(r.err.find("standard output"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the reader has gone"), std::string::npos) << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_TRUE(fs::exists(dir.path / "screenshot-0001.png"));
  EXPECT_EQ(ReadLines(dir.path / "trace").back(), "exit 5");
}

TEST(Hardening, TheProgramsOwnTextNotWrittenIsNoSuccess) {
  TempDir dir;
  const std::string trace = (dir.path / "t").string();
  const std::pair<std::string, const char*> cases[] = {
      {"--help", ">/dev/full"},
      {"--version", ">&-"},
      {"--sound-config --trace '" + trace + "'", ">/dev/full"},
  };
  for (const auto& [args, redirect] : cases) {
    SCOPED_TRACE(args + " " + redirect);
    const std::string command = "BLASTER='A220 I5 D1 T4' '" + std::string(DEMO_BINARY) + "' " +
                                args + " " + redirect + " 2>'" + (dir.path / "err").string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
    const std::string err = dir.Read("err");
    EXPECT_EQ(err.rfind("demo: cannot write standard output: ", 0), 0u) << err;
    EXPECT_EQ(Lines(err), 1) << err;
  }
  EXPECT_EQ(ReadLines(trace).back(), "exit 5")
      << "the trace ends with the code the program ends with";
}

TEST(Hardening, TheSameFaultGivesTheSameExitForEveryOutput) {
  TempDir data, dir;
  CopyDataFiles(data, DataSetNames());
  ASSERT_EQ(mkfifo((dir.path / "pipe").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((dir.path / "pipe.mkv").c_str(), 0644), 0);
  fs::create_directories(dir.path / "dir.mkv");
  fs::create_directories(dir.path / "rec" / "music.wav");
  struct Case {
    const char* option;
    const char* name;
    const char* says;
  };
  const Case cases[] = {
      {"--trace", "pipe", "the pipe has no reader"},
      {"--timing", "pipe", "the pipe has no reader"},
      {"--wav", "pipe", "the pipe has no reader"},
      {"--record", "pipe.mkv", "the pipe has no reader"},
      {"--trace", "dir.mkv", "Is a directory"},
      {"--timing", "dir.mkv", "Is a directory"},
      {"--wav", "dir.mkv", "Is a directory"},
      {"--record", "dir.mkv", "Is a directory"},
      {"--record", "rec/", "Is a directory"},  // its music.wav
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.name);
    const auto r = RunDemoProcess(
        {"--headless", "--data", data.path.string(), c.option, (dir.path / c.name).string()},
        kCard);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 2) << r.err;
  }

  // A name as long as a name may be: the temporary name beside it is shortened to fit.
  const std::string stem(250, 'n');
  for (const std::string option : {"--trace", "--timing", "--wav", "--record"}) {
    SCOPED_TRACE(option);
    const std::string name = stem + (option == "--record" ? ".mkv" : ".txt");
    std::vector<std::string> args = {"--headless", "--data", data.path.string(),        "--input",
                                     "0:esc-up",   option,   (dir.path / name).string()};
    if (option == "--record") {
      if (RealEncoder().empty()) continue;
      args.insert(args.end(), {"--record-events", "0-3"});
    }
    const auto r = RunDemoProcess(args, kCard);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir.path / name));
  }
  EXPECT_EQ(Partials(dir.path), std::vector<fs::path>{});
}

TEST(Hardening, AFullDiskUnderTheVideoIsOneLineAndAnOutputFailure) {
  if (RealEncoder().empty()) GTEST_SKIP() << "ffmpeg is not installed";
  // The whole run is encoded in segments, a short range by one encoder.
  for (const auto& range :
       {std::vector<std::string>{}, std::vector<std::string>{"--record-events", "0-300"}}) {
    SCOPED_TRACE(range.empty() ? "segments" : "one encoder");
    TempDir dir;
    CopyDataFiles(dir, DataSetNames());
    dir.Write("v.mkv", {'o', 'l', 'd'});
    ProcessControl control;
    control.fileSizeLimit = 200000;  // ffmpeg's writes past it fail as on a full disk
    std::vector<std::string> args{"--data",   dir.path.string(), "--input",
                                  "0:esc-up", "--record",        (dir.path / "v.mkv").string()};
    args.insert(args.end(), range.begin(), range.end());
    const auto r = RunDemoProcess(args, kCard, control);
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_EQ(r.err.rfind("demo: cannot write the capture \"" + (dir.path / "v.mkv").string() +
                              "\": File too large",
                          0),
              0u)
        << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_EQ(dir.Read("v.mkv"), "old");
    EXPECT_EQ(Partials(dir.path), std::vector<fs::path>{});
  }
}

namespace {
// Stores the low byte first: 8363 is 0x20AB and becomes AB 20. Bits above the sixteenth are
// dropped, so larger values have to be split by the caller, and `at + 1` must lie inside the
// vector.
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
  Put16(b, 0x20, 2);                     // orders
  Put16(b, 0x22, 1);                     // instruments
  Put16(b, 0x24, 1);                     // patterns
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
  if (kAddressSanitizerBuild) GTEST_SKIP() << "the sanitizer's own memory would be measured";
  TempDir dir;
  CopyDataFiles(dir, DataSetNames());
  dir.Write("zelk2.S3M", LargestModule());
  // A picture file far larger than what is read from it (sparse: nothing on the disk).
  fs::resize_file(dir.path / "trumfx.raw", 8ull << 30);
  const auto r = RunDemoProcess(
      {"--headless", "--data", dir.path.string(), "--wav", (dir.path / "w.wav").string()}, kCard);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_LT(r.peakRssKiB, 64 * 1024);
}
