// SPDX-License-Identifier: MIT
#include "outputs/capture_segments.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/lifecycle.hpp"
#include "base/message_text.hpp"
#include "outputs/capture_request.hpp"
#include "machine/pacing.hpp"
#include "outputs/capture_encoder.hpp"
#include "outputs/capture_frames.hpp"
#include "outputs/capture_progress.hpp"
#include "outputs/capture_settings.hpp"
#include "outputs/child_process.hpp"
#include "outputs/output_file.hpp"
#include "outputs/output_names.hpp"
#include "outputs/same_run.hpp"
#include "base/program_name.hpp"

namespace {
using Clock = std::chrono::steady_clock;

enum class PartState {
  kWaiting,   // not started yet
  kRunning,   // its capture runs
  kComplete,  // its part holds every event of the segment
  kCut,       // an interrupt cut it short; its part holds the events up to `cutAfter`
  kGone,      // ended without a part
};

struct Segment {
  std::int64_t first = 0;  // its first display event
  std::int64_t last = 0;   // its last one, or the run's end if that comes first
  std::string part;        // the video its capture makes
  PartState state = PartState::kWaiting;
  pid_t pid = -1;              // its capture while it runs
  int log = -1;                // what its capture says on its standard error
  std::int64_t cutAfter = -1;  // kCut: the last event its part holds
};

// The capture's state, all on the main thread: made by StartSegments, grown by SegmentEvent and
// completed by FinishSegments.
std::vector<Segment> segments;  // in the run's order
std::int64_t firstEvent = 0;    // the range's first event
OutputFile videoFile;           // the joined video, which ffmpeg writes under its temporary name
std::string partStem;           // the parts' names begin so: beside the video, this process's
int running = 0;                // segment captures running now
int maxRunning = 1;             // as many as there are cores
bool failed = false;            // a segment or the music could not be encoded:
ExitCode failureCode = ExitCode::kNoEncoder;  // how the run ends then
std::string failureText;                      // and its line

pid_t musicEncoder = -1;  // ffmpeg, encoding the music once for the join (-1 without music)
int musicLog = -1;        // what it says
int musicPipe = -1;       // its samples, until they are all written
int musicStatus = 0;      // how it ended
bool musicEnded = false;  // it has ended
std::string musicPart;    // the file it writes
std::vector<std::uint8_t>
    pendingMusic;             // samples it has not taken yet (the run outpaces it only briefly)
std::size_t musicOffset = 0;  // bytes of them already written

const std::string& Path() { return RequestedCapture().path; }
std::string Extension() { return Path().substr(Path().rfind('.') + 1); }

[[noreturn]] void Fail(const std::string& what) {
  EndProgram(ExitCode::kNoEncoder, MessageStream::kErr, MessageLead() + what + "\n");
}

void NoteFailure(ExitCode code, const std::string& text) {
  if (failed) return;
  failed = true;
  failureCode = code;
  failureText = text;
}

// The cores this process may run on: the segments encoded at once (only the speed depends on it).
int Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

// The parts go beside the video (a stream's into the temporary directory), under names that hold
// nothing of the user's: they are handed to ffmpeg in a list.
std::string PartStem() {
  std::string dir;
  if (NamesAStream(Path())) {
    dir = std::filesystem::temp_directory_path().string() + "/";
  } else if (const std::size_t slash = Path().rfind('/'); slash != std::string::npos) {
    dir = Path().substr(0, slash + 1);
  }
  return dir + ".capture-" + std::to_string(getpid()) + "-";
}

// The name a segment's capture keeps its part under when an interrupt cut it short.
std::string CutName(const Segment& s) { return InterruptedName(s.part, 0); }

// The temporary names a segment's capture `pid` may have left its part under, had it no time to
// remove them.
void RemoveTemporaryNames(const Segment& s, pid_t pid) {
  for (int attempt = 0; attempt < 4; ++attempt) unlink(TemporaryName(s.part, pid, attempt).c_str());
}

// Removes whatever a segment's capture may have left: its part, its cut part, and its own
// temporary names (a capture killed before it could remove them).
void RemoveParts(const Segment& s, pid_t pid) {
  unlink(s.part.c_str());
  unlink(CutName(s).c_str());
  if (pid > 0) RemoveTemporaryNames(s, pid);
}

// The events a segment's capture has handed to its encoder so far, for the bar: what it has
// written, one picture after the other (and a line or two of messages). 0 when that is not known.
std::int64_t EventsHandedOver(const Segment& s) {
  if (s.state != PartState::kRunning) return 0;
  std::FILE* io = std::fopen(("/proc/" + std::to_string(s.pid) + "/io").c_str(), "r");
  if (!io) return 0;
  char line[128];
  unsigned long long written = 0;
  while (std::fgets(line, sizeof line, io))
    if (std::sscanf(line, "wchar: %llu", &written) == 1) break;
  std::fclose(io);
  return static_cast<std::int64_t>(written / kCaptureFrameBytes);
}

void StartPart(Segment& s) {
  std::vector<std::string> args = SameRunArguments();
  const CaptureRequest& r = RequestedCapture();
  if (r.startScene > 0) args.insert(args.end(), {"--start-scene", std::to_string(r.startScene)});
  if (r.startEvent >= 0) args.insert(args.end(), {"--start-event", std::to_string(r.startEvent)});
  args.insert(args.end(), {"--record", s.part, "--record-events",
                           std::to_string(s.first) + "-" + std::to_string(s.last),
                           "--record-quality", r.quality});
  s.log = MessageLog("segment-messages");
  // Silent: the music is this process's.
  s.pid = StartChild(args, {{0, -1}, {1, -1}, {2, s.log}}, {"BLASTER=", "GUS"});
  if (s.pid < 0) {
    s.state = PartState::kGone;
    NoteFailure(ExitCode::kNoEncoder,
                MessageLead() + "cannot start the capture of " + MessageQuoted(Path()) + "\n");
    return;
  }
  s.state = PartState::kRunning;
  ++running;
}

// The line a segment's capture ended with, about the capture as a whole: its own line names its
// part where the user's video is meant.
std::string SegmentFailureText(const Segment& s) {
  const std::string text = MessageLogText(s.log);
  const std::string part = MessageQuoted(s.part);
  std::string line;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string l = text.substr(pos, end - pos);
    pos = end + 1;
    if (l.rfind(MessageLead(), 0) == 0 && (line.empty() || l.find(part) != std::string::npos))
      line = l;
  }
  if (line.empty())
    return MessageLead() + "ffmpeg could not write the capture " + MessageQuoted(Path()) + "\n";
  for (std::size_t at; (at = line.find(part)) != std::string::npos;)
    line.replace(at, part.size(), MessageQuoted(Path()));
  return line + "\n";
}

