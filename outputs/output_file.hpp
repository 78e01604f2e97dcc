// SPDX-License-Identifier: MIT
#pragma once
// Files the run writes (the trace, frame dumps, the WAV file). Each is written under a temporary
// name beside its final one and renamed into place once complete, so that a run that fails never
// leaves a half-written file under the final name, and a user's file is replaced only by a
// complete one. A path that names a device or a pipe (/dev/null, /dev/stdout) is written
// directly. Every write and the close are checked; a failure is the output's own exit code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

struct OutputFile {
  int fd = -1;
  std::string path;           // the final name, as the user gave it
  std::string temp;           // where the bytes go until the commit; empty when written directly
  int error = 0;              // errno of the first failure, 0 while everything went well
  std::uint64_t written = 0;  // bytes WriteOutput has handed to the file
  bool opened = false;        // the open succeeded: a later failure is one of writing
};

// Opens `path` for writing; false with `out.error` set when it cannot. Never blocks (a pipe
// without a reader is a failure, ENXIO). A path that names a stream (a device, a pipe,
// /dev/stdout) is written directly; any other output is a new file under a temporary name, and a
// link under the final name is replaced by it, never written through.
bool OpenOutput(OutputFile& out, const std::string& path);
// Writes all `n` bytes at the end; false (and `out.error`) on failure. Nothing is written after
// a failure.
bool WriteOutput(OutputFile& out, const void* data, std::size_t n);
// Writes over bytes already written, at `offset` (headers completed at the end).
bool WriteOutputAt(OutputFile& out, std::uint64_t offset, const void* data, std::size_t n);
// Cuts the file to `size` bytes; a file written directly is left as it is.
void TruncateOutput(OutputFile& out, std::uint64_t size);
// True when the file can be written over in place (a regular file, not a device or a pipe).
bool OutputSeekable(const OutputFile& out);
// Closes the file and renames it into place; false (and `out.error`) on failure, after which the
// bytes written stay under the temporary name.
bool CommitOutput(OutputFile& out);
// Closes the file after a failure; the temporary file is removed unless `keepPartial`.
void AbandonOutput(OutputFile& out, bool keepPartial);
bool OutputOpen(const OutputFile& out);

// The one line that reports a failed output: the file, the error and, when the bytes written were
// kept, where they are.
std::string OutputFailureText(const OutputFile& out, const std::string& what);
// What went wrong, in the user's terms: "the pipe has no reader" for ENXIO, and so on.
std::string OutputErrorText(int err);

// An output that cannot be written: ends the run with ExitCode::kOutputFailure and `text` on
// standard error, or, on the program's way out, turns a success into that failure. A write cut
// short because a signal asked the program to end (`interrupted`) is no failure: the run ends with
// code 0, or keeps how it was already ending.
void OutputFailed(const std::string& text, bool interrupted = false);
// The same for `out` (`what`: "the trace", ...); a write cut short by the request to end is no
// failure.
void OutputFailed(const OutputFile& out, const std::string& what);
// An output named on the command line (the trace, the timing file, the WAV file, the video, the
// music of a capture) that could not be made or opened: the run ends with ExitCode::kUsage, as
// for every such output, whenever the open comes.
[[noreturn]] void OutputCannotStart(const OutputFile& out, const std::string& what);

// Makes the directory `dir` of an output of pictures (frames, a capture) where it is missing, with
// the directories above it, like mkdir -p; false with `ec` set when it cannot be made. Those it
// made and the run left empty (it ended before its first picture) are removed on the way out.
bool MakeOutputDirectory(const std::string& dir, std::error_code& ec);

// True when `path` resolves to a file of the data directory that the demo reads (a name with a
// data file's extension there, in any letter case, or the same file under another name).
bool PathNamesDataFile(std::string path, const std::string& dataDir);
