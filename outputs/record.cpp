#include "outputs/record.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <algorithm>
#include <vector>

#include "machine/audio_output.hpp"
#include "machine/backend.hpp"
#include "outputs/frame_dump.hpp"
#include "machine/frame_scale.hpp"
#include "machine/keyboard.hpp"
#include "control/lifecycle.hpp"
#include "control/options.hpp"
#include "outputs/output_file.hpp"
#include "control/seek.hpp"
#include "outputs/wav_writer.hpp"

namespace {
using Clock = std::chrono::steady_clock;
// The video's picture: 4:3 at four times the screen's width.
constexpr int kCaptureWidth = 4 * kScreenWidth;
constexpr int kCaptureHeight = 4 * ShownHeight(false);
// The capture's state, all written on the main thread by RecordEvent (Start at the first event
// in range) and completed by the shut-down hook FinishOnExit.
bool started = false;     // the first event in range has come
bool hookAdded = false;   // FinishOnExit is registered
RecordKind kind = RecordKind::kNone;  // video or pictures, from the path
pid_t encoder = -1;       // the ffmpeg process of a video capture
int videoPipe = -1;       // its frames
int audioPipe = -1;       // its samples, -1 without music
WavWriter wav;            // the music of a picture capture
OutputFile videoFile;     // the video file, which ffmpeg writes under its temporary name
bool withMusic = false;   // a card is described, so the music is captured too
RgbTable colours;         // the palette as pixels for lossless video frames
std::int64_t recorded = 0;       // events captured so far
std::int64_t lastRecorded = -1;  // the last of them
Clock::time_point began;         // when the capture started, for the progress bar
// The progress bar (a terminal only): a counting run of the same input (StartCounter) gives the
// run's length; ReadCounter takes its trace as it comes.
bool progress = false;     // standard error is a terminal
pid_t counter = -1;        // the counting run
int counterPipe = -1;      // its trace
std::string counterText;   // the trace read so far
std::int64_t totalEvents = -1;  // the run's length once the counting run has ended
int scene = 0;             // the scene running now (NoteRecordScene)

const std::string& Path() { return Options().recordPath; }

[[noreturn]] void Fail(int code, const std::string& what) {
  EndProgram(code, MessageStream::kErr, "demo: " + what + "\n");
}

// Frames and samples waiting for the encoder. ffmpeg reads its two inputs in its own order
// (while it opens them, it waits for a few events' music before it reads on in the video), so
// neither pipe may hold the run up: what a pipe does not take yet waits here, the frames up to
// kQueuedFrames of them.
constexpr std::size_t kQueuedFrames = 32;
std::deque<std::vector<std::uint8_t>> pendingFrames;  // written by RecordEvent, taken by Feed
std::size_t frameOffset = 0;  // bytes of the first waiting frame already written
std::vector<std::uint8_t> pendingMusic;  // likewise for the samples

// Writes what the pipe takes now from the front of `bytes`; false when the encoder is gone.
bool WriteSome(int fd, std::vector<std::uint8_t>& bytes, std::size_t& offset) {
  const ssize_t n = write(fd, bytes.data() + offset, bytes.size() - offset);
  if (n < 0) return errno == EAGAIN || errno == EINTR;
  offset += static_cast<std::size_t>(n);
  return true;
}

// Feeds the encoder until at most `keepFrames` frames wait (and, with `allMusic`, no music
// either); music is written whenever the encoder takes it.
bool Feed(std::size_t keepFrames, bool allMusic = false) {
  for (;;) {
    const bool videoDue = pendingFrames.size() > keepFrames;
    const bool musicDue = audioPipe >= 0 && !pendingMusic.empty();
    if (!videoDue && !(allMusic && musicDue)) return true;
    pollfd fds[2] = {{videoPipe, static_cast<short>(!pendingFrames.empty() && videoPipe >= 0 ? POLLOUT : 0), 0},
                     {audioPipe, static_cast<short>(musicDue ? POLLOUT : 0), 0}};
    if (poll(fds, audioPipe >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) return false;
    if (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) {
      if (!WriteSome(videoPipe, pendingFrames.front(), frameOffset)) return false;
      if (frameOffset == pendingFrames.front().size()) {
        pendingFrames.pop_front();
        frameOffset = 0;
      }
    }
    if (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) {
      std::size_t written = 0;
      if (!WriteSome(audioPipe, pendingMusic, written)) return false;
      pendingMusic.erase(pendingMusic.begin(), pendingMusic.begin() + static_cast<std::ptrdiff_t>(written));
    }
  }
}

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t pos = 0;
  while (pos <= dirs.size()) {
    std::size_t end = dirs.find(':', pos);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = (end > pos ? dirs.substr(pos, end - pos) : ".") + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    pos = end + 1;
  }
  return false;
}

std::string Extension() { return Path().substr(Path().rfind('.') + 1); }

// The container, named to ffmpeg, which cannot tell it from the temporary file's name.
const char* Container() {
  const std::string ext = Extension();
  return ext == "mp4" ? "mp4" : ext == "mkv" ? "matroska" : "webm";
}

// Lossless captures take the pixels as they are; the others the YUV 4:2:0 planes the encoders
// work in, made here from the palette (one table per palette) at the capture's size, which
// spares ffmpeg a scale and a colour conversion of every frame.
bool RgbFrames() { return Options().recordQuality == "lossless"; }

std::size_t FrameBytesOfCapture() {
  const std::size_t pixels = static_cast<std::size_t>(kCaptureWidth) * kCaptureHeight;
  return RgbFrames() ? pixels * 4 : pixels * 3 / 2;
}

// The encoder's settings for the container and the quality asked for.
std::vector<std::string> CodecArguments() {
  const std::string& q = Options().recordQuality;
  if (Extension() == "webm") {
    // VP9's fastest settings, on as many threads as its tiles allow; it is still several
    // times slower than H.264.
    std::vector<std::string> v{"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",
                               "-row-mt", "1", "-tile-columns", "2"};
    if (q == "lossless") v.insert(v.end(), {"-lossless", "1", "-pix_fmt", "gbrp"});
    else v.insert(v.end(), {"-b:v", "0", "-crf", q == "high" ? "12" : "36"});
    v.insert(v.end(), {"-c:a", "libvorbis", "-q:a", q == "small" ? "4" : "8"});
    return v;
  }
  std::vector<std::string> v;
  if (q == "lossless") v = {"-c:v", "libx264rgb", "-preset", "ultrafast", "-qp", "0"};
  else if (q == "high") v = {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "12"};
  else v = {"-c:v", "libx264", "-preset", "veryfast", "-crf", "20"};
  v.insert(v.end(), {"-c:a", "flac", "-strict", "experimental"});
  return v;
}

void StartEncoder() {
  if (!OnPath("ffmpeg"))
    Fail(kExitNoEncoder, "--record " + Path() +
                             " needs the ffmpeg program (Debian package ffmpeg), which was not found");
  // The video goes under a temporary name beside the final one, renamed into place once ffmpeg
  // has completed it; a user's file under the final name is replaced only by a whole video.
  if (!OpenOutput(videoFile, Path()))
    EndProgram(kOutputFailureCode, MessageStream::kErr, OutputFailureText(videoFile, "the capture"));
  std::signal(SIGPIPE, SIG_IGN);  // a failed encoder shows as a failed write
  int video[2], audio[2] = {-1, -1};
  if (pipe(video) != 0 || (withMusic && pipe(audio) != 0)) Fail(kExitNoEncoder, "cannot start ffmpeg");
  fcntl(video[1], F_SETPIPE_SZ, 1 << 20);
  if (withMusic) fcntl(audio[1], F_SETPIPE_SZ, 1 << 20);
  const PcmFormat& f = AudioOutputFormat();
  const std::string size = std::to_string(kCaptureWidth) + "x" + std::to_string(kCaptureHeight);
  // The inputs' formats are given: ffmpeg need not read ahead to find them out.
  std::vector<std::string> args{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                "-probesize", "32", "-analyzeduration", "0", "-f", "rawvideo",
                                "-pix_fmt", RgbFrames() ? "bgr0" : "yuv420p", "-s", size, "-r",
                                "70", "-i", "pipe:0"};
  if (withMusic)
    args.insert(args.end(), {"-probesize", "32", "-analyzeduration", "0", "-f",
                             f.bits == 8 ? "u8" : "s16le", "-ar", std::to_string(f.rate), "-ac",
                             std::to_string(f.channels), "-i", "pipe:3"});
  args.insert(args.end(), {"-map", "0:v"});
  if (withMusic) args.insert(args.end(), {"-map", "1:a"});
  if (!RgbFrames())
    args.insert(args.end(), {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                             "bt709", "-color_range", "tv"});
  args.insert(args.end(), {"-fflags", "+bitexact"});
  const auto codec = CodecArguments();
  args.insert(args.end(), codec.begin(), codec.end());
  args.insert(args.end(), {"-f", Container(), videoFile.temp.empty() ? Path() : videoFile.temp});
  std::fflush(nullptr);
  encoder = fork();
  if (encoder == 0) {
    // Ctrl+C at the terminal is for the demo, which then completes the capture itself.
    setpgid(0, 0);
    dup2(video[0], 0);
    if (withMusic) dup2(audio[0], 3);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    for (int fd = 4; fd < 256; ++fd) close(fd);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp("ffmpeg", argv.data());
    _exit(127);
  }
  close(video[0]);
  videoPipe = video[1];
  fcntl(videoPipe, F_SETFL, O_NONBLOCK);
  if (withMusic) {
    close(audio[0]);
    audioPipe = audio[1];
    fcntl(audioPipe, F_SETFL, O_NONBLOCK);
  }
  if (encoder < 0) Fail(kExitNoEncoder, "cannot start ffmpeg");
}

// The palette as limited-range BT.709 luma and chroma, rebuilt when the palette changes.
struct YuvTables {
  std::uint8_t y[256], u[256], v[256];
  Palette source{};
  bool valid = false;
};
YuvTables yuv;  // rebuilt by UpdateYuv

void UpdateYuv(const std::uint8_t* palette) {
  if (yuv.valid && std::equal(yuv.source.begin(), yuv.source.end(), palette)) return;
  std::copy(palette, palette + 768, yuv.source.begin());
  for (int i = 0; i < 256; ++i) {
    const int r = Widen6(palette[i * 3]), g = Widen6(palette[i * 3 + 1]), b = Widen6(palette[i * 3 + 2]);
    yuv.y[i] = static_cast<std::uint8_t>(((47 * r + 157 * g + 16 * b + 128) >> 8) + 16);
    yuv.u[i] = static_cast<std::uint8_t>(((-26 * r - 87 * g + 112 * b + 128) >> 8) + 128);
    yuv.v[i] = static_cast<std::uint8_t>(((112 * r - 102 * g - 10 * b + 128) >> 8) + 128);
  }
  yuv.valid = true;
}

std::vector<std::uint8_t> VideoFrame(const std::uint8_t* screen, const std::uint8_t* palette) {
  std::vector<std::uint8_t> frame(FrameBytesOfCapture());
  if (RgbFrames()) {
    UpdateRgbTable(colours, palette);
    ScaleFrame(screen, colours, reinterpret_cast<std::uint32_t*>(frame.data()), kCaptureWidth,
               kCaptureHeight, kCaptureWidth * 4);
    return frame;
  }
  UpdateYuv(palette);
  const int cw = kCaptureWidth / 2, ch = kCaptureHeight / 2;
  std::uint8_t* y = frame.data();
  std::uint8_t* u = y + kCaptureWidth * kCaptureHeight;
  std::uint8_t* v = u + cw * ch;
  ScalePlane(screen, yuv.y, y, kCaptureWidth, kCaptureHeight, kCaptureWidth);
  ScalePlane(screen, yuv.u, u, cw, ch, cw);
  ScalePlane(screen, yuv.v, v, cw, ch, cw);
  return frame;
}

// The music of a picture capture cannot be written: it ends the run (or, on the way out, turns a
// success into a failure); the file states what it holds and keeps its temporary name.
void MusicFailed() {
  FinishWav(wav);
  OutputFailed(WavFailureText(wav));
}

// The directory was made at start-up.
void StartPictures() {
  if (withMusic && !OpenWav(wav, Path() + "music.wav", AudioOutputFormat())) MusicFailed();
}

// ffmpeg did not complete the video: what it wrote is no video, and the final name is left as it
// was.
void EncoderFailed() {
  AbandonOutput(videoFile, false);
  ReportCloseFailure(kExitNoEncoder, MessageStream::kErr,
                     "demo: ffmpeg could not write the capture \"" + Path() + "\"\n");
}

// A second run of the same input, with no outputs, tells the progress bar the run's length.
void StartCounter() {
  int out[2];
  if (pipe(out) != 0) return;
  const PlatformOptions& o = Options();
  std::vector<std::string> args{"/proc/self/exe", "--headless", "--data", o.dataDir, "--trace",
                                "/dev/stdout"};
  if (o.unpacedFree) args.push_back("--unpaced=free");
  std::string script;
  for (const ScriptedKey& key : o.input) {
    // F12 is the same key event there, without the screenshot.
    const char* name = key.code == kEscPress ? "esc-down" : key.code == kEscRelease ? "esc-up" : "other";
    if (!script.empty()) script += ',';
    script += std::to_string(key.afterEvent);
    script += ':';
    script += name;
  }
  if (!script.empty()) args.insert(args.end(), {"--input", script});
  std::fflush(nullptr);
  counter = fork();
  if (counter == 0) {
    setpgid(0, 0);
    dup2(out[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  close(out[1]);
  counterPipe = out[0];
  fcntl(counterPipe, F_SETFL, O_NONBLOCK);
}

void ReadCounter() {
  if (counterPipe < 0) return;
  char buffer[4096];
  ssize_t n;
  while ((n = read(counterPipe, buffer, sizeof buffer)) > 0) counterText.append(buffer, static_cast<std::size_t>(n));
  if (counterText.find("\nexit ") == std::string::npos) return;
  std::int64_t events = 0;
  std::size_t pos = 0;
  while (pos < counterText.size()) {
    if (counterText[pos] >= '0' && counterText[pos] <= '9') ++events;
    pos = counterText.find('\n', pos);
    if (pos == std::string::npos) break;
    ++pos;
  }
  totalEvents = events;
  close(counterPipe);
  counterPipe = -1;
}

std::string Minutes(double seconds) {
  char text[48];
  const long s = static_cast<long>(seconds + 0.5);
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

void ShowProgress(std::int64_t k, bool last) {
  if (!progress || (!last && k % 7 != 0)) return;
  ReadCounter();
  const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
  const std::int64_t from = std::max(Options().recordFrom, StartEvent());
  std::int64_t to = totalEvents - 1;
  if (Options().recordTo >= 0 && (to < 0 || Options().recordTo < to)) to = Options().recordTo;
  std::string line = "\rrecording: scene " + std::to_string(scene);
  if (last) to = k;  // the run has ended: whatever was left of the range never came
  if (to >= from && k <= to) {
    const double done = static_cast<double>(k - from + 1) / static_cast<double>(to - from + 1);
    const int bar = static_cast<int>(done * 30);
    line += " [" + std::string(bar, '#') + std::string(30 - bar, '.') + "] " +
            std::to_string(static_cast<int>(done * 100)) + "%  " + Minutes(elapsed) + " elapsed, " +
            Minutes(elapsed / done - elapsed) + " left ";
  } else {
    line += "  " + std::to_string(recorded) + " frames, " + Minutes(elapsed) + " elapsed ";
  }
  std::fputs(line.c_str(), stderr);
  if (last) std::fputs("\n", stderr);
  std::fflush(stderr);
}

void FinishOnExit() {
  if (counter > 0) {
    kill(counter, SIGTERM);
    waitpid(counter, nullptr, 0);
    counter = -1;
  }
  if (!started) {
    ReportCloseFailure(kOutputFailureCode, MessageStream::kErr,
                       "demo: nothing was recorded: no display event in the capture range\n");
    return;
  }
  if (progress) ShowProgress(lastRecorded, true);
  if (kind == RecordKind::kPictures) {
    if (withMusic && !FinishWav(wav)) MusicFailed();
    return;
  }
  // Every frame first, then the end of the video lets the encoder take the rest of the music.
  bool fed = Feed(0);
  close(videoPipe);
  videoPipe = -1;
  fed = fed && Feed(0, true);
  if (audioPipe >= 0) close(audioPipe);
  int status = 0;
  const bool ended = encoder > 0 && waitpid(encoder, &status, 0) == encoder;
  if (!fed || !ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    EncoderFailed();
    return;
  }
  if (!CommitOutput(videoFile))
    ReportCloseFailure(kOutputFailureCode, MessageStream::kErr,
                       OutputFailureText(videoFile, "the capture"));
}

void Start() {
  started = true;
  kind = RecordKindOf(Path());
  withMusic = CapturingMusic();
  began = Clock::now();
  if (kind == RecordKind::kVideo) StartEncoder();
  else StartPictures();
  progress = isatty(2) != 0;
  if (progress) StartCounter();
}
}  // namespace

void NoteRecordScene(int number) { scene = number; }

void RecordEvent(std::int64_t k, const std::uint8_t* screen, const std::uint8_t* palette) {
  if (Options().recordPath.empty()) return;
  if (!hookAdded) {
    AddShutdownHook(FinishOnExit);
    hookAdded = true;
  }
  // The music goes on through every event, captured or not, so it stays in the run's timeline.
  const std::vector<std::uint8_t> music = CaptureEventMusic(k);
  const PlatformOptions& o = Options();
  if (!FromStart(k) || k < o.recordFrom || (o.recordTo >= 0 && k > o.recordTo)) return;
  if (!started) Start();
  ++recorded;
  lastRecorded = k;
  if (kind == RecordKind::kPictures) {
    char name[32];
    std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(k));
    WritePngOrEnd(Path() + name, screen, palette, "frame");
    if (withMusic && !AppendWav(wav, music.data(), static_cast<std::uint32_t>(music.size() / FrameBytes(wav.format))))
      MusicFailed();
  } else {
    pendingFrames.push_back(VideoFrame(screen, palette));
    if (audioPipe >= 0) pendingMusic.insert(pendingMusic.end(), music.begin(), music.end());
    if (!Feed(kQueuedFrames)) Fail(kExitNoEncoder, "ffmpeg stopped taking the capture \"" + Path() + "\"");
  }
  ShowProgress(k, false);
}
