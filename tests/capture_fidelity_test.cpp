// SPDX-License-Identifier: MIT
// The capture's pictures as a player decodes them (through ffmpeg), frame for frame against the
// frames the demo dumps for the same events: the lossless videos exact, the lossy qualities close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/process.hpp"

namespace {
// Esc released at event 60: the first phase runs a second, then every later phase one frame, so
// the run is short and still passes through every scene's palettes.
const char kShortRun[] = "60:esc-down,60:esc-up";
const char kRange[] = "40-130";
constexpr long kFirst = 40, kFrames = 91;
const std::string kCard = "BLASTER=A220 I5 D1 H5 T6";

bool HaveFfmpeg() {
  return std::system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") == 0;
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Shell(const std::string& command) {
  return std::system(command.c_str()) == 0 ? "" : "failed: " + command;
}

// ffmpeg's decoding of `input` (given as ffmpeg input options and name) as raw frames, one for
// each frame of the file, whatever the container's rounding of the times.
std::string Decode(const std::string& input, const std::string& pixelFormat,
                   const std::filesystem::path& out) {
  const std::string error = Shell("ffmpeg -v error -y " + input +
                                  " -map 0:v -fps_mode passthrough -f rawvideo -pix_fmt " +
                                  pixelFormat + " '" + out.string() + "'");
  return error.empty() ? Slurp(out) : error;
}

// What ffprobe says of the video stream: "codec,width,height,sample_aspect_ratio,pix_fmt".
std::string VideoStream(const std::filesystem::path& file) {
  const auto out = file.string() + ".probe";
  Shell(
      "ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,pix_fmt,width,height,"
      "sample_aspect_ratio -of csv=p=0 '" +
      file.string() + "' > '" + out + "'");
  std::string s = Slurp(out);
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

struct Fixture {
  TempDir dir;
  std::string reference;  // the dumped frames as 8-bit palette frames, indices then palette
  std::string referenceRgb;
  Fixture() {
    const auto frames = dir.path / "frames";
    const auto r = RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--input", kShortRun,
                                   "--dump-frames", frames.string(), "--dump-events", kRange});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string pictures = "-framerate 70 -start_number " + std::to_string(kFirst) + " -i '" +
                                 (frames / "%06d.png").string() + "'";
    reference = Decode(pictures, "pal8", dir.path / "reference.pal8");
    referenceRgb = Decode(pictures, "rgb24", dir.path / "reference.rgb");
  }
  std::filesystem::path Capture(const std::string& name, const std::string& quality) {
    const auto file = dir.path / name;
    const auto r =
        RunDemoProcess({"--data", DEMO_DATA_DIR, "--input", kShortRun, "--record", file.string(),
                        "--record-quality", quality, "--record-events", kRange},
                       {kCard});
    EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err;
    return file;
  }
};

// The first frame at which two runs of raw frames differ, or -1.
long FirstDifference(const std::string& a, const std::string& b, std::size_t frameBytes) {
  for (std::size_t i = 0; i * frameBytes < std::max(a.size(), b.size()); ++i)
    if (a.compare(i * frameBytes, frameBytes, b, i * frameBytes, frameBytes) != 0)
      return static_cast<long>(i);
  return -1;
}
}  // namespace

TEST(Record, LosslessVideosHoldEveryFrameExactlyAtTheScreensAspect) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  Fixture f;
  ASSERT_EQ(f.reference.size(), static_cast<std::size_t>(kFrames) * (64000 + 1024));
  // Matroska keeps the palette frames themselves: every index and every palette entry.
  const auto mkv = f.Capture("exact.mkv", "lossless");
  EXPECT_EQ(VideoStream(mkv), "png,320,200,5:6,pal8");
  EXPECT_EQ(FirstDifference(Decode("-i '" + mkv.string() + "'", "pal8", f.dir.path / "mkv.pal8"),
                            f.reference, 64000 + 1024),
            -1);
  // MP4 keeps every frame's colours.
  const auto mp4 = f.Capture("exact.mp4", "lossless");
  EXPECT_EQ(VideoStream(mp4), "h264,320,200,5:6,gbrp");
  EXPECT_EQ(FirstDifference(Decode("-i '" + mp4.string() + "'", "rgb24", f.dir.path / "mp4.rgb"),
                            f.referenceRgb, 64000 * 3),
            -1);
  // WebM as well, in planar RGB (its music is Vorbis: WebM takes no FLAC). WebM states the
  // aspect as a display width in whole pixels, 267 for 320 x 200 at 4:3. (Compared in packed
  // RGB: ffmpeg's own way from palette frames to planar RGB is off by a step after the palette
  // changes, so the reference must not take it.)
  const auto webm = f.Capture("exact.webm", "lossless");
  EXPECT_EQ(VideoStream(webm), "vp9,320,200,267:320,gbrp");
  EXPECT_EQ(FirstDifference(Decode("-i '" + webm.string() + "'", "rgb24", f.dir.path / "webm.rgb"),
                            f.referenceRgb, 64000 * 3),
            -1);
  // Both with the music in FLAC.
  for (const auto& file : {mkv, mp4}) {
    Shell("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 '" +
          file.string() + "' > '" + file.string() + ".audio'");
    EXPECT_EQ(Slurp(file.string() + ".audio"), "flac\n") << file;
  }
}

