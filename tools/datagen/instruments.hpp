// SPDX-License-Identifier: MIT
#pragma once
// The module's instruments, synthesised from nothing but arithmetic: no recorded sound goes in.
// Drums are played at C-4, where they sound at their own point rate. Every pitched instrument
// holds a whole number of points per cycle at the tuning of C-4 (261.63 Hz), so a note
// written in the pattern sounds at its own pitch, and a looped part repeats whole cycles of
// every oscillator in it, so the loop joins without a seam.
#include "tools/datagen/s3m_writer.hpp"

namespace instruments {

s3m::Sample Kick();     // a sine that falls in pitch, with a short click
s3m::Sample Snare();    // a tuned body under a burst of bright noise
s3m::Sample HiHat();    // a short metallic tick
s3m::Sample Crash();    // a long wash of metallic noise
s3m::Sample Bass();     // a bright pluck that settles into a round, looped tone
s3m::Sample Pad();      // three detuned, softened saws with a soft swell, looped
s3m::Sample Lead();     // two slightly detuned saw-square voices, looped
s3m::Sample Pluck();    // a harp-like pluck for the arpeggios, not looped
s3m::Sample Bell();     // a soft mallet tone with a short strike, not looped
s3m::Sample Flute();    // a breathy flute: a few soft partials under a puff of air, looped
s3m::Sample Chip();     // a bright pulse wave whose width swells and shrinks, looped
s3m::Sample Clap();     // three quick bursts of noise and a short tail
s3m::Sample OpenHat();  // a hi-hat left to ring
s3m::Sample Tom();      // a round drum that falls in pitch, tuned so notes set its pitch
s3m::Sample Riser();    // two bars of noise that swells and brightens: the build into a scene

}  // namespace instruments
