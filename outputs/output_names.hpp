// SPDX-License-Identifier: MIT
#pragma once
// Where the run's outputs write, by name: the place each output's file takes, so that two outputs
// never write one file; the temporary name an output is written under, and the name a capture
// cut short by an interrupt is kept under, both within the file system's limit on a name; and the
// form in which a name is handed to the encoder, which reads some names as addresses or options.
#include <string>
#include <vector>

// What an output writes under its path: one file, or numbered pictures (NNNNNN.png) in a
// directory, and for a capture the music (music.wav) beside them; or screenshots
// (screenshot-NNNN.png) in a directory.
enum class OutputShape { kFile, kFrameDirectory, kCaptureDirectory, kScreenshotDirectory };

struct OutputClaim {
  const char* option;  // the option that names it, for the message
  std::string path;    // as the user gave it
  OutputShape shape;
};

// The first pair of outputs that would write the same file: the line that says so (without the
// program's prefix), or empty when every output has a place of its own. Devices such as /dev/null
// take any number of outputs; a pipe, or a regular file reached through /dev/stdout, takes one.
std::string OutputClash(const std::vector<OutputClaim>& claims);

// True when the path names a stream the user has opened or a device (a path in /dev or /proc, or
// one that ends at a device, a pipe or a socket): written directly, never under a temporary name.
bool NamesAStream(const std::string& path);

// The name an output is written under before it is renamed into place: `target` + ".PID.partial"
// (+ "-N" before ".partial" for the Nth retry), with the file name shortened to fit the limit on a
// name's length in its directory.
std::string TemporaryName(const std::string& target, long pid, int attempt);

// The name a capture cut short by an interrupt is kept under: "STEM.interrupted.EXT" beside the
// final name, "STEM.interrupted-N.EXT" for the Nth retry, shortened to fit like TemporaryName.
std::string InterruptedName(const std::string& target, int attempt);

// The name in the form the encoder takes as a plain file name whatever it holds (a colon, a
// leading '-').
std::string EncoderFileName(const std::string& path);
