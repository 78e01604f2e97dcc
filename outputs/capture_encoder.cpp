// SPDX-License-Identifier: MIT
#include "outputs/capture_encoder.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <csignal>

#include "base/lifecycle.hpp"
#include "base/message_text.hpp"
#include "outputs/capture_request.hpp"
#include "outputs/capture_frames.hpp"
#include "outputs/capture_settings.hpp"
#include "outputs/child_process.hpp"
#include "outputs/output_file.hpp"
#include "outputs/output_names.hpp"
#include "base/program_name.hpp"

namespace {
// The encoder's state, written on the main thread by StartEncoder, EncodeEvent and
// FinishEncoder.
using Clock = std::chrono::steady_clock;
pid_t encoder = -1;    // the ffmpeg process
int encoderLog = -1;   // what ffmpeg says on its standard error, for our own error line
int videoPipe = -1;    // its pictures
int audioPipe = -1;    // its samples, -1 without music
OutputFile videoFile;  // the video file, which ffmpeg writes under its temporary name

// Pictures and samples waiting for the encoder. ffmpeg reads its two inputs in its own order
// (while it opens them, it waits for a few events' music before it reads on in the video), so
// neither pipe may hold the run up: what a pipe does not take yet waits here, the pictures up to
// kQueuedFrames of them. The pictures wait in a ring of buffers made once, when the encoder
// starts, and the music in one buffer whose memory is kept: nothing is allocated per event.
constexpr std::size_t kQueuedFrames = 32;
std::vector<std::vector<std::uint8_t>> frameRing;  // kQueuedFrames + 1 pictures
std::size_t firstWaiting = 0;                      // the ring's slot of the first waiting picture
std::size_t framesWaiting = 0;                     // pictures in the ring not yet written whole
std::size_t frameOffset = 0;             // bytes of the first waiting picture already written
std::vector<std::uint8_t> pendingMusic;  // the samples waiting
std::size_t musicOffset = 0;             // bytes of them already written

const std::string& Path() { return RequestedCapture().path; }

[[noreturn]] void Fail(const std::string& what) {
  EndProgram(ExitCode::kNoEncoder, MessageStream::kErr, MessageLead() + what + "\n");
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
    // An encoder that takes nothing holds the run only until the program is asked to end (or the
    // capture is cut short): what waits is then left for the shut-down, which does not wait for it.
    if (CaptureCut()) return true;
    pollfd fds[2] = {
        {videoPipe, static_cast<short>(framesWaiting > 0 && videoPipe >= 0 ? POLLOUT : 0), 0},
        {audioPipe, static_cast<short>(musicDue ? POLLOUT : 0), 0}};
    constexpr int kPollMs = 100;
    if (poll(fds, audioPipe >= 0 ? 2 : 1, kPollMs) < 0 && errno != EINTR) return false;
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
  ReportCloseFailure(EncoderFailureCode(encoderLog), MessageStream::kErr,
                     EncoderFailureText(encoderLog, "ffmpeg could not write the capture " +
                                                        MessageQuoted(Path())));
}

// Waits for the encoder until `deadline`; true when it ended by itself, with `status`.
bool AwaitEncoder(Clock::time_point deadline, int& status) {
  if (encoder <= 0 || !AwaitChild(encoder, deadline, status)) return false;
  encoder = -1;
  return true;
}

void KillEncoder() {
  KillChild(encoder);
  encoder = -1;
}

// An interrupt (or the run's end before the range's) ends the capture at once: the encoder has
// the end of its inputs and half a second from the cut to complete what it has, which leaves the
// rest of the second for the rest of the way out. A video of every event (`complete`) goes into
// place as always; one cut short is kept under a name of its own (KeepInterruptedCapture).
void FinishInterrupted(bool complete, std::int64_t lastEvent) {
  constexpr auto kGrace = std::chrono::milliseconds(500);
  int status = 0;
  const bool ended = AwaitEncoder(
      std::max(CaptureCutTime() + kGrace, Clock::now() + std::chrono::milliseconds(100)), status);
  if (!ended) KillEncoder();
  const bool done = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // The pictures still waiting (one written in part included) never reached the video.
  KeepInterruptedCapture(videoFile, done, complete,
                         lastEvent - static_cast<std::int64_t>(framesWaiting));
}
}  // namespace

std::string EncoderMessage(int log) {
  const std::string text = MessageLogText(log);
  std::string first;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty()) continue;
    if (first.empty()) first = line;
    for (const int err : {ENOSPC, EFBIG, EDQUOT})
      if (line.find(std::strerror(err)) != std::string::npos) return line.substr(0, 200);
  }
  return first.substr(0, 200);
}

namespace {
// The disk under the video failed ffmpeg's writes (a full disk, say): as for every output, that
// is a failed write; the errno, or 0.
int EncoderSpaceFault(const std::string& message) {
  for (const int err : {ENOSPC, EFBIG, EDQUOT})
    if (message.find(std::strerror(err)) != std::string::npos) return err;
  return 0;
}
}  // namespace

ExitCode EncoderFailureCode(int log) {
  return EncoderSpaceFault(EncoderMessage(log)) ? ExitCode::kOutputFailure : ExitCode::kNoEncoder;
}

std::string EncoderFailureText(int log, const std::string& fallback) {
  const std::string message = EncoderMessage(log);
  if (const int err = EncoderSpaceFault(message))
    return MessageLead() + "cannot write the capture " + MessageQuoted(RequestedCapture().path) +
           ": " + std::strerror(err) + " (ffmpeg: " + MessageEscaped(message) + ")\n";
  return MessageLead() + fallback + (message.empty() ? "" : ": " + MessageEscaped(message)) + "\n";
}

