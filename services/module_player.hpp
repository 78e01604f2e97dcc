// SPDX-License-Identifier: MIT
#pragma once
// The module player: decodes a Scream Tracker 3 module into PCM frames.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/pcm_format.hpp"

struct Module;

// Loads an S3M module from its file contents, set to loop at its end for ever. Null when the
// bytes are not a valid S3M module (`error` empty) or the player's library cannot be opened
// (`error` says why).
Module* LoadModule(const std::vector<std::uint8_t>& bytes, std::string& error);
void FreeModule(Module* module);
// Puts the module back at its start, as it was loaded: what it renders next is its first frames
// again, sample for sample.
void RewindModule(Module* module);

// Another player of the same module, from its start (the tempo stream beside the music rendered
// ahead); null when it cannot be made.
Module* CopyModule(const Module* module);
// Puts the module at `seconds` from its start (to the frame at `format`'s rate), at `tempo` times
// its own tempo with its pitch kept: what it renders next begins there.
void PlaceModule(Module* module, const PcmFormat& format, double seconds, double tempo);
// The tempo alone, from the next block on.
void SetModuleTempo(Module* module, double tempo);

// Renders the next `frames` frames into `out` (frames * FrameBytes(format) bytes). Mono is the
// module's own mono mix; with more than two channels the first two carry the stereo mix and the
// rest stay silent. 8-bit samples keep the top 8 bits of the 16-bit mix. The frames are the same
// however the calls cut the music (one module keeps one format from its load to its end).
void RenderModule(Module* module, const PcmFormat& format, std::uint8_t* out, std::size_t frames);
