// SPDX-License-Identifier: MIT
#pragma once
// The music as the audio device plays it. At the run's own speed it is read from the music
// rendered ahead (render_ahead); at the player's other speeds it comes from a stream of its own
// that the music service renders at that tempo with its pitch kept. Either way it is kept to the
// picture: the device's clock is not the display's (a sound card may differ from the system's
// clock by a few hundred parts per million, SDL's dummy device by two thousand), so at every
// display event shown the music heard is held against where the event lies in the music, and
// the rate it is read at is corrected by at most half a percent, a change no one hears as a
// jump, until the two agree again. Only when the two are 40 ms apart (a device just started, a
// machine too busy to show the events at their pace) is the music set where the picture is.
#include <cstddef>
#include <cstdint>

#include "machine/pcm_format.hpp"

// The music service's stream at another tempo: placed at a point of the music and a tempo, it
// renders on from there.
struct AudioTempo {
  // The frames rendered next begin `seconds` from the music's start, at `tempo` times the
  // music's own tempo, its pitch kept.
  void (*place)(double seconds, double tempo);
  // The tempo alone, from the next block on.
  void (*setTempo)(double tempo);
  void (*render)(std::uint8_t* out, std::size_t frames);
};

// The device's format, and the music service's tempo stream (null: none); before the device
// plays.
void StartDeviceMusic(const PcmFormat& format, const AudioTempo* tempo);
// The device's pull, on its own thread.
void PullDeviceMusic(std::uint8_t* out, std::size_t frames);
// While the device is paused: it plays on from `frame` of the music (frames at the music's own
// tempo from its start), at 2 to the power of `speedShift` times its tempo.
void PlaceDeviceMusic(std::uint64_t frame, int speedShift);
// A display event has reached the display, standing for `frame` of the music: the rate is
// corrected toward it. (The main thread, while the device plays.)
void AlignDeviceMusic(std::uint64_t frame);
// Where the music heard now is: frames at its own tempo from its start.
double HeardDeviceFrame();
// The volume in percent (0 silent, 100 the music as rendered).
void SetDeviceGain(int percent);

// One step of the correction, at a display event: `heard` the music heard and `picture` where
// the event lies in it (frames), `rate` the music's frames a second at the speed it plays. The
// difference is smoothed over some ten events (the device takes its music a block at a time);
// the factor the music is then read at lies within half a percent of 1 and closes the
// difference in about two seconds. Plain arithmetic.
struct Alignment {
  double ahead = 0;  // the smoothed difference, frames
};
double AlignmentStep(Alignment& a, double heard, double picture, double rate);