// A segment's capture has ended with `status`.
void SegmentEnded(Segment& s, int status) {
  const pid_t pid = s.pid;
  s.pid = -1;
  --running;
  const bool success = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (success && access(s.part.c_str(), F_OK) == 0) {
    s.state = PartState::kComplete;
  } else {
    // Cut short by an interrupt: its line says up to which event.
    const std::string text = MessageLogText(s.log);
    const std::size_t at = text.find("interrupted after event ");
    long long after = -1;
    if (success && at != std::string::npos && access(CutName(s).c_str(), F_OK) == 0 &&
        std::sscanf(text.c_str() + at, "interrupted after event %lld", &after) == 1 &&
        after >= s.first) {
      s.state = PartState::kCut;
      s.cutAfter = after;
    } else {
      s.state = PartState::kGone;
      if (!CaptureCut())
        NoteFailure(WIFEXITED(status) && WEXITSTATUS(status) != 0
                        ? static_cast<ExitCode>(WEXITSTATUS(status))
                        : ExitCode::kNoEncoder,
                    SegmentFailureText(s));
    }
  }
  RemoveTemporaryNames(s, pid);
}

void KillSegment(Segment& s) {
  if (s.state != PartState::kRunning) return;
  const pid_t pid = s.pid;
  KillChild(pid);
  s.pid = -1;
  --running;
  s.state = PartState::kGone;
  RemoveParts(s, pid);
}

void MusicEndedWith(int status) {
  musicEncoder = -1;
  musicEnded = true;
  musicStatus = status;
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) && !CaptureCut())
    NoteFailure(EncoderFailureCode(musicLog),
                EncoderFailureText(musicLog, "ffmpeg could not write the music of the capture " +
                                                 MessageQuoted(Path())));
}

