// SPDX-License-Identifier: MIT
#pragma once
// The capture (--record): one picture per display event in the capture range, each the event's
// screen under its palette, and the music of the same events beside it. A video file (.mp4,
// .mkv, .webm) is made by the encoder (capture_encoder); a directory receives numbered indexed
// PNG files and music.wav.
#include "outputs/capture_request.hpp"

// Registers the capture as a consumer of the display events, the taker of the music, and its
// shut-down hook, which completes it.
void StartCapture(const CaptureRequest& request);
