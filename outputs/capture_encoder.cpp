#include "outputs/capture_encoder.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "control/lifecycle.hpp"
#include "control/options.hpp"
#include "outputs/capture_frames.hpp"
#include "outputs/capture_settings.hpp"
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
// kQueuedFrames of them. The pictures wait in a ring of buffers made once, when the encoder
// starts, and the music in one buffer whose memory is kept: nothing is allocated per event.
constexpr std::size_t kQueuedFrames = 32;
std::vector<std::vector<std::uint8_t>> frameRing;  // kQueuedFrames + 1 pictures
std::size_t firstWaiting = 0;   // the ring's slot of the first waiting picture
std::size_t framesWaiting = 0;  // pictures in the ring not yet written whole
std::size_t frameOffset = 0;    // bytes of the first waiting picture already written
std::vector<std::uint8_t> pendingMusic;  // the samples waiting
std::size_t musicOffset = 0;             // bytes of them already written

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
    const bool videoDue = framesWaiting > keepFrames;
    const bool musicDue = audioPipe >= 0 && musicOffset < pendingMusic.size();
    if (!videoDue && !(allMusic && musicDue)) return true;
    pollfd fds[2] = {{videoPipe, static_cast<short>(framesWaiting > 0 && videoPipe >= 0 ? POLLOUT : 0), 0},
                     {audioPipe, static_cast<short>(musicDue ? POLLOUT : 0), 0}};
    if (poll(fds, audioPipe >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) return false;
    if (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) {
      if (!WriteSome(videoPipe, frameRing[firstWaiting], frameOffset)) return false;
      if (frameOffset == kCaptureFrameBytes) {
        firstWaiting = (firstWaiting + 1) % frameRing.size();
        --framesWaiting;
        frameOffset = 0;
      }
    }
    if (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) {
      if (!WriteSome(audioPipe, pendingMusic, musicOffset)) return false;
      if (musicOffset == pendingMusic.size()) {
        pendingMusic.clear();
        musicOffset = 0;
      }
    }
  }
}

std::string Extension() { return Path().substr(Path().rfind('.') + 1); }

// ffmpeg did not complete the video: what it wrote is no video, and the final name is left as it
// was.
void EncoderFailed() {
  AbandonOutput(videoFile, false);
  ReportCloseFailure(ExitCode::kNoEncoder, MessageStream::kErr,
                     "demo: ffmpeg could not write the capture \"" + Path() + "\"\n");
}
}  // namespace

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
  frameRing.assign(kQueuedFrames + 1, std::vector<std::uint8_t>(kCaptureFrameBytes));
  encoder = StartChild(CaptureEncoderArguments(Options().recordQuality, Extension(),
                                               withMusic ? &music : nullptr,
                                               videoFile.temp.empty() ? Path() : videoFile.temp),
                       fds);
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

void EncodeEvent(const std::uint8_t* screen, const std::uint8_t* palette,
                 const std::vector<std::uint8_t>& music) {
  PackCaptureFrame(screen, palette, frameRing[(firstWaiting + framesWaiting) % frameRing.size()].data());
  ++framesWaiting;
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