// Hands the encoder what it takes now; false when it has stopped taking anything.
bool FeedMusic() {
  while (musicPipe >= 0 && musicOffset < pendingMusic.size()) {
    const ssize_t n =
        write(musicPipe, pendingMusic.data() + musicOffset, pendingMusic.size() - musicOffset);
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    musicOffset += static_cast<std::size_t>(n);
  }
  if (musicOffset == pendingMusic.size()) {
    pendingMusic.clear();
    musicOffset = 0;
  }
  return true;
}

void CloseMusic() {
  if (musicPipe >= 0) close(musicPipe);
  musicPipe = -1;
}

// Takes note of whatever has ended, and starts the segments that wait, in order, while a core is
// free.
void Service() {
  int status = 0;
  for (Segment& s : segments) {
    if (s.state == PartState::kRunning && waitpid(s.pid, &status, WNOHANG) == s.pid)
      SegmentEnded(s, status);
  }
  if (musicEncoder > 0 && waitpid(musicEncoder, &status, WNOHANG) == musicEncoder)
    MusicEndedWith(status);
  if (!FeedMusic() && !CaptureCut())
    NoteFailure(EncoderFailureCode(musicLog),
                EncoderFailureText(musicLog, "ffmpeg stopped taking the music of the capture " +
                                                 MessageQuoted(Path())));
  for (Segment& s : segments) {
    if (failed || CaptureCut() || running >= maxRunning) break;
    if (s.state == PartState::kWaiting) StartPart(s);
  }
}

void StartMusic(const PcmFormat& music) {
  musicPart = partStem + "music.partial." + Extension();
  int in[2];
  if (pipe(in) != 0) Fail("cannot start ffmpeg");
  fcntl(in[1], F_SETPIPE_SZ, 1 << 20);
  musicLog = MessageLog("ffmpeg-messages");
  std::vector<std::string> args{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
  const std::vector<std::string> input = CaptureMusicInputArguments(music, "pipe:0");
  args.insert(args.end(), input.begin(), input.end());
  args.insert(args.end(), {"-map", "0:a"});
  const std::vector<std::string> codec =
      CaptureAudioArguments(RequestedCapture().quality, Extension());
  args.insert(args.end(), codec.begin(), codec.end());
  args.insert(args.end(), {"-fflags", "+bitexact", "-f", CaptureContainer(Extension()),
                           EncoderFileName(musicPart)});
  musicEncoder = StartChild(args, {{0, in[0]}, {1, -1}, {2, musicLog}});
  close(in[0]);
  musicPipe = in[1];
  fcntl(musicPipe, F_SETFL, O_NONBLOCK);
  if (musicEncoder < 0) Fail("cannot start ffmpeg");
}

// A name in ffmpeg's list of files, quoted: a quote inside is closed, escaped and opened again.
std::string ListEntry(const std::string& path) {
  std::string quoted = "'";
  for (const char c : "file:" + std::filesystem::absolute(path).string()) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return "file " + quoted + "'\n";
}

// Joins the first `count` parts (the last of them cut short after event `cutAfter`, or -1 when
// none is) and the music, when `withMusic`, into the video, copying what was encoded. Waits for
// ffmpeg until the program's end request, then for the rest of the second it allows. Returns true
// once ffmpeg completed the video; else notes why.
bool Join(std::size_t count, std::int64_t cutAfter, bool withMusic) {
  std::string list = "ffconcat version 1.0\n";
  for (std::size_t i = 0; i < count; ++i)
    list +=
        ListEntry(segments[i].state == PartState::kCut ? CutName(segments[i]) : segments[i].part);
  const int listFd = MessageLog("capture-parts");
  if (listFd < 0 || write(listFd, list.data(), list.size()) != static_cast<ssize_t>(list.size()) ||
      lseek(listFd, 0, SEEK_SET) != 0) {
    if (listFd >= 0) close(listFd);
    NoteFailure(ExitCode::kNoEncoder, MessageLead() + "cannot start ffmpeg\n");
    return false;
  }
  // The list is opened as the file it is, by its descriptor: an input that cannot seek (pipe:3)
  // is read without waiting, and ffmpeg naps 10 ms whenever the packets read ahead run out,
  // which made the join of a whole run take 2.6 s where it takes 0.3 s.
  std::vector<std::string> args{"ffmpeg",
                                "-hide_banner",
                                "-loglevel",
                                "error",
                                "-nostdin",
                                "-y",
                                "-f",
                                "concat",
                                "-safe",
                                "0",
                                "-protocol_whitelist",
                                "file",
                                "-i",
                                "file:/proc/self/fd/3"};
  if (withMusic) args.insert(args.end(), {"-i", EncoderFileName(musicPart)});
  args.insert(args.end(), {"-map", "0:v"});
  if (withMusic) args.insert(args.end(), {"-map", "1:a"});
  args.insert(args.end(), {"-c", "copy"});
  if (cutAfter >= 0 && withMusic) {
    // The music as long as the pictures kept.
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.6f",
                  static_cast<double>(cutAfter - firstEvent + 1) / kRefreshRate);
    args.insert(args.end(), {"-t", seconds});
  }
  args.insert(args.end(), {"-strict", "experimental", "-fflags", "+bitexact", "-f",
                           CaptureContainer(Extension()),
                           EncoderFileName(videoFile.temp.empty() ? Path() : videoFile.temp)});
  const int joinLog = MessageLog("ffmpeg-messages");
  const pid_t join = StartChild(args, {{0, -1}, {1, -1}, {2, joinLog}, {3, listFd}});
  close(listFd);
  int status = 0;
  bool ended = false;
  while (join > 0 && !ended) {
    Clock::time_point until = Clock::time_point::max();
    if (CaptureCut()) until = CaptureCutTime() + std::chrono::milliseconds(900);
    ended = AwaitChild(join, std::min(until, Clock::now() + std::chrono::milliseconds(50)), status);
    if (!ended && Clock::now() >= until) break;
  }
  if (!ended) KillChild(join);
  const bool done = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!done && !CaptureCut())
    NoteFailure(
        EncoderFailureCode(joinLog),
        EncoderFailureText(joinLog, "ffmpeg could not write the capture " + MessageQuoted(Path())));
  if (joinLog >= 0) close(joinLog);
  return done;
}

