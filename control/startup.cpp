// SPDX-License-Identifier: MIT
#include "control/startup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/build_features.hpp"
#include "control/input_script.hpp"
#include "base/lifecycle.hpp"
#include "base/message_text.hpp"
#include "control/options.hpp"
#include "player/play.hpp"
#include "player/seek.hpp"
#include "machine/headless_backend.hpp"
#include "machine/display_backend.hpp"
#include "machine/keyboard.hpp"
#include "machine/machine_settings.hpp"
#include "outputs/capture.hpp"
#include "outputs/frame_dump.hpp"
#include "outputs/output_file.hpp"
#include "outputs/output_names.hpp"
#include "outputs/same_run.hpp"
#include "outputs/screenshot.hpp"
#include "outputs/timing.hpp"
#include "outputs/trace.hpp"
#include "outputs/wav_output.hpp"
#include "services/data_files.hpp"
#include "services/sound_setup.hpp"
#include "base/program_name.hpp"

namespace {
extern "C" void OnTerminationSignal(int) { RequestQuit(); }

// A problem with the command line's outputs, found before anything is written: one line, then
// where to look.
[[noreturn]] void RefuseOutput(const std::string& line) {
  EndProgram(ExitCode::kUsage, MessageStream::kErr, MessageLead() + line + "\nsee --help\n");
}

// An output that could not be opened (errno says why).
[[noreturn]] void RefuseUnopened(const char* what, const std::string& path) {
  const int err = errno;
  RefuseOutput("cannot write " + std::string(what) + " " + MessageQuoted(path) + ": " +
               OutputErrorText(err));
}

// No output may name a file the demo reads: it would be destroyed before it is read.
void RefuseDataFileOutputs(const PlatformOptions& o) {
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--trace", &o.tracePath}, {"--wav", &o.wavPath}, {"--timing", &o.timingPath}};
  auto refuse = [&](const char* option, const std::string& path) {
    if (!path.empty() && PathNamesDataFile(path, o.dataDir))
      EndProgram(ExitCode::kUsage, MessageStream::kErr,
                 MessageLead() + std::string(option) + " " + MessageQuoted(path) +
                     " names a data file the demo reads; choose another file\n");
  };
  for (const auto& [option, path] : outputs) refuse(option, *path);
  // A capture into a directory writes its music beside the pictures.
  const RecordKind record = RecordKindOf(o.recordPath);
  if (record == RecordKind::kVideo) refuse("--record", o.recordPath);
  if (record == RecordKind::kPictures) refuse("--record", o.recordPath + "music.wav");
}

// Two outputs that would write one file: one of them would be lost.
void RefuseClashingOutputs(const PlatformOptions& o) {
  std::vector<OutputClaim> claims;
  auto claim = [&](const char* option, const std::string& path, OutputShape shape) {
    if (!path.empty()) claims.push_back({option, path, shape});
  };
  claim("--trace", o.tracePath, OutputShape::kFile);
  claim("--timing", o.timingPath, OutputShape::kFile);
  claim("--wav", o.wavPath, OutputShape::kFile);
  claim("--dump-frames", o.dumpDir, OutputShape::kFrameDirectory);
  const RecordKind record = RecordKindOf(o.recordPath);
  claim("--record", o.recordPath,
        record == RecordKind::kPictures ? OutputShape::kCaptureDirectory : OutputShape::kFile);
  // F12 saves screenshots in the current directory: in the window at any time, headless when
  // the input script presses it.
  const bool screenshots =
      !o.headless || std::any_of(o.input.begin(), o.input.end(),
                                 [](const ScriptedKey& k) { return k.code == kF12Press; });
  if (screenshots) claim("the screenshots (F12) in", ".", OutputShape::kScreenshotDirectory);
  const std::string clash = OutputClash(claims);
  if (!clash.empty()) RefuseOutput(clash);
}

// A directory of pictures (frames, a capture) is made when it is missing, like mkdir -p.
void MakePictureDirectory(const std::string& dir, const char* what) {
  std::error_code ec;
  if (!MakeOutputDirectory(dir, ec))
    RefuseOutput("cannot make the " + std::string(what) + " " + MessageQuoted(dir) + ": " +
                 ec.message());
}

// A capture is the run's only output when nothing else is written (no trace, timing file, frame
// dumps, WAV file or screenshots).
bool CaptureIsTheOnlyOutput(const PlatformOptions& o) {
  return o.tracePath.empty() && o.timingPath.empty() && o.dumpDir.empty() && o.wavPath.empty() &&
         std::none_of(o.input.begin(), o.input.end(),
                      [](const ScriptedKey& key) { return key.code == kF12Press; });
}

// A standard descriptor the program was started without (`>&-`) is held by /dev/null opened the
// other way round: no file the run opens takes its number (the messages meant for standard
// output would go into it), and a write to it still fails, as the write it is.
void HoldClosedStandardDescriptors() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

// Without SA_RESTART, so that a call blocked on a pipe returns and the request is seen.
void CatchTermination(int signal) {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signal, &action, nullptr);
}
}  // namespace

