#pragma once
// The audio device's music, rendered ahead of the device on a thread of its own into memory
// that is kept for the run: the device's callback only copies from it, and a seek, a resume or a
// start past the beginning plays from any point of the run at once.
#include <cstddef>
#include <cstdint>

// Fills `out` with the music's next `frames` frames.
using RenderSource = void (*)(std::uint8_t* out, std::size_t frames);

// Starts rendering from the music's start, frames of `frameBytes` bytes from `source`.
void StartRenderAhead(RenderSource source, std::size_t frameBytes, unsigned rate);
// Stops the thread; after it returns `source` is no longer called. The kept music is dropped.
void StopRenderAhead();
// Waits until the frames from `frame` on are there to be played (rendering up to them first).
void RenderUpTo(std::uint64_t frame);
// Has the thread render on, without waiting, while the frames from `frame` on are not rendered
// well ahead: a run computed ahead of what it shows (up to a later start, a seek's target) takes
// the music along, so that it is there when the run arrives.
void RenderAheadOf(std::uint64_t frame);
// Copies `frames` frames from `frame` on into `out` at `gain` percent; frames not rendered yet
// are silence. Called on the device's thread.
void CopyRendered(std::uint64_t frame, std::uint8_t* out, std::size_t frames, int bits, int gain);
