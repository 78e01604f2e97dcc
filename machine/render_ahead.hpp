// SPDX-License-Identifier: MIT
#pragma once
// The audio device's music, rendered ahead of the device on a thread of its own: the device's
// callback only copies from memory. What is kept is the stretch around the music's place: up to
// some seconds ahead of it, and a few behind, so that a pause, a resume or a short step back
// plays at once. A seek farther back renders the music again from its start, beside the run
// computed up to the seek's target; a seek forward renders on to its target the same way. (A
// build without threads renders on the caller's thread when asked, and keeps all it rendered.)
#include <cstddef>
#include <cstdint>

// Fills `out` with the music's next `frames` frames.
using RenderSource = void (*)(std::uint8_t* out, std::size_t frames);
// Puts the music back at its start: the next frames `source` gives are its first ones again,
// the same as the first time.
using RenderRewind = void (*)();

// Starts rendering from the music's start, frames of `frameBytes` bytes from `source`.
void StartRenderAhead(RenderSource source, RenderRewind rewind, std::size_t frameBytes,
                      unsigned rate);
// Stops the thread; after it returns `source` is no longer called. The kept music is dropped.
void StopRenderAhead();
// The device is to play from `frame` on: waits until the frames from there are rendered.
void RenderUpTo(std::uint64_t frame);
// A seek is to play from `frame` once the run is computed up to it (negative: from wherever
// the run arrives, not known yet). The music there is made ready meanwhile, without waiting.
void RenderForSeek(std::int64_t frame);
// The run is computed up to `frame`: without waiting, the thread renders on while the frames
// from there are not rendered well ahead, so that a run computed ahead of what it shows (up to a
// later start) takes the music along and it is there when the run arrives.
void RenderAheadOf(std::uint64_t frame);
// Copies `frames` frames from `frame` on into `out` at `gain` percent; frames not rendered yet
// are silence. Called on the device's thread; its place in the music moves on with it.
void CopyRendered(std::uint64_t frame, std::uint8_t* out, std::size_t frames, int bits, int gain);
// Marks `frame` (a scene start): the music from there is kept a few seconds beyond the stretch
// around the place, so that a seek back to it plays at once while the rest is rendered again.
void MarkRendered(std::uint64_t frame);
// Frames of music held in memory now, kept or spare.
std::uint64_t RenderedFramesHeld();