void StartPlatform(int argc, char** argv) {
  // A file-size limit (ulimit -f, a quota) makes a write past it fail with EFBIG, which the output
  // reports like a full disk, instead of killing the program with nothing said; the encoders it
  // starts inherit this and report it the same way.
  std::signal(SIGXFSZ, SIG_IGN);
  HoldClosedStandardDescriptors();
  ParseOptions(argc, argv);
  const PlatformOptions& o = Options();
  // The services are told what the options say for them; they read no option themselves.
  SetDataDirectory(o.dataDir);
  SetDefaultCardWhenUnset(o.soundAuto);
  SetCapturingMusic(!o.recordPath.empty() || !o.wavPath.empty());
  // The data check only reads and prints: no output, window or signal handler is set up for it.
  if (o.checkData) return;
  RefuseDataFileOutputs(o);
  RefuseClashingOutputs(o);
  if (!o.dumpDir.empty()) MakePictureDirectory(o.dumpDir, "frame directory");
  if (RecordKindOf(o.recordPath) == RecordKind::kPictures)
    MakePictureDirectory(o.recordPath, "capture directory");
  // The one choice of the backend: the window (the page in the browser build), or none with
  // --headless. (A window run with a later start is computed headless up to it; seeking then
  // switches to the window.)
  // The consumers of the display events follow, in the order they take each event: seeking
  // first, so the window is open before anything is shown or written of the start event; then
  // the outputs; the input script's keys last. (The WAV file joins them when the sound opens it.)
  SetMachineSettings({.unpacedFree = o.unpacedFree,
                      .scale = o.scale,
                      .squarePixels = o.squarePixels,
                      .fullscreen = o.fullscreen,
                      .audioDevice = !o.headless});
  // A build without a window runs headless only.
  const Backend* shown = &HeadlessBackend();
  if constexpr (kBuildHasDisplay) {
    if (!o.headless) shown = &DisplayBackend();
  }
  StartSeeking(*shown, o.startScene, o.startEvent);
  if (!o.tracePath.empty() && !OpenTrace(o.tracePath.c_str()))
    RefuseUnopened("the trace", o.tracePath);
  if (!o.timingPath.empty() && !OpenTiming(o.timingPath.c_str()))
    RefuseUnopened("the timing file", o.timingPath);
  if (!o.dumpDir.empty()) StartFrameDumps(o.dumpDir, o.dumpFrom, o.dumpTo);
  SetSameRun({o.dataDir, o.unpacedFree, o.input});
  if (!o.recordPath.empty()) {
    StartCapture({.path = o.recordPath,
                  .quality = o.recordQuality,
                  .from = o.recordFrom,
                  .to = o.recordTo,
                  .onlyOutput = CaptureIsTheOnlyOutput(o),
                  .startScene = o.startScene,
                  .startEvent = o.startEvent});
  } else if (!o.wavPath.empty()) {
    StartWavOutput(o.wavPath);
  }
  StartScreenshots();
  StartInputScript();
  // The viewer's keys after the script's, as they came in the run computed again by a seek.
  if (!o.headless)
    StartPlayer({.keysToDemo = o.keysToDemo, .volume = o.volume, .speedShift = o.speedShift});
  CatchTermination(SIGINT);
  CatchTermination(SIGTERM);
  // A closed terminal asks the program to end, like Ctrl+C.
  CatchTermination(SIGHUP);
  // A pipe whose reader has gone fails the write that finds it, which names the output.
  std::signal(SIGPIPE, SIG_IGN);
}
