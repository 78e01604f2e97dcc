#include "outputs/capture_encoder.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <deque>

#include "control/lifecycle.hpp"
#include "control/options.hpp"
#include "outputs/capture_frames.hpp"
#include "outputs/child_process.hpp"
#include "outputs/output_file.hpp"

namespace {
// The encoder's state, written on the main thread by StartEncoder, EncodeEvent and
// FinishEncoder.
pid_t encoder = -1;       // the ffmpeg process
int videoPipe = -1;       // its pictures
int audioPipe = -1;       // its samples, -1 without music
OutputFile videoFile;     // the video file, which ffmpeg writes under its temporary name

// Pictures and samples waiting for the encoder. ffmpeg reads its two inputs in its own order
// (while it opens them, it waits for a few events' music before it reads on in the video), so
// neither pipe may hold the run up: what a pipe does not take yet waits here, the pictures up to
// kQueuedFrames of them.
constexpr std::size_t kQueuedFrames = 32;
std::deque<std::vector<std::uint8_t>> pendingFrames;  // written by EncodeEvent, taken by Feed
std::size_t frameOffset = 0;  // bytes of the first waiting picture already written
std::vector<std::uint8_t> pendingMusic;  // likewise for the samples

const std::string& Path() { return Options().recordPath; }

[[noreturn]] void Fail(const std::string& what) {
  EndProgram(ExitCode::kNoEncoder, MessageStream::kErr, "demo: " + what + "\n");
}

// Writes what the pipe takes now from the front of `bytes`; false when the encoder is gone.
bool WriteSome(int fd, std::vector<std::uint8_t>& bytes, std::size_t& offset) {
  const ssize_t n = write(fd, bytes.data() + offset, bytes.size() - offset);
  if (n < 0) return errno == EAGAIN || errno == EINTR;
  offset += static_cast<std::size_t>(n);
  return true;
}

// Feeds the encoder until at most `keepFrames` pictures wait (and, with `allMusic`, no music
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

std::string Extension() { return Path().substr(Path().rfind('.') + 1); }

// The container, named to ffmpeg, which cannot tell it from the temporary file's name.
const char* Container() {
  const std::string ext = Extension();
  return ext == "mp4" ? "mp4" : ext == "mkv" ? "matroska" : "webm";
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

// ffmpeg's whole command line: the inputs' formats are given, so it need not read ahead to find
// them out.
std::vector<std::string> EncoderArguments(bool withMusic, const PcmFormat& f) {
  const std::string size = std::to_string(kCaptureWidth) + "x" + std::to_string(kCaptureHeight);
  std::vector<std::string> args{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                "-probesize", "32", "-analyzeduration", "0", "-f", "rawvideo",
                                "-pix_fmt", EncoderTakesRgb() ? "bgr0" : "yuv420p", "-s", size,
                                "-r", "70", "-i", "pipe:0"};
  if (withMusic)
    args.insert(args.end(), {"-probesize", "32", "-analyzeduration", "0", "-f",
                             f.bits == 8 ? "u8" : "s16le", "-ar", std::to_string(f.rate), "-ac",
                             std::to_string(f.channels), "-i", "pipe:3"});
  args.insert(args.end(), {"-map", "0:v"});
  if (withMusic) args.insert(args.end(), {"-map", "1:a"});
  if (!EncoderTakesRgb())
    args.insert(args.end(), {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                             "bt709", "-color_range", "tv"});
  args.insert(args.end(), {"-fflags", "+bitexact"});
  const auto codec = CodecArguments();
  args.insert(args.end(), codec.begin(), codec.end());
  args.insert(args.end(), {"-f", Container(), videoFile.temp.empty() ? Path() : videoFile.temp});
  return args;
}

// ffmpeg did not complete the video: what it wrote is no video, and the final name is left as it
// was.
void EncoderFailed() {
  AbandonOutput(videoFile, false);
  ReportCloseFailure(ExitCode::kNoEncoder, MessageStream::kErr,
                     "demo: ffmpeg could not write the capture \"" + Path() + "\"\n");
}
}  // namespace

bool EncoderTakesRgb() { return Options().recordQuality == "lossless"; }

void StartEncoder(bool withMusic, const PcmFormat& music) {
  if (!ProgramOnPath("ffmpeg"))
    Fail("--record " + Path() + " needs the ffmpeg program (Debian package ffmpeg), which was not found");
  // The video goes under a temporary name beside the final one, renamed into place once ffmpeg
  // has completed it; a user's file under the final name is replaced only by a whole video.
  if (!OpenOutput(videoFile, Path()))
    EndProgram(ExitCode::kOutputFailure, MessageStream::kErr, OutputFailureText(videoFile, "the capture"));
  std::signal(SIGPIPE, SIG_IGN);  // a failed encoder shows as a failed write
  int video[2], audio[2] = {-1, -1};
  if (pipe(video) != 0 || (withMusic && pipe(audio) != 0)) Fail("cannot start ffmpeg");
  fcntl(video[1], F_SETPIPE_SZ, 1 << 20);
  if (withMusic) fcntl(audio[1], F_SETPIPE_SZ, 1 << 20);
  std::vector<ChildFd> fds{{0, video[0]}};
  if (withMusic) fds.push_back({3, audio[0]});
  fds.push_back({1, -1});
  encoder = StartChild(EncoderArguments(withMusic, music), fds);
  close(video[0]);
  videoPipe = video[1];
  fcntl(videoPipe, F_SETFL, O_NONBLOCK);
  if (withMusic) {
    close(audio[0]);
    audioPipe = audio[1];
    fcntl(audioPipe, F_SETFL, O_NONBLOCK);
  }
  if (encoder < 0) Fail("cannot start ffmpeg");
}

void EncodeEvent(std::vector<std::uint8_t> frame, const std::vector<std::uint8_t>& music) {
  pendingFrames.push_back(std::move(frame));
  if (audioPipe >= 0) pendingMusic.insert(pendingMusic.end(), music.begin(), music.end());
  if (!Feed(kQueuedFrames)) Fail("ffmpeg stopped taking the capture \"" + Path() + "\"");
}

void FinishEncoder() {
  // Every picture first, then the end of the video lets the encoder take the rest of the music.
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
    ReportCloseFailure(ExitCode::kOutputFailure, MessageStream::kErr,
                       OutputFailureText(videoFile, "the capture"));
}
