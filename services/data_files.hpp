// SPDX-License-Identifier: MIT
#pragma once
// Data files: raw bytes and palettes, looked up in the data directory without regard to case.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
// following links) count. The directory is listed once, at the first file looked up in it after
// it was set (a directory of many other files would otherwise be read again for every file):
// what is added to it later under another letter case is not seen.
std::string FindDataFile(const std::string& name);
// How many times the data directory has been listed since it was set (the tests hold a run to
// one listing).
int DataDirectoryListings();

// True when two data file names are the same without regard to letter case.
bool SameDataFileName(std::string_view a, std::string_view b);
// A directory entry whose name may be a data file's, and whether it is a regular file (after
// following links).
struct DataFileCandidate {
  std::string name;
  bool regular = false;
};
// Which of `candidates` data file `name` finds, by FindDataFile's rule (the entries of other
// names are passed over): its index, or -1 when none is a regular file of that name.
int ChooseDataFile(const std::string& name, const std::vector<DataFileCandidate>& candidates);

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

// Told by each reader of a data file (the loaders, the music) once it has read `bytes` of it,
// from the start, under the name it asked for.
void NoteDataFileRead(const std::string& name, std::size_t bytes);
// For the tests that hold the data check to what a run reads: `recorder` is told of every data
// file read, as NoteDataFileRead is. Null: nobody is.
using DataReadRecorder = void (*)(const std::string& name, std::size_t bytes);
void RecordDataReads(DataReadRecorder recorder);
