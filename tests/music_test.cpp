// SPDX-License-Identifier: MIT
// Music playback: the module rendered in each output mode, the WAV file of a headless run, the
// audio device, the ways out that must still stop the music, and sound failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "services/data_files.hpp"
#include "machine/display_events.hpp"
#include "machine/audio_output.hpp"
#include "machine/machine_settings.hpp"
#include "outputs/wav_output.hpp"
#include "services/music.hpp"
#include "services/sound_system.hpp"
#include "tests/process.hpp"

namespace {
using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The smallest module that sounds: one looping square-wave sample struck at row 0 on a left and
// a right channel of a single pattern.
Bytes TinyS3m() {
  constexpr std::size_t kInstrument = 0x70, kSample = 0xC0, kPattern = 0x100;
  Bytes b(kPattern, 0);
  std::memcpy(&b[0], "tiny", 4);
  b[0x1C] = 0x1A;
  b[0x1D] = 16;       // module type
  Put16(b, 0x20, 2);  // orders
  Put16(b, 0x22, 1);  // instruments
  Put16(b, 0x24, 1);  // patterns
  Put16(b, 0x28, 0x1320);
  Put16(b, 0x2A, 2);  // unsigned samples
  std::memcpy(&b[0x2C], "SCRM", 4);
  b[0x30] = 64;    // global volume
  b[0x31] = 6;     // speed
  b[0x32] = 125;   // tempo
  b[0x33] = 0xB0;  // stereo
  std::fill(&b[0x40], &b[0x60], 0xFF);
  b[0x40] = 0;  // left 1
  b[0x41] = 8;  // right 1
  b[0x60] = 0;
  b[0x61] = 0xFF;
  Put16(b, 0x62, kInstrument >> 4);
  Put16(b, 0x64, kPattern >> 4);
  Bytes& in = b;
  in[kInstrument] = 1;  // sample
  Put16(in, kInstrument + 0x0E, kSample >> 4);
  in[kInstrument + 0x10] = 64;  // length
  in[kInstrument + 0x18] = 64;  // loop end
  in[kInstrument + 0x1C] = 64;  // volume
  in[kInstrument + 0x1F] = 1;   // looped
  Put16(in, kInstrument + 0x20, 8363);
  std::memcpy(&in[kInstrument + 0x4C], "SCRS", 4);
  for (int i = 0; i < 64; ++i) b[kSample + i] = i < 32 ? 0xC0 : 0x40;
  const Bytes pattern = {74, 0, 0x60, 0x40, 1, 64, 0x61, 0x40, 1, 64, 0};
  b.insert(b.end(), pattern.begin(), pattern.end());
  b.resize(b.size() + 63, 0);  // rows 1 to 63 are empty
  return b;
}

struct Wav {
  unsigned channels = 0, rate = 0, bits = 0, blockAlign = 0, byteRate = 0;
  std::uint32_t riffSize = 0, dataSize = 0;
  std::size_t fileSize = 0;
  Bytes data;
};

std::uint32_t Get(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(s[at + i]);
  return v;
}

Wav ReadWav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wav w;
  w.fileSize = s.size();
  if (s.size() < 44 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 8, "WAVEfmt ") != 0 ||
      s.compare(36, 4, "data") != 0 || Get(s, 16, 4) != 16 || Get(s, 20, 2) != 1)
    return w;
  w.riffSize = Get(s, 4, 4);
  w.channels = Get(s, 22, 2);
  w.rate = Get(s, 24, 4);
  w.byteRate = Get(s, 28, 4);
  w.blockAlign = Get(s, 32, 2);
  w.bits = Get(s, 34, 2);
  w.dataSize = Get(s, 40, 4);
  w.data.assign(s.begin() + 44, s.end());
  return w;
}

void ExpectWavShape(const Wav& w, unsigned channels, unsigned bits, std::uint64_t frames) {
  EXPECT_EQ(w.channels, channels);
  EXPECT_EQ(w.bits, bits);
  EXPECT_EQ(w.rate, 20000u);
  EXPECT_EQ(w.blockAlign, channels * bits / 8);
  EXPECT_EQ(w.byteRate, 20000u * w.blockAlign);
  EXPECT_EQ(w.dataSize, frames * w.blockAlign);
  EXPECT_EQ(w.riffSize, 36 + w.dataSize);
  EXPECT_EQ(w.fileSize, 44 + w.dataSize);
}

// Every channel swings to both sides of silence.
void ExpectSounding(const Wav& w) {
  ASSERT_GT(w.blockAlign, 0u);
  for (unsigned c = 0; c < w.channels; ++c) {
    int above = 0, below = 0;
    for (std::size_t at = c * w.bits / 8; at < w.data.size(); at += w.blockAlign) {
      const int v = w.bits == 8 ? w.data[at] - 128
                                : static_cast<std::int16_t>(w.data[at] | w.data[at + 1] << 8);
      above += v > 0;
      below += v < 0;
    }
    EXPECT_GT(above, 100) << "channel " << c;
    EXPECT_GT(below, 100) << "channel " << c;
  }
}

