// SPDX-License-Identifier: MIT
#pragma once
// Data files: raw bytes and palettes, looked up in the data directory without regard to case.
#include <cstddef>
#include <cstdint>
#include <string>

#include "services/data_file_list.hpp"

// A data directory that does not exist (or is not a directory) ends the program at once with
// exit code 1 and one line that says so, before any sound set-up or window.
void CheckDataDirectory();

// For a data file that is not found: a line on standard error after the program's last message,
// naming the directory looked in and, when that is not the generated data set, the way to it.
void NoteDataFileNotFound();

void LoadRaw(std::uint16_t handle, std::uint16_t size, const std::string& name);
void LoadPalette(const std::string& name);
// The scenes' loads, each by its entry in the scene's list of files.
inline void LoadRaw(std::uint16_t handle, const DataFileRead& file) {
  LoadRaw(handle, file.bytes, file.name);
}
inline void LoadPalette(const DataFileRead& file) { LoadPalette(file.name); }

// Told once at start-up (--data): where the data files are; the current directory until then.
void SetDataDirectory(const std::string& dir);
// Told by the entry point: the program's own data set (the build tree's generated set, or the
// installed program's), which the line after a data file not found names as the way out.
void SetOwnDataSet(const std::string& dir, bool installed);

// The path of a data file in the data directory: an exact-case match wins, otherwise the first
// case-insensitive match in sorted order; empty when there is none. Only regular files (after
// following links) count.
std::string FindDataFile(const std::string& name);

// Opens a file for reading when it is a regular file (after following links); -1 otherwise,
// with errno ENOENT for what is no regular file, or why the file could not be opened
// (EACCES: the user may not read it). Never blocks, whatever the path names.
int OpenRegularFile(const std::string& path);
// Opens data file `name` of the data directory for reading: its descriptor, or -1 with `why`
// set (OpenFailureDetail's text) and the way to the generated data set noted for the end.
int OpenDataFile(const std::string& name, std::string& why);
// Why a data file could not be opened, for its error line: empty when it is not there (or is no
// regular file), otherwise " (Permission denied)" and the like.
std::string OpenFailureDetail(int err);
// Reads until `size` bytes or the end of the file; false on a read error (errno set). `got`
// says how many bytes arrived.
bool ReadUpTo(int fd, std::uint8_t* out, std::size_t size, std::size_t& got);