// The lossy qualities as players decode them, each source pixel against the decoded pixel at its
// centre: well above what a colour matrix that players read differently, or chroma that straddles
// pixel edges, would leave (below 40 dB).
TEST(Record, LossyQualitiesAreCloseToEveryFrameAtTheCentreOfEachPixel) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  Fixture f;
  const struct {
    const char* file;
    const char* quality;
    const char* stream;
    int scale;  // each source pixel is a scale x scale block
  } cases[] = {
      {"high.mp4", "high", "h264,640,400,5:6,yuvj420p", 2},
      {"small.mp4", "small", "h264,320,200,5:6,yuvj444p", 1},
      {"small.webm", "small", "vp9,320,200,267:320,yuv444p", 1},
  };
  for (const auto& c : cases) {
    const auto video = f.Capture(c.file, c.quality);
    EXPECT_EQ(VideoStream(video), c.stream);
    const std::string decoded =
        Decode("-i '" + video.string() + "'", "rgb24", f.dir.path / (std::string(c.file) + ".rgb"));
    ASSERT_EQ(decoded.size(), static_cast<std::size_t>(c.scale * c.scale) * f.referenceRgb.size())
        << c.file;
    // A block's centre is its lower right pixel (the pixel itself at scale 1).
    const int w = 320 * c.scale, h = 200 * c.scale, at = c.scale / 2;
    double sum = 0;
    for (long i = 0; i < kFrames; ++i) {
      double squared = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
          for (int k = 0; k < 3; ++k) {
            const auto byte = [&](const std::string& s, std::size_t offset) {
              return static_cast<unsigned char>(s[offset]);
            };
            const double d =
                byte(decoded, ((i * h + c.scale * y + at) * w + c.scale * x + at) * 3 + k) -
                byte(f.referenceRgb, ((i * 200 + y) * 320 + x) * 3 + k);
            squared += d * d;
          }
      const double mse = squared / (64000.0 * 3);
      sum += mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
    }
    EXPECT_GE(sum / kFrames, 44.0) << c.file;
  }
}

// A capture longer than a segment is encoded in parts and joined: it holds exactly what one
// encoder would have made of the range, every frame at its own time and the music unbroken.
TEST(Record, ACaptureJoinedFromSegmentsHoldsEveryFrameAndTheMusicInStep) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  TempDir dir;
  // Two segments, the second shorter; neither starts at the run's first event.
  constexpr long kFrom = 600, kTo = 1347, kCount = kTo - kFrom + 1;
  const std::string range = std::to_string(kFrom) + "-" + std::to_string(kTo);
  const auto frames = dir.path / "frames", wav = dir.path / "run.wav",
             mkv = dir.path / "joined.mkv";
  ASSERT_EQ(RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--input", kShortRun,
                            "--dump-frames", frames.string(), "--dump-events", range})
                .exitCode,
            0);
  ASSERT_EQ(RunDemoProcess({"--headless", "--data", DEMO_DATA_DIR, "--input", kShortRun, "--wav",
                            wav.string()},
                           {kCard})
                .exitCode,
            0);
  const auto r =
      RunDemoProcess({"--data", DEMO_DATA_DIR, "--input", kShortRun, "--record", mkv.string(),
                      "--record-quality", "lossless", "--record-events", range},
                     {kCard});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string pictures = "-framerate 70 -start_number " + std::to_string(kFrom) + " -i '" +
                               (frames / "%06d.png").string() + "'";
  const std::string reference = Decode(pictures, "pal8", dir.path / "reference.pal8");
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(kCount) * (64000 + 1024));
  EXPECT_EQ(FirstDifference(Decode("-i '" + mkv.string() + "'", "pal8", dir.path / "mkv.pal8"),
                            reference, 64000 + 1024),
            -1);
  // Every frame at its time, 1/70 s after the one before, from 0 on, as is the music.
  Shell("ffprobe -v error -show_entries packet=stream_index,pts_time -of csv=p=0 '" + mkv.string() +
        "' > '" + mkv.string() + ".packets'");
  std::istringstream packets(Slurp(mkv.string() + ".packets"));
  std::vector<double> videoTimes;
  double firstAudio = -1;
  for (std::string line; std::getline(packets, line);) {
    const double t = std::stod(line.substr(line.find(',') + 1));
    if (line[0] == '0')
      videoTimes.push_back(t);
    else if (firstAudio < 0)
      firstAudio = t;
  }
  std::sort(videoTimes.begin(), videoTimes.end());
  ASSERT_EQ(videoTimes.size(), static_cast<std::size_t>(kCount));
  for (long i = 0; i < kCount; ++i) ASSERT_NEAR(videoTimes[i], i / 70.0, 0.0006) << "frame " << i;
  EXPECT_EQ(firstAudio, 0.0);
  // The music of those events in place, sample for sample as the WAV file of the run has it there.
  ASSERT_EQ(Shell("ffmpeg -v error -y -i '" + mkv.string() + "' -map 0:a -f s16le '" +
                  mkv.string() + ".pcm'"),
            "");
  ASSERT_EQ(
      Shell("ffmpeg -v error -y -i '" + wav.string() + "' -f s16le '" + wav.string() + ".pcm'"),
      "");
  const std::string music = Slurp(mkv.string() + ".pcm"), whole = Slurp(wav.string() + ".pcm");
  constexpr long kRate = 20000, kFrameBytes = 4;  // 16-bit stereo
  // The music of event k begins at the sample nearest k / 70 s.
  const long samples = kCount * kRate / 70, first = std::lround(kFrom * kRate / 70.0);
  ASSERT_NEAR(static_cast<long>(music.size()) / kFrameBytes, samples, 1);
  ASSERT_GE(static_cast<long>(whole.size()) / kFrameBytes, first + samples);
  EXPECT_EQ(FirstDifference(
                music, whole.substr(static_cast<std::size_t>(first * kFrameBytes), music.size()),
                kFrameBytes),
            -1)
      << "the first sample that differs from the run's music";
}
