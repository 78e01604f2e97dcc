// SPDX-License-Identifier: MIT
#include "outputs/wav_output.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "machine/audio_output.hpp"
#include "machine/display_events.hpp"
#include "outputs/output_file.hpp"
#include "outputs/wav_writer.hpp"

namespace {
// Where the file goes; set by StartWavOutput.
std::string wavPath;
// The open WAV file; opened when the sound opens the audio output.
WavWriter wav;
// The display event at which the file's music starts (MusicPlay).
std::int64_t startEvent = 0;
// True from the music's start to its stop, while nothing failed: the run's music is still due.
bool taking = false;
// True once the file has failed: it holds what it holds, under its temporary name.
bool failed = false;
// Frames of the run's music already in the file.
std::uint64_t rendered = 0;
// The file keeps up with the run in steps of about a second of music, so that completing it at
// the end takes no longer than that.
constexpr std::uint64_t kStepFrames = 20000;

// A file that cannot be written ends the run as an output failure; on the way out it turns a
// success into one. The file states what it holds and keeps its temporary name.
void Failed() {
  taking = false;
  failed = true;
  FinishWav(wav);
  OutputFailed(wav.out, "the WAV file");
}

std::uint64_t Due() {
  return FramesForEvents(DisplayEventCount() - startEvent,
                         static_cast<unsigned>(AudioOutputFormat().rate));
}

// Renders the music of the display events since the start that is not in the file yet.
bool WriteRun() {
  constexpr std::uint32_t kChunk = 4096;
  std::vector<std::uint8_t> buffer(kChunk * FrameBytes(wav.format));
  const std::uint64_t total = Due();
  while (rendered < total) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunk, total - rendered));
    TakeMusic(buffer.data(), n);
    rendered += n;
    if (!AppendWav(wav, buffer.data(), n)) return false;
  }
  return true;
}

void KeepUp(const DisplayEvent&) {
  if (taking && Due() >= rendered + kStepFrames && !WriteRun()) Failed();
}

// The file's place among the consumers of the display events, from when the sound opens it.
const EventConsumer wavConsumer{KeepUp, nullptr, nullptr, WatchesNoEvent};

void Open(const PcmFormat& format) {
  AddEventConsumer(wavConsumer);
  if (!OpenWav(wav, wavPath, format)) {
    if (!wav.out.opened) OutputCannotStart(wav.out, "the WAV file");
    Failed();
  }
}

void Start(std::int64_t event) {
  startEvent = event;
  rendered = 0;
  taking = !failed;
}

void Stop() {
  if (!taking) return;
  taking = false;
  if (!WriteRun()) Failed();
}

void Close() {
  taking = false;
  if (!failed && !FinishWav(wav)) Failed();
}

const AudioTaker wavTaker{Open, Start, Stop, Close};
}  // namespace

void StartWavOutput(const std::string& path) {
  wavPath = path;
  SetAudioTaker(&wavTaker);
}