void RemoveAllParts() {
  for (Segment& s : segments) {
    KillSegment(s);
    RemoveParts(s, -1);
    if (s.log >= 0) close(s.log);
    s.log = -1;
  }
  if (!musicPart.empty()) unlink(musicPart.c_str());
}

// The bar: every event encoded so far, of segments complete and under way; `lastEvent` is the
// range's last event, or -1 while the run has not shown it yet.
void ShowSegmentsProgress(std::int64_t lastEvent, bool last) {
  static Clock::time_point shown;  // when the bar was drawn last: ten times a second is enough
  if (!ProgressShown() || (!last && Clock::now() - shown < std::chrono::milliseconds(100))) return;
  shown = Clock::now();
  std::int64_t encoded = 0, next = -1;
  for (const Segment& s : segments) {
    const std::int64_t end = lastEvent < 0 ? s.last : std::min(s.last, lastEvent);
    const std::int64_t done =
        s.state == PartState::kComplete
            ? end - s.first + 1
            : std::clamp<std::int64_t>(EventsHandedOver(s), 0, end - s.first + 1);
    encoded += done;
    if (next < 0 && done < end - s.first + 1) next = s.first + done;
  }
  ShowEncodingProgress(encoded, lastEvent < 0 ? -1 : lastEvent - firstEvent + 1,
                       next >= 0 ? next : std::max(lastEvent, firstEvent), last);
}

// The capture is cut short (an interrupt, or the run's end before the range's): it ends at once.
// The segments complete from the first on are joined with the music under a name of their own
// (or, all complete and the range `whole`, into place), and every other segment goes at once,
// which leaves the join most of the second. Only when not even the
// first is complete is its capture cut short instead (its encoder completes what it has, in half
// a second at most), and joined.
void FinishCut(std::int64_t lastEvent, bool withMusic, bool whole) {
  const Clock::time_point grace = std::max(CaptureCutTime() + std::chrono::milliseconds(650),
                                           Clock::now() + std::chrono::milliseconds(100));
  CloseMusic();
  std::size_t first = 0;
  while (first < segments.size() && segments[first].state == PartState::kComplete) ++first;
  for (std::size_t i = first > 0 ? first : 1; i < segments.size(); ++i) KillSegment(segments[i]);
  if (first < segments.size() && segments[first].state == PartState::kRunning) {
    Segment& s = segments[first];
    kill(s.pid, SIGTERM);
    int status = 0;
    if (AwaitChild(s.pid, grace, status))
      SegmentEnded(s, status);
    else
      KillSegment(s);
  }
  int status = 0;
  if (musicEncoder > 0) {
    if (AwaitChild(musicEncoder, grace, status))
      MusicEndedWith(status);
    else
      KillChild(musicEncoder);
    musicEncoder = -1;
  }
  const bool musicKept =
      withMusic && musicEnded && WIFEXITED(musicStatus) && WEXITSTATUS(musicStatus) == 0;
  const bool cut = first < segments.size() && segments[first].state == PartState::kCut;
  const std::size_t count = first + (cut ? 1 : 0);
  const bool complete = whole && first == segments.size() && (musicKept || !withMusic);
  const std::int64_t kept = cut         ? segments[first].cutAfter
                            : count > 0 ? std::min(segments[count - 1].last, lastEvent)
                                        : -1;
  const bool done = count > 0 && Join(count, complete ? -1 : kept, musicKept);
  RemoveAllParts();
  KeepInterruptedCapture(videoFile, done, complete, kept);
}
}  // namespace

