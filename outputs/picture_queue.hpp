// SPDX-License-Identifier: MIT
#pragma once
// Indexed PNG pictures encoded on every core and written in the order they were queued, by the
// thread that queues them: a picture sequence is as fast as the machine's cores, and a failed
// write is the first failure in event order, reported as WritePngOrEnd reports it.
#include <cstdint>
#include <string>
#include <vector>

#include "outputs/output_file.hpp"

// Called on the queuing thread right after a picture is written, with the bytes queued beside it
// (the event's music, say, so that what goes with a picture is written in the same order).
using AfterPicture = void (*)(const std::vector<std::uint8_t>& beside);

// Queues a copy of the screen and palette to be written as `path`, and of `beside` for `after`.
// When every slot is taken, the oldest picture is written first (waiting for its encoding). Ends
// the run when a write fails.
void QueuePicture(const std::string& path, const std::uint8_t* screen, const std::uint8_t* palette6,
                  const std::vector<std::uint8_t>& beside, AfterPicture after);
// Writes every queued picture (on the way out, from a shut-down hook); false, and `failed` says
// which picture and why, at the first that cannot be written.
bool WriteQueuedPictures(OutputFile& failed);
