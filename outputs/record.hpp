#pragma once
// The capture (--record): one picture per display event in the capture range, each the event's
// screen under its palette, and the music of the same events beside it. A video file (.mp4,
// .mkv, .webm) is encoded by the ffmpeg program, fed over two pipes (raw frames at exactly
// 70 per second, raw samples); a directory receives numbered indexed PNG files and music.wav.
#include <cstdint>

// Display event `k` has been recorded with this screen and palette.
void RecordEvent(std::int64_t k, const std::uint8_t* screen, const std::uint8_t* palette);
// Scene `number` starts (for the progress bar).
void NoteRecordScene(int number);
