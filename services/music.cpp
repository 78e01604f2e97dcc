// The sound system: one module, decoded from SoundSetup's settings and handed in blocks to
// whichever audio output the platform has in place (the device, a WAV file, or none).
#include "services/music.hpp"

#include <cstdio>
#include <vector>

#include "platform/audio_output.hpp"
#include "platform/lifecycle.hpp"
#include "services/data_files.hpp"
#include "services/module_player.hpp"
#include "services/sound_system.hpp"

namespace {
// True from InitSoundSystem to SoundClose: an output is open and takes the music.
bool initialised = false;
// The loaded module; written only while the output takes no blocks (the device's thread reads
// it while it plays).
Module* module = nullptr;
// True from MusicPlay to MusicStop.
bool playing = false;

void RenderBlock(std::uint8_t* out, std::size_t frames) {
  RenderModule(module, AudioOutputFormat(), out, frames);
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::uint8_t chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  const bool ok = !std::ferror(f);
  return std::fclose(f) == 0 && ok;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string ErrorLine(const std::string& description) {
  return "Sound error: " + description + "\n";
}

// A failure while the music is being stopped or closed: on the program's way out it turns a
// success into a failure; otherwise it ends the program like any sound failure.
void StopFailed(const std::string& description) {
  if (ProgramEnding()) {
    ReportCloseFailure(3, MessageStream::kOut, ErrorLine(description));
    return;
  }
  SoundFailure(description);
}

// Every way out of the program stops the music and completes its output.
void CloseSoundOnExit() { SoundClose(); }
}  // namespace

PcmFormat FormatForMode(std::uint16_t mode, std::uint16_t rate) {
  PcmFormat f;
  f.rate = rate;
  f.bits = (mode & 8) ? 16 : 8;
  f.channels = (mode & 1) && !(mode & 2) ? 1 : 2;
  return f;
}

void ResetSoundSystem() {
  std::string ignored;
  StopAudioOutput(ignored);
  playing = false;
  FreeModule(module);
  module = nullptr;
  CloseAudioOutput(ignored);
  initialised = false;
}

void InitSoundSystem(const SoundSettings& s) {
  static bool hookAdded = false;
  if (!hookAdded) {
    AddShutdownHook(CloseSoundOnExit);
    hookAdded = true;
  }
  // Headless without a WAV file there is nowhere for the music to go: nothing is opened or
  // loaded.
  if (ChosenAudioSink() == AudioSink::kSilent) return;
  // Mode 4 lets the device pick mono or stereo; the other modes hold it to theirs.
  const bool deviceChooses = !(s.mode & 3);
  std::string error;
  if (!OpenAudioOutput(FormatForMode(s.mode, s.rate), deviceChooses, error)) SoundFailure(error);
  initialised = true;
}

void SoundFailure(const std::string& description) {
  // Exit code 3, not the 0 the demo once ended a sound failure with: a failure reported as
  // success would hide it from whoever runs the demo.
  EndProgram(3, MessageStream::kOut, ErrorLine(description));
}

void MusicLoad(const char* name) {
  if (!initialised) return;
  MusicFree();
  const std::string path = FindDataFile(name);
  if (path.empty()) SoundFailure("module " + Quoted(name) + " not found");
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) SoundFailure("cannot read module " + Quoted(name));
  module = LoadModule(bytes);
  if (!module) SoundFailure("module " + Quoted(name) + " is not a valid S3M module");
}

void MusicPlay() {
  if (!module || playing) return;
  playing = true;
  StartAudioOutput(RenderBlock);
}

void MusicStop() {
  if (!playing) return;
  playing = false;
  std::string error;
  if (!StopAudioOutput(error)) StopFailed(error);
}

void MusicFree() {
  MusicStop();  // the output must be done with the module before it goes
  FreeModule(module);
  module = nullptr;
}

void SoundClose() {
  MusicFree();
  if (!initialised) return;
  initialised = false;
  std::string error;
  if (!CloseAudioOutput(error)) StopFailed("shutting down: " + error);
}
