// The sound system: one module played from SoundSetup's settings, either live on the audio
// device's thread or, headless, rendered into a WAV file that covers the run on the 70 Hz clock.
#include "services/music.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/display.hpp"
#include "platform/events.hpp"
#include "platform/lifecycle.hpp"
#include "platform/options.hpp"
#include "platform/pacing.hpp"
#include "services/audio_output.hpp"
#include "services/data_files.hpp"
#include "services/module_player.hpp"
#include "services/sound_system.hpp"
#include "services/wav_writer.hpp"

namespace {
enum class Output { kNone, kDevice, kWav };

Output output = Output::kNone;
PcmFormat format;
WavWriter wav;
std::string wavPath;
// Written only while the device is paused; the audio thread reads it while it plays.
Module* module = nullptr;
bool playing = false;
std::int64_t playStartEvent = 0;

void RenderForDevice(std::uint8_t* out, std::size_t frames) {
  RenderModule(module, AudioOutputFormat(), out, frames);
}

// The run's length on the 70 Hz clock in frames of the mixing rate, halves to even.
std::uint64_t FramesForEvents(std::int64_t events, unsigned rate) {
  const std::uint64_t n = static_cast<std::uint64_t>(events < 0 ? 0 : events) * rate;
  std::uint64_t q = n / kRefreshRate;
  const std::uint64_t twice = 2 * (n % kRefreshRate);
  if (twice > kRefreshRate || (twice == kRefreshRate && (q & 1))) ++q;
  return q;
}

// Renders the whole run into the WAV file and completes it.
bool WriteRunToWav() {
  const std::uint64_t total = FramesForEvents(DisplayEventCount() - playStartEvent, format.rate);
  constexpr std::uint32_t kChunk = 4096;
  std::vector<std::uint8_t> buffer(kChunk * FrameBytes(format));
  bool ok = true;
  for (std::uint64_t done = 0; ok && done < total; done += kChunk) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunk, total - done));
    RenderModule(module, format, buffer.data(), n);
    ok = AppendWav(wav, buffer.data(), n);
  }
  return FinishWav(wav) && ok;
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

// Closes everything without reporting: the way out of a failure.
void ReleaseAll() {
  StopAudioOutput();
  playing = false;
  FreeModule(module);
  module = nullptr;
  CloseAudioOutput();
  FinishWav(wav);
  output = Output::kNone;
}
}  // namespace

PcmFormat FormatForMode(std::uint16_t mode, std::uint16_t rate) {
  PcmFormat f;
  f.rate = rate;
  f.bits = (mode & 8) ? 16 : 8;
  f.channels = (mode & 1) && !(mode & 2) ? 1 : 2;
  return f;
}

void ResetSoundSystem() { ReleaseAll(); }

void InitSoundSystem(const SoundSettings& s) {
  static bool hookAdded = false;
  if (!hookAdded) {
    // Every way out of the program stops the music and releases the output.
    AddShutdownHook(SoundClose);
    hookAdded = true;
  }
  format = FormatForMode(s.mode, s.rate);
  const PlatformOptions& o = Options();
  if (o.headless) {
    if (o.wavPath.empty()) return;  // headless without a WAV file plays nothing
    wavPath = o.wavPath;
    if (!OpenWav(wav, wavPath, format)) SoundFailure("cannot write " + Quoted(wavPath));
    output = Output::kWav;
    return;
  }
  // Mode 4 lets the device pick mono or stereo; the other modes hold it to theirs.
  const bool deviceChooses = !(s.mode & 3);
  std::string error;
  if (!OpenAudioOutput(format, deviceChooses, RenderForDevice, error))
    SoundFailure("cannot open the audio device: " + error);
  format = AudioOutputFormat();
  output = Output::kDevice;
}

void SoundFailure(const std::string& description) {
  ReleaseAll();
  SetVideoMode(kTextMode);
  const std::string line = "Sound error: " + description + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  ProgramExit(3);
}

void MusicLoad(const char* name) {
  if (output == Output::kNone) return;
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
  playStartEvent = DisplayEventCount();
  if (output == Output::kDevice) StartAudioOutput();
}

void MusicStop() {
  if (!playing) return;
  playing = false;
  if (output == Output::kDevice) StopAudioOutput();
  if (output == Output::kWav && !WriteRunToWav()) SoundFailure("cannot write " + Quoted(wavPath));
}

void MusicFree() {
  MusicStop();  // the audio thread must be done with the module before it goes
  FreeModule(module);
  module = nullptr;
}

void SoundClose() {
  MusicFree();
  if (output == Output::kNone) return;
  const bool wavOk = FinishWav(wav);
  CloseAudioOutput();
  output = Output::kNone;
  if (!wavOk) SoundFailure("shutting down: cannot write " + Quoted(wavPath));
}