SoundSettings Settings(std::uint16_t mode) {
  SoundSettings s;
  s.device = 3;
  s.rate = 20000;
  s.mode = mode;
  return s;
}

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("Zelk2.s3m", TinyS3m());
    SetDataDirectory(dir_.path.string());
  }
  void TearDown() override {
    SoundClose();
    SetAudioTaker(nullptr);
    SetMachineSettings({});
    SetDataDirectory(".");
  }
  // Plays the module over this many display events, into a WAV file in the given mode.
  Wav PlayToWav(std::uint16_t mode, int events) {
    StartWavOutput((dir_.path / "out.wav").string());
    ResetSoundSystem();
    InitSoundSystem(Settings(mode));
    MusicLoad("zelk2.S3M");
    MusicPlay();
    for (int i = 0; i < events; ++i) RecordDisplayEvent('R');
    MusicStop();
    MusicFree();
    SoundClose();
    return ReadWav(dir_.path / "out.wav");
  }

  TempDir dir_;
};

TEST_F(MusicTest, WavFollowsTheOutputModeAndTheRunLength) {
  struct Case {
    std::uint16_t mode;
    unsigned channels, bits;
  };
  // 36 events at 70 Hz are 10285.71 frames at 20000 Hz.
  for (const Case& c : {Case{5, 1, 8}, Case{6, 2, 8}, Case{10, 2, 16}, Case{4, 2, 8}}) {
    SCOPED_TRACE(c.mode);
    const Wav w = PlayToWav(c.mode, 36);
    ExpectWavShape(w, c.channels, c.bits, 10286);
    ExpectSounding(w);
  }
  ExpectWavShape(PlayToWav(5, 1), 1, 8, 286);
  ExpectWavShape(PlayToWav(10, 0), 2, 16, 0);
}

TEST_F(MusicTest, EightBitSoundIsTheSixteenBitMixCutToItsTopBits) {
  const Wav wide = PlayToWav(10, 20);
  const Wav narrow = PlayToWav(6, 20);
  ASSERT_EQ(wide.data.size(), 2 * narrow.data.size());
  for (std::size_t i = 0; i < narrow.data.size(); ++i) {
    const auto s = static_cast<std::int16_t>(wide.data[2 * i] | wide.data[2 * i + 1] << 8);
    ASSERT_EQ(narrow.data[i], static_cast<std::uint8_t>((s >> 8) + 128)) << "sample " << i;
  }
}

TEST_F(MusicTest, HeadlessWithoutWavPlaysNothingButChecksTheModule) {
  SetAudioTaker(nullptr);
  ResetSoundSystem();
  InitSoundSystem(Settings(10));
  MusicLoad("zelk2.S3M");
  MusicPlay();
  MusicStop();
  MusicFree();
  SoundClose();
  EXPECT_FALSE(std::filesystem::exists(dir_.path / "out.wav"));
  // The same data end the same way with a WAV file, in a window and without either.
  std::filesystem::remove(dir_.path / "Zelk2.s3m");
  ResetSoundSystem();
  InitSoundSystem(Settings(10));
  EXPECT_EXIT(MusicLoad("zelk2.S3M"), ::testing::ExitedWithCode(3), "");
}

TEST_F(MusicTest, DeviceTakesTheModesFormat) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SetMachineSettings({.audioDevice = true});
  struct Case {
    std::uint16_t mode;
    int channels, bits;  // channels 0: the device's choice
  };
  for (const Case& c : {Case{5, 1, 8}, Case{6, 2, 8}, Case{10, 2, 16}, Case{4, 0, 8}}) {
    SCOPED_TRACE(c.mode);
    ResetSoundSystem();
    InitSoundSystem(Settings(c.mode));
    const PcmFormat& f = AudioOutputFormat();
    EXPECT_EQ(f.rate, 20000);
    EXPECT_EQ(f.bits, c.bits);
    if (c.channels)
      EXPECT_EQ(f.channels, c.channels);
    else
      EXPECT_TRUE(f.channels == 1 || f.channels == 2) << f.channels;
    MusicLoad("zelk2.S3M");
    MusicPlay();
    // The dummy device pulls at its own pace; this only waits for it to have been fed once.
    for (int i = 0; i < 2000 && AudioMusicSeconds() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    MusicStop();
    EXPECT_GT(AudioMusicSeconds(), 0);
    SoundClose();
  }
  unsetenv("SDL_AUDIODRIVER");
}

// Process runs: the WAV of a whole run, the exit paths and the sound failures.
std::int64_t EventLines(const std::vector<std::string>& trace) {
  return std::count_if(trace.begin(), trace.end(), [](const std::string& l) {
    return !l.empty() && l[0] >= '0' && l[0] <= '9';
  });
}

std::uint64_t FramesForEvents(std::int64_t events) {
  const std::uint64_t n = static_cast<std::uint64_t>(events) * 20000;
  return n / 70 + (n % 70 * 2 > 70);  // never exactly a half at 20000 Hz
}

