#include "control/startup.hpp"

#include <csignal>
#include <cstring>
#include <filesystem>

#include "control/build_features.hpp"
#include "control/input_script.hpp"
#include "control/lifecycle.hpp"
#include "control/options.hpp"
#include "control/seek.hpp"
#include "machine/headless_backend.hpp"
#include "machine/window_backend.hpp"
#include "outputs/capture.hpp"
#include "outputs/frame_dump.hpp"
#include "outputs/output_file.hpp"
#include "outputs/timing.hpp"
#include "outputs/trace.hpp"
#include "services/data_files.hpp"
#include "services/sound_setup.hpp"

namespace {
extern "C" void OnTerminationSignal(int) { RequestQuit(); }

// A problem with the command line's outputs, found before anything is written: one line, then
// where to look.
[[noreturn]] void RefuseOutput(const std::string& line) {
  EndProgram(ExitCode::kUsage, MessageStream::kErr, "demo: " + line + "\nsee --help\n");
}

// No output may name a file the demo reads: it would be destroyed before it is read.
void RefuseDataFileOutputs(const PlatformOptions& o) {
  const std::pair<const char*, const std::string*> outputs[] = {{"--trace", &o.tracePath},
                                                                {"--wav", &o.wavPath},
                                                                {"--timing", &o.timingPath}};
  auto refuse = [&](const char* option, const std::string& path) {
    if (!path.empty() && PathNamesDataFile(path, o.dataDir))
      EndProgram(ExitCode::kUsage, MessageStream::kErr,
                 "demo: " + std::string(option) + " \"" + path +
                     "\" names a data file the demo reads; choose another file\n");
  };
  for (const auto& [option, path] : outputs) refuse(option, *path);
  // A capture into a directory writes its music beside the pictures.
  const RecordKind record = RecordKindOf(o.recordPath);
  if (record == RecordKind::kVideo) refuse("--record", o.recordPath);
  if (record == RecordKind::kPictures) refuse("--record", o.recordPath + "music.wav");
}

// A directory of pictures (frames, a capture) is made when it is missing, like mkdir -p.
void MakeOutputDirectory(const std::string& dir, const char* what) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!ec && !std::filesystem::is_directory(dir, ec))
    ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) RefuseOutput("cannot make the " + std::string(what) + " \"" + dir + "\": " + ec.message());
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
  ParseOptions(argc, argv);
  const PlatformOptions& o = Options();
  // The services are told what the options say for them; they read no option themselves.
  SetDataDirectory(o.dataDir);
  SetDefaultCardWhenUnset(o.soundAuto);
  RefuseDataFileOutputs(o);
  if (!o.dumpDir.empty()) MakeOutputDirectory(o.dumpDir, "frame directory");
  if (RecordKindOf(o.recordPath) == RecordKind::kPictures)
    MakeOutputDirectory(o.recordPath, "capture directory");
  // The one choice of the backend: the window, or none with --headless. (A window run with a
  // later start is computed headless up to it; seeking then switches to the window.)
  // The consumers of the display events follow, in the order they take each event: seeking
  // first, so the window is open before anything is shown or written of the start event; then
  // the outputs; the input script's keys last. (The WAV file joins them when the sound opens it.)
  if constexpr (kBuildHasDisplay) {
    StartSeeking(o.headless ? HeadlessBackend() : WindowBackend());
  } else {
    StartSeeking(HeadlessBackend());  // a build without a window runs headless only
  }
  if (!o.tracePath.empty() && !OpenTrace(o.tracePath.c_str()))
    RefuseOutput("cannot write the trace \"" + o.tracePath + "\": " + std::strerror(errno));
  if (!o.timingPath.empty() && !OpenTiming(o.timingPath.c_str()))
    RefuseOutput("cannot write the timing file \"" + o.timingPath + "\": " + std::strerror(errno));
  StartFrameDumps();
  StartCapture();
  StartInputScript();
  CatchTermination(SIGINT);
  CatchTermination(SIGTERM);
}
