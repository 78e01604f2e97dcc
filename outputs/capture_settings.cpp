// SPDX-License-Identifier: MIT
#include "outputs/capture_settings.hpp"

#include "machine/display.hpp"

namespace {
using Args = std::vector<std::string>;

void Add(Args& to, const Args& more) { to.insert(to.end(), more.begin(), more.end()); }

// The lossy qualities show each source pixel as a 2 x 2 block at 640 x 400, so that every 2 x 2
// chroma block of 4:2:0 covers exactly one source pixel, with a 5:6 pixel aspect for the 4:3
// screen. Full-range BT.601 luma and chroma is what ffmpeg (and the players) turn back into RGB
// most closely. The palette is looked up into RGB before the conversion: ffmpeg's own path from
// palette frames to YUV rounds each colour to studio range first, which alone costs 10 dB. The
// zimg library scales and converts in one pass at less than half the time of ffmpeg's own
// scaler, with the same colours after decoding.
Args YuvPicture(const char* filters) {
  return {"-vf",   filters,      "-colorspace", "smpte170m",    "-color_primaries",
          "bt709", "-color_trc", "bt709",       "-color_range", "pc"};
}
const Args kScaledPicture = YuvPicture(
    "format=bgr0,zscale=w=640:h=400:filter=point:matrix=170m:range=full,format=yuv420p,setsar=5/6");
// small codes the 320 x 200 frame itself in 4:4:4, one luma and one chroma sample per source
// pixel: a quarter of the samples of the 640 x 400 picture, which leaves the time for a deeper
// search at fewer bytes for the same fidelity (VP9: three tenths smaller at the same fidelity,
// in half the time). Players built on ffmpeg and Chromium show it; hardware decoders and some
// other browsers take only 4:2:0.
const Args kNativeYuvPicture =
    YuvPicture("format=bgr0,zscale=matrix=170m:range=full,format=yuv444p,setsar=5/6");
// The lossless qualities keep the 320 x 200 frame itself, shown at 4:3 through the pixel aspect.
const Args kNativePicture{"-vf", "setsar=5/6"};
// The same in planar RGB, looked up into packed RGB first: ffmpeg's direct way from palette frames
// to planar RGB is off by a step in some colours once the palette has changed.
const Args kNativePlanarPicture{"-vf", "format=bgr0,format=gbrp,setsar=5/6"};

// H.264 tuned for fidelity to the frames rather than to the eye (no adaptive quantisation, no
// psychovisual shaping), on a fixed number of threads so that the bytes do not depend on the
// machine's cores. Six: while the costlier segments finish, the cores the cheaper ones left
// idle go to them (on 15 cores a whole run's high .mp4 takes 2.9 s against 3.4 s on two threads;
// on 2 cores the same time).
Args H264(const char* preset, const char* crf, const std::string& tuning) {
  return {"-c:v",     "libx264", "-preset",      preset,
          "-crf",     crf,       "-x264-params", "aq-mode=0:psy=0:" + tuning,
          "-threads", "6"};
}

Args VideoCodec(const std::string& quality, const std::string& extension) {
  Args v;
  if (quality == "lossless") {
    Add(v, extension == "webm" ? kNativePlanarPicture : kNativePicture);
    if (extension == "mkv")  // the palette frames themselves, as PNG pictures
      Add(v, {"-c:v", "png", "-pred", "none", "-compression_level", "1"});
    else if (extension == "mp4")  // exact in RGB
      Add(v, {"-pix_fmt", "bgr0", "-c:v", "libx264rgb", "-preset", "ultrafast", "-qp", "0",
              "-threads", "2"});
    else
      Add(v, {"-pix_fmt", "gbrp", "-c:v", "libvpx-vp9", "-lossless", "1", "-deadline", "realtime",
              "-cpu-used", "8", "-row-mt", "1", "-tile-columns", "1", "-threads", "2"});
    return v;
  }
  const bool high = quality == "high";
  if (extension != "webm" && !high) {
    // x264's balanced preset with sixteen reference frames and up to eight B-frames placed by
    // their cost: these scenes come back to what they showed many frames before (a tenth fewer
    // bytes than the preset's three references and three B-frames at the same fidelity). The
    // rate follows each frame's complexity less than x264's default does (qcomp 0.4, no
    // macroblock tree): a busy frame gives up a little fidelity and a calm one keeps much more,
    // for the same bytes. At these quantisers the deblocking filter brings the decoded frames
    // closer, and chroma, at the same resolution as luma here, is quantised a little more
    // coarsely. One key frame per segment at most, besides those at scene cuts.
    // AV1 (SVT-AV1 and libaom at their faster settings) gave no smaller files for the same
    // fidelity, for 3 to 15 times the encoder's time.
    Add(v, kNativeYuvPicture);
    Add(v, H264("medium", "12",
                "ref=16:bframes=8:b-adapt=2:trellis=1:no-mbtree=1:qcomp=0.4:chroma-qp-offset=2:"
                "keyint=700"));
    return v;
  }
  if (extension == "webm") {
    // VP9's tools for screen content suit these flat colours and sharp edges: a fifth smaller
    // and closer to the frames than its default tuning, for about a tenth more time.
    // small: a slower search than high's (cpu-used 4) is a tenth smaller at the same fidelity
    // than the faster ones, for twice their time; VP9's non-real-time mode gave larger files.
    // A frame 320 wide is a single tile column.
    Add(v, high ? kScaledPicture : kNativeYuvPicture);
    Add(v, {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", high ? "8" : "4",
            "-tune-content", "screen", "-row-mt", "1"});
    if (high) Add(v, {"-tile-columns", "2"});
    Add(v, {"-threads", "2", "-b:v", "0", "-crf", high ? "10" : "28"});
    return v;
  }
  Add(v, kScaledPicture);
  // high: the fastest search, refined on SATD. Only 4 x 4 transforms and intra blocks: a 4 x 4
  // luma block is 2 x 2 source pixels, while an 8 x 8 one spreads an edge's error over four
  // pixels, which costs more bytes than the transform saves. Small coefficients are kept
  // (narrow dead zones) rather than weighed by trellis quantisation, which took half the
  // encoder's time at this rate for the same size and fidelity.
  // B-frames are placed in a fixed pattern, which saves their decision's time for 1 % of size.
  // No deblocking of blocks that are sharp on purpose; a chroma block is a whole source pixel
  // while a luma block is a quarter of one, so chroma is quantised more finely.
  Add(v, H264("superfast", "10.8",
              "no-deblock=1:chroma-qp-offset=-3:subme=2:trellis=0:8x8dct=0:partitions=i4x4:"
              "deadzone-inter=12:deadzone-intra=6:b-adapt=0"));
  return v;
}

}  // namespace