// The generated data set with the tiny module (under a name of another case) instead of its own,
// less the files named.
void WriteDataSet(const TempDir& dir, const std::vector<std::string>& leaveOut = {}) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(DEMO_DATA_DIR)) {
    const std::string name = e.path().filename().string();
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name[0] == '.' || lower == "zelk2.s3m") continue;
    if (std::find(leaveOut.begin(), leaveOut.end(), name) != leaveOut.end()) continue;
    names.push_back(name);
  }
  CopyDataFiles(dir, names);
  dir.Write("ZELK2.s3m", TinyS3m());
}

ProcessResult RunWithWav(const TempDir& dir, const std::string& trace,
                         const std::vector<std::string>& env, const ProcessControl& control = {}) {
  // An Esc release at the start keeps the run short; every scene still runs.
  return RunDemoProcess(
      {"--headless", "--data", dir.path.string(), "--wav", (dir.path / "run.wav").string(),
       "--trace", (dir.path / trace).string(), "--input", "0:esc-down,0:esc-up"},
      env, control);
}

TEST(MusicRun, WavCoversTheRunAndMusicChangesNoTrace) {
  TempDir dir;
  WriteDataSet(dir);
  const auto withMusic = RunWithWav(dir, "music.trace", {"BLASTER=A220 I5 D1 T1", "GUS="});
  ASSERT_EQ(withMusic.exitCode, 0) << withMusic.out << withMusic.err;
  const auto trace = ReadLines(dir.path / "music.trace");
  const Wav w = ReadWav(dir.path / "run.wav");
  ExpectWavShape(w, 1, 8, FramesForEvents(EventLines(trace)));
  ExpectSounding(w);
  std::filesystem::remove(dir.path / "run.wav");

  // BLASTER set but empty: a silent run, and one line that says so.
  ProcessControl empty;
  empty.emptyEnv = {"BLASTER"};
  const auto silent = RunWithWav(dir, "silent.trace", {"GUS="}, empty);
  EXPECT_EQ(silent.exitCode, 0);
  EXPECT_EQ(silent.err, "demo: BLASTER and GUS describe no sound card: the capture has no sound\n");
  EXPECT_EQ(ReadLines(dir.path / "silent.trace"), trace);
  EXPECT_FALSE(std::filesystem::exists(dir.path / "run.wav")) << "no card described, no music";

  // Neither variable set: the default card, 16-bit stereo, and one line that says so.
  const auto byDefault = RunWithWav(dir, "default.trace", {"BLASTER=", "GUS="});
  EXPECT_EQ(byDefault.exitCode, 0);
  EXPECT_EQ(byDefault.err,
            "demo: no sound card described (BLASTER, GUS): the music is recorded as on "
            "the default card A220 I5 D1 H5 T6 (16-bit stereo)\n");
  ExpectWavShape(ReadWav(dir.path / "run.wav"), 2, 16, FramesForEvents(EventLines(trace)));
}

TEST(MusicRun, FatalErrorRunStillCompletesTheWav) {
  TempDir dir;
  WriteDataSet(dir, {"mixdd.col"});  // scene 2 cannot start
  const auto r = RunWithWav(dir, "t", {"BLASTER=", "GUS=220,1,1,7,7"});
  ASSERT_EQ(r.exitCode, 1) << r.out << r.err;
  const auto trace = ReadLines(dir.path / "t");
  ASSERT_EQ(trace.back(), "exit 1");
  const Wav w = ReadWav(dir.path / "run.wav");
  ExpectWavShape(w, 2, 16, FramesForEvents(EventLines(trace)));
  ExpectSounding(w);
}

TEST(MusicRun, SoundFailureEndsWithCode3AndOneLine) {
  const Bytes module = TinyS3m();
  Bytes cutShort(module.begin(), module.begin() + 0x40);
  Bytes wrongSignature = module;
  wrongSignature[0x2F] = 'X';
  Bytes wrongType = module;
  wrongType[0x1D] = 17;
  struct Case {
    const char* what;
    Bytes moduleBytes;  // empty: no module file
    std::vector<std::string> env;
    bool headless;
  };
  const Case cases[] = {
      {"missing module", {}, {}, true},
      {"cut short", cutShort, {}, true},
      {"wrong signature", wrongSignature, {}, true},
      {"wrong file type", wrongType, {}, true},
      {"no audio device",
       module,
       {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=no-such-driver"},
       false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (!c.moduleBytes.empty()) dir.Write("zelk2.S3M", c.moduleBytes);
    std::vector<std::string> args = {"--data", dir.path.string(), "--trace",
                                     (dir.path / "t").string()};
    if (c.headless) args.insert(args.end(), {"--headless", "--wav", (dir.path / "w.wav").string()});
    std::vector<std::string> env = {"BLASTER=A220 I5 D1 H5 T6", "GUS="};
    env.insert(env.end(), c.env.begin(), c.env.end());
    const auto r = RunDemoProcess(args, env);
    EXPECT_EQ(r.exitCode, 3) << c.what << ": " << r.out << r.err;
    EXPECT_EQ(r.out.rfind("Sound error: ", 0), 0u) << c.what << ": " << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.what << ": " << r.out;
    const auto trace = ReadLines(dir.path / "t");
    EXPECT_TRUE(!trace.empty() && trace.back() == "exit 3") << c.what;
  }
}
}  // namespace
