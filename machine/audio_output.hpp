// SPDX-License-Identifier: MIT
#pragma once
// Where the music goes: the audio device (audio_device.hpp: SDL's, which pulls blocks from its
// own thread, or the browser page's), when the machine's settings say so; an output that takes
// it (the WAV file, a capture), which registers itself at start-up; or nowhere. The music
// service only hands it blocks of samples.
#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/device_music.hpp"
#include "machine/pcm_format.hpp"

enum class AudioSink { kSilent, kDevice, kTaken };
// The output chosen: the registered taker, or else the device or nothing, as the settings say.
AudioSink ChosenAudioSink();

// An output that takes the music instead of a device, pulling it with TakeMusic as the run's
// display events pass (on the 70 Hz clock: FramesForEvents). A failure to write is its own to
// report.
struct AudioTaker {
  void (*open)(const PcmFormat& format);  // the output is opened in this format
  void (*start)(std::int64_t event);      // the music starts at display event `event`
  void (*stop)();                         // the music stops: what is still due is taken now
  void (*close)();                        // the output closes
};
// Registered once at start-up (a program-lifetime object), before the sound opens.
void SetAudioTaker(const AudioTaker* taker);
// For the taker: the next `frames` frames of the music in the output's format.
void TakeMusic(std::uint8_t* out, std::size_t frames);

// Fills `out` with `frames` frames in the output's format; for the device it runs on the audio
// thread.
using AudioSource = void (*)(std::uint8_t* out, std::size_t frames);
// Puts the source back at the music's start: the blocks it gives next are the same as the first
// time. The device's music calls it to play again what it no longer keeps.
using AudioRewind = void (*)();

// Opens the chosen output. The device holds the rate and the sample size to what was asked for,
// and the channel count too unless `deviceChoosesChannels`. False with `error` (a description
// for the sound system's error line) when it cannot be opened.
bool OpenAudioOutput(const PcmFormat& wanted, bool deviceChoosesChannels, std::string& error);
// The format the open output takes.
const PcmFormat& AudioOutputFormat();
// Starts taking blocks from `source`: the device starts playing; the taker's music starts at
// the current display event. `tempo` renders the device's music at the player's other speeds
// (machine/device_music.hpp; null: none).
void StartAudioOutput(AudioSource source, AudioRewind rewind, const AudioTempo* tempo);
// A run computed up to a later start: the device's music, once started, waits for
// ReleaseHeldAudio. (It is rendered along with the run meanwhile.)
void HoldDeviceMusic();
// The run has reached its start, display event `event`, and is about to show it: waits until
// the music from there on is rendered, so that it can start at once.
void ReadyHeldAudio(std::int64_t event);
// Display event `event` has reached the display: the device starts playing from its place in
// the music.
void ReleaseHeldAudio(std::int64_t event);
// The device stops playing where it is (a pause, a seek) ...
void HoldAudioOutput();
// ... and plays again from where display event `event` lies in the music (`event` - the music's
// start event, on the 70 Hz clock). The music around its place is kept, so after a pause or a
// short step this is at once; a seek's music was made ready by PrepareAudioForSeek.
void PlayAudioOutputAt(std::int64_t event);
// A seek is to play from display event `event` once the run is computed up to it (negative:
// from wherever the run arrives, not known yet): the music there is rendered meanwhile.
void PrepareAudioForSeek(std::int64_t event);
// The device's volume in percent (0 silent, 100 the music as rendered).
void SetAudioOutputGain(int percent);
// The device's music at 2 to the power of `shift` times its tempo, its pitch kept (the player's
// slow motion), from the next PlayAudioOutputAt on.
void SetAudioOutputSpeed(int shift);
// Stops taking blocks; after it returns no call of the source is running. The taker then takes
// the rest of the music of the display events since the start.
bool StopAudioOutput(std::string& error);
// Closes the output (the taker completes its file); nothing when it is not open. `error` is for
// the device.
bool CloseAudioOutput(std::string& error);
// Where the music is, in seconds of the run at the music's own tempo (comparable with a display
// event's K / 70 at every speed and after every seek): for the device the music heard now, for a
// taker the music it has taken.
double AudioMusicSeconds();
// Frames of the mixing rate in `events` display events on the 70 Hz clock, halves to even.
std::uint64_t FramesForEvents(std::int64_t events, unsigned rate);