std::vector<std::string> CaptureAudioArguments(const std::string& quality,
                                               const std::string& extension) {
  if (extension == "webm") return {"-c:a", "libvorbis", "-q:a", quality == "small" ? "4" : "8"};
  // A small capture's music in AAC at 128 kbit/s: a third of what FLAC takes of the small file.
  if (quality == "small") return {"-c:a", "aac", "-b:a", "128k"};
  return {"-c:a", "flac", "-strict", "experimental"};
}

std::vector<std::string> CaptureMusicInputArguments(const PcmFormat& music, const char* pipe) {
  // The samples come raw, in a format given here, so ffmpeg need not read ahead to find it out.
  return {"-probesize",
          "32",
          "-analyzeduration",
          "0",
          "-f",
          music.bits == 8 ? "u8" : "s16le",
          "-ar",
          std::to_string(music.rate),
          "-ac",
          std::to_string(music.channels),
          "-i",
          pipe};
}

const char* CaptureContainer(const std::string& extension) {
  return extension == "mp4" ? "mp4" : extension == "mkv" ? "matroska" : "webm";
}

std::vector<std::string> CaptureEncoderArguments(const std::string& quality,
                                                 const std::string& extension,
                                                 const PcmFormat* music,
                                                 const std::string& output) {
  // The inputs' formats are given, so ffmpeg need not read ahead to find them out; frames this
  // small are decoded and filtered fastest on one thread.
  Args a{"ffmpeg",
         "-hide_banner",
         "-loglevel",
         "error",
         "-nostdin",
         "-y",
         "-threads",
         "1",
         "-probesize",
         "32",
         "-analyzeduration",
         "0",
         "-f",
         "rawvideo",
         "-pix_fmt",
         "pal8",
         "-video_size",
         std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight),
         "-framerate",
         "70",
         "-i",
         "pipe:0"};
  if (music) Add(a, CaptureMusicInputArguments(*music, "pipe:3"));
  Add(a, {"-map", "0:v"});
  if (music) Add(a, {"-map", "1:a"});
  Add(a, {"-filter_threads", "1", "-fflags", "+bitexact"});
  Add(a, VideoCodec(quality, extension));
  if (music) Add(a, CaptureAudioArguments(quality, extension));
  Add(a, {"-f", CaptureContainer(extension), output});
  return a;
}