bool CaptureFitsOneSegment(std::int64_t first) {
  return RequestedCapture().to >= 0 && RequestedCapture().to - first < kSegmentEvents;
}

void StartSegments(std::int64_t first, bool withMusic, const PcmFormat& music) {
  if (!ProgramOnPath("ffmpeg"))
    Fail("--record " + MessageEscaped(Path()) +
         " needs the ffmpeg program (Debian package ffmpeg), which was not found");
  // The video goes under a temporary name beside the final one, renamed into place once ffmpeg
  // has joined it; a user's file under the final name is replaced only by a whole video.
  if (!OpenOutput(videoFile, Path())) OutputCannotStart(videoFile, "the capture");
  std::signal(SIGPIPE, SIG_IGN);  // a failed encoder shows as a failed write
  firstEvent = first;
  partStem = PartStem();
  maxRunning = Cores();
  if (withMusic) StartMusic(music);
}

void SegmentEvent(std::int64_t k, const std::vector<std::uint8_t>& music) {
  while (static_cast<std::int64_t>(segments.size()) * kSegmentEvents <= k - firstEvent) {
    Segment s;
    s.first = firstEvent + static_cast<std::int64_t>(segments.size()) * kSegmentEvents;
    s.last = s.first + kSegmentEvents - 1;
    if (RequestedCapture().to >= 0) s.last = std::min(s.last, RequestedCapture().to);
    char number[16];
    std::snprintf(number, sizeof number, "%03zu", segments.size());
    s.part = partStem + number + ".partial." + Extension();
    segments.push_back(std::move(s));
  }
  if (musicPipe >= 0) pendingMusic.insert(pendingMusic.end(), music.begin(), music.end());
  Service();
  ShowSegmentsProgress(-1, false);
  if (failed) EndProgram(failureCode, MessageStream::kErr, failureText);
}

void FinishSegments(std::int64_t lastEvent, bool whole) {
  const bool withMusic = musicEncoder > 0 || musicEnded;
  for (Segment& s : segments) s.last = std::min(s.last, lastEvent);
  for (;;) {
    if (failed) break;
    if (CaptureCut()) {
      FinishCut(lastEvent, withMusic, whole);
      return;
    }
    Service();
    // Every sample handed over: the end of its input lets the music's encoder complete it.
    if (musicPipe >= 0 && pendingMusic.empty()) CloseMusic();
    ShowSegmentsProgress(lastEvent, false);
    const bool allComplete = std::all_of(segments.begin(), segments.end(), [](const Segment& s) {
      return s.state == PartState::kComplete;
    });
    if (failed || (allComplete && musicEncoder <= 0)) break;
    pollfd fd{musicPipe, POLLOUT, 0};
    poll(&fd, musicPipe >= 0 && !pendingMusic.empty() ? 1 : 0, 20);
  }
  if (!failed && !Join(segments.size(), -1, withMusic) && CaptureCut()) {
    RemoveAllParts();
    KeepInterruptedCapture(videoFile, false, true, lastEvent);
    return;
  }
  RemoveAllParts();
  if (failed) {
    AbandonOutput(videoFile, false);
    ReportCloseFailure(failureCode, MessageStream::kErr, failureText);
    return;
  }
  ShowSegmentsProgress(lastEvent, true);
  if (!CommitOutput(videoFile))
    ReportCloseFailure(ExitCode::kOutputFailure, MessageStream::kErr,
                       OutputFailureText(videoFile, "the capture"));
}