void KeepInterruptedCapture(OutputFile& video, bool done, bool complete, std::int64_t lastEvent) {
  if (done && (complete || video.temp.empty())) {
    if (!CommitOutput(video))
      ReportCloseFailure(ExitCode::kOutputFailure, MessageStream::kErr,
                         OutputFailureText(video, "the capture"));
    return;
  }
  AbandonOutput(video, true);
  std::string kept;
  for (int attempt = 0; done && !video.temp.empty() && attempt < 100 && kept.empty(); ++attempt) {
    const std::string name = InterruptedName(RequestedCapture().path, attempt);
    // A hard link never replaces what is there; the temporary name then goes.
    if (link(video.temp.c_str(), name.c_str()) == 0)
      kept = name;
    else if (errno != EEXIST)
      break;
  }
  if (!video.temp.empty()) unlink(video.temp.c_str());
  video.temp.clear();
  const std::string how = QuitRequested() ? "was interrupted" : "was cut short by the run's end";
  const std::string line =
      kept.empty()
          ? MessageLead() + "the capture " + MessageQuoted(RequestedCapture().path) + " " + how +
                " before ffmpeg could complete it; nothing was kept\n"
          : MessageLead() + "the capture " + how + " after event " + std::to_string(lastEvent) +
                "; the video so far is in " + MessageQuoted(kept) + "\n";
  // The run ends as it was ending: after an interrupt with code 0, and the line only tells what
  // became of the video; after a failure with the failure's line, and this one after it.
  if (EndingCode() == 0)
    ReportCloseFailure(ExitCode::kSuccess, MessageStream::kErr, line);
  else
    AddEndingNote(line);
}

void StartEncoder(bool withMusic, const PcmFormat& music) {
  if (!ProgramOnPath("ffmpeg"))
    Fail("--record " + MessageEscaped(Path()) +
         " needs the ffmpeg program (Debian package ffmpeg), which was not found");
  // The video goes under a temporary name beside the final one, renamed into place once ffmpeg
  // has completed it; a user's file under the final name is replaced only by a whole video.
  if (!OpenOutput(videoFile, Path())) OutputCannotStart(videoFile, "the capture");
  std::signal(SIGPIPE, SIG_IGN);  // a failed encoder shows as a failed write
  int video[2], audio[2] = {-1, -1};
  if (pipe(video) != 0 || (withMusic && pipe(audio) != 0)) Fail("cannot start ffmpeg");
  fcntl(video[1], F_SETPIPE_SZ, 1 << 20);
  if (withMusic) fcntl(audio[1], F_SETPIPE_SZ, 1 << 20);
  std::vector<ChildFd> fds{{0, video[0]}};
  if (withMusic) fds.push_back({3, audio[0]});
  fds.push_back({1, -1});
  frameRing.assign(kQueuedFrames + 1, std::vector<std::uint8_t>(kCaptureFrameBytes));
  // What ffmpeg says goes into memory, and the reason of a failure into our one line.
  encoderLog = MessageLog("ffmpeg-messages");
  if (encoderLog >= 0) fds.push_back({2, encoderLog});
  // A plain file name, whatever it holds: ffmpeg would read "x:..." as an address and "-x" as an
  // option.
  encoder = StartChild(
      CaptureEncoderArguments(RequestedCapture().quality, Extension(), withMusic ? &music : nullptr,
                              EncoderFileName(videoFile.temp.empty() ? Path() : videoFile.temp)),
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
  PackCaptureFrame(screen, palette,
                   frameRing[(firstWaiting + framesWaiting) % frameRing.size()].data());
  ++framesWaiting;
  if (audioPipe >= 0) pendingMusic.insert(pendingMusic.end(), music.begin(), music.end());
  if (!Feed(kQueuedFrames)) {
    // It has gone: what it said on the way is the reason.
    int status = 0;
    AwaitEncoder(Clock::now() + std::chrono::seconds(2), status);
    EndProgram(EncoderFailureCode(encoderLog), MessageStream::kErr,
               EncoderFailureText(encoderLog,
                                  "ffmpeg stopped taking the capture " + MessageQuoted(Path())));
  }
}

void FinishEncoder(std::int64_t lastEvent, bool whole) {
  // Every picture first, then the end of the video lets the encoder take the rest of the music.
  bool fed = Feed(0);
  close(videoPipe);
  videoPipe = -1;
  fed = fed && Feed(0, true);
  if (audioPipe >= 0) close(audioPipe);
  audioPipe = -1;
  const bool allFed = fed && framesWaiting == 0 && musicOffset >= pendingMusic.size();
  int status = 0;
  bool ended = false;
  while (!ended && !CaptureCut() && encoder > 0) {
    if (waitpid(encoder, &status, 0) == encoder) {
      ended = true;
      encoder = -1;
    } else if (errno != EINTR) {
      break;
    }
  }
  if (!ended && CaptureCut()) {
    FinishInterrupted(whole && allFed, lastEvent);
    return;
  }
  if (!fed || !ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    KillEncoder();
    EncoderFailed();
    return;
  }
  if (!CommitOutput(videoFile))
    ReportCloseFailure(ExitCode::kOutputFailure, MessageStream::kErr,
                       OutputFailureText(videoFile, "the capture"));
}
