// SPDX-License-Identifier: MIT
// The sound system: one module, decoded from SoundSetup's settings and handed in blocks to
// whichever audio output the machine has in place (the device, a WAV file, or none).
#include "services/music.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "machine/audio_output.hpp"
#include "base/lifecycle.hpp"
#include "services/data_files.hpp"
#include "services/module_layout.hpp"
#include "services/module_player.hpp"
#include "services/sound_system.hpp"
#include "base/program_name.hpp"

namespace {
// True from InitSoundSystem to SoundClose: a card is described, and an output (or, headless
// without a WAV file, nowhere) takes the music.
bool initialised = false;
// The loaded module; written only while the output takes no blocks (the device's thread reads
// it while it plays).
Module* module = nullptr;
// True from MusicPlay to MusicStop.
bool playing = false;

void RenderBlock(std::uint8_t* out, std::size_t frames) {
  RenderModule(module, AudioOutputFormat(), out, frames);
}

void RewindBlocks() { RewindModule(module); }

// The device's music at the player's other speeds: a player of its own of the same module, made
// on first use (while the device is paused) and read by the device's thread.
Module* tempoModule = nullptr;

void PlaceTempo(double seconds, double tempo) {
  if (!tempoModule) tempoModule = CopyModule(module);
  if (tempoModule) PlaceModule(tempoModule, AudioOutputFormat(), seconds, tempo);
}

void SetTempo(double tempo) {
  if (tempoModule) SetModuleTempo(tempoModule, tempo);
}

void RenderTempo(std::uint8_t* out, std::size_t frames) {
  if (tempoModule) {
    RenderModule(tempoModule, AudioOutputFormat(), out, frames);
  } else {
    std::memset(out, AudioOutputFormat().bits == 8 ? 128 : 0,
                frames * FrameBytes(AudioOutputFormat()));
  }
}

const AudioTempo tempoStream{PlaceTempo, SetTempo, RenderTempo};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Reads the module file, at most the limit; a failure ends the program as a sound failure.
std::vector<std::uint8_t> ReadModuleFile(const char* name) {
  std::string why;
  const int fd = OpenDataFile(name, why);
  if (fd < 0)
    SoundFailure("module " + Quoted(name) +
                 (why.empty() ? " not found" : " cannot be opened" + why));
  // Room for what the file says it holds, up to one byte past the limit: no growth on the way.
  struct stat st {};
  const std::size_t expected =
      fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(std::min(expected, kModuleLimitBytes) + 1);
  std::uint8_t chunk[65536];
  bool read = true;
  int err = 0;
  while (bytes.size() <= kModuleLimitBytes) {
    const std::size_t asked = std::min(sizeof chunk, kModuleLimitBytes + 1 - bytes.size());
    std::size_t got = 0;
    read = ReadUpTo(fd, chunk, asked, got);
    if (!read) err = errno;
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (!read || got < asked) break;
  }
  if (close(fd) != 0 && read) {
    read = false;
    err = errno;
  }
  if (!read) SoundFailure("cannot read module " + Quoted(name) + ": " + std::strerror(err));
  NoteDataFileRead(name, bytes.size());
  if (bytes.size() > kModuleLimitBytes)
    SoundFailure("module " + Quoted(name) + " is larger than " +
                 std::to_string(kModuleLimitBytes >> 20) + " MiB");
  return bytes;
}

std::string ErrorLine(const std::string& description) {
  return "Sound error: " + description + "\n";
}

// A failure while the music is being stopped or closed: on the program's way out it turns a
// success into a failure; otherwise it ends the program like any sound failure.
void StopFailed(const std::string& description) {
  if (ProgramEnding()) {
    ReportCloseFailure(ExitCode::kSoundFailure, MessageStream::kOut, ErrorLine(description));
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

void InitSoundSystem(const SoundSettings& s, bool silentWithoutDevice) {
  AddShutdownHook(CloseSoundOnExit);
  initialised = true;
  // Headless without a WAV file there is nowhere for the music to go: nothing is opened, but
  // the module is still loaded and checked, so the same data end the same way in every mode.
  if (ChosenAudioSink() == AudioSink::kSilent) return;
  // Mode 4 lets the device pick mono or stereo; the other modes hold it to theirs.
  const bool deviceChooses = !(s.mode & 3);
  std::string error;
  if (!OpenAudioOutput(FormatForMode(s.mode, s.rate), deviceChooses, error)) {
    if (silentWithoutDevice && ChosenAudioSink() == AudioSink::kDevice) {
      std::fprintf(stderr, "%s%s; playing without sound\n", MessageLead().c_str(), error.c_str());
      return;
    }
    SoundFailure(error);
  }
}

void SoundFailure(const std::string& description) {
  // Exit code 3, not the 0 the demo once ended a sound failure with: a failure reported as
  // success would hide it from whoever runs the demo.
  EndProgram(ExitCode::kSoundFailure, MessageStream::kOut, ErrorLine(description));
}

void MusicLoad(const char* name) {
  if (!initialised) return;
  MusicFree();
  const std::vector<std::uint8_t> bytes = ReadModuleFile(name);
  std::string error;
  module = LoadModule(bytes, error);
  if (!module)
    SoundFailure(error.empty() ? "module " + Quoted(name) + " is not a valid S3M module" : error);
  // The player would play a file cut short as far as it goes, silence for the rest: the module
  // is taken whole or not at all.
  const std::size_t needed = ModuleBytesNeeded(bytes);
  if (bytes.size() < needed)
    SoundFailure("module " + Quoted(name) + " is cut short: it holds " +
                 std::to_string(bytes.size()) + " of the " + std::to_string(needed) +
                 " bytes its header describes");
}

void MusicPlay() {
  if (!module || playing) return;
  playing = true;
  StartAudioOutput(RenderBlock, RewindBlocks, &tempoStream);
}

void MusicStop() {
  if (!playing) return;
  playing = false;
  std::string error;
  if (!StopAudioOutput(error)) StopFailed(error);
}

void MusicFree() {
  MusicStop();  // the output must be done with the module before it goes
  FreeModule(tempoModule);
  tempoModule = nullptr;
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
