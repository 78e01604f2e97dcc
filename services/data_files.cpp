// SPDX-License-Identifier: MIT
#include "services/data_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <tuple>
#include <vector>

#include "machine/display.hpp"
#include "base/lifecycle.hpp"
#include "base/message_text.hpp"
#include "services/fatal_error.hpp"
#include "services/segment_pool.hpp"
#include "base/program_name.hpp"

// The palette loader reads a file's first bytes as the display palette.
static_assert(kPaletteFileBytes == std::tuple_size_v<Palette>);

namespace {
// The data directory; set at start-up by SetDataDirectory.
std::string dataDirectory = ".";

// The program's own data set and whether it is the installed one; set by SetOwnDataSet.
std::string ownDataSet;
bool ownSetInstalled = false;

// The names of the data directory's entries, one after the other, where each of them starts
// (and, last, where the last one ends), and whether they have been read; cleared when the
// directory is set. One block of text, not a string per name: a directory of many files costs
// the run little memory.
std::string listing;
std::vector<std::size_t> listingStarts;
bool listed = false;
// How many times the data directory has been read since it was set; for DataDirectoryListings.
int listings = 0;
// Told of every data file read; set by RecordDataReads (tests only).
DataReadRecorder readRecorder = nullptr;

// Letter case as the data file names have it: ASCII, the same on every machine and in every
// locale.
char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

namespace fs = std::filesystem;

// The data directory as a user recognises it.
std::string DataDirectoryText() {
  const std::string& dir = dataDirectory;
  std::error_code ec;
  if (dir == ".")
    return "the current directory (" + MessageEscaped(fs::current_path(ec).string()) + ")";
  return MessageQuoted(dir);
}

// How to run on the program's own data set, when the data directory is another one and that set
// is there: "; the generated data set is in build/data: run with --data build/data", or for the
// installed program "; its installed data set is in DIR: run without --data".
std::string OwnSetHint() {
  const fs::path own = ownDataSet;
  std::error_code ec;
  if (own.empty() || !fs::is_directory(own, ec)) return {};
  if (fs::equivalent(dataDirectory, own, ec)) return {};
  if (ownSetInstalled)
    return "; its installed data set is in " + own.string() + ": run without --data";
  // Short when run from near the build (the repository's root gives build/data).
  std::string shown = own.string();
  const fs::path relative = fs::relative(own, fs::current_path(ec), ec);
  if (!ec && !relative.empty() && relative.string().rfind("..", 0) != 0) shown = relative.string();
  return "; the generated data set is in " + shown + ": run with --data " + shown;
}

// After a data file that ends the run: the way to see all that is wrong with the set at once.
void NoteCheckData() {
  AddEndingNote(MessageLead() + "run with --check-data to see every file at once\n");
}

int OpenOrFail(const std::string& name) {
  std::string why;
  const int fd = OpenDataFile(name, why);
  if (fd < 0) {
    NoteCheckData();
    FatalError("File not found: \"" + name + "\"" + why + "\r\n");
  }
  return fd;
}

bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// A file that holds fewer bytes than asked for, or fails while read or closed, ends the program.
[[noreturn]] void ReadFailed(const std::string& name, std::size_t requested, std::size_t held,
                             int err) {
  const std::string text =
      err != 0 ? MessageLead() + "error " + std::to_string(err) + " reading data file \"" + name +
                     "\": " + std::strerror(err) + "\n"
               : MessageLead() + "data file \"" + name +
                     "\" is too short: " + std::to_string(requested) +
                     " bytes requested, it holds " + std::to_string(held) + "\n";
  NoteCheckData();
  EndProgram(ExitCode::kShortRead, MessageStream::kErr, text);
}

void ReadExactly(int fd, const std::string& name, std::uint8_t* out, std::size_t size) {
  std::size_t got = 0;
  int err = 0;
  if (!ReadUpTo(fd, out, size, got)) err = errno ? errno : EIO;
  if (got < size) {
    close(fd);
    // A regular file read to its end holds exactly what was read.
    ReadFailed(name, size, got, err);
  }
  if (close(fd) != 0) ReadFailed(name, size, size, errno ? errno : EIO);
  NoteDataFileRead(name, size);
}

// Reads the data directory's names, once: false with `err` set when it cannot be read (it is
// then tried again at the next file).
bool ListDataDirectory(int& err) {
  if (listed) return true;
  ++listings;
  listing.clear();
  listingStarts.clear();
  DIR* dir = opendir(dataDirectory.c_str());
  if (!dir) {
    err = errno != 0 ? errno : EIO;
    return false;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    listingStarts.push_back(listing.size());
    listing += name;
  }
  err = errno;
  closedir(dir);
  if (err != 0) return false;
  listingStarts.push_back(listing.size());
  listed = true;
  return true;
}

// FindDataFile, with `err` set when the directory could not be read (0 otherwise).
std::string LookUpDataFile(const std::string& name, int& err) {
  err = 0;
  if (!ListDataDirectory(err)) return {};
  const fs::path dir = dataDirectory;
  std::vector<DataFileCandidate> candidates;
  for (std::size_t i = 0; i + 1 < listingStarts.size(); ++i) {
    const std::size_t start = listingStarts[i], length = listingStarts[i + 1] - start;
    if (length != name.size()) continue;
    const std::string_view entry(listing.data() + start, length);
    if (SameDataFileName(entry, name))
      candidates.push_back({std::string(entry), IsRegularFile(dir / entry)});
  }
  const int chosen = ChooseDataFile(name, candidates);
  return chosen < 0 ? std::string() : (dir / candidates[chosen].name).string();
}
}  // namespace

void SetDataDirectory(const std::string& dir) {
  dataDirectory = dir;
  listing.clear();
  listingStarts.clear();
  listed = false;
  listings = 0;
}

void SetOwnDataSet(const std::string& dir, bool installed) {
  ownDataSet = dir;
  ownSetInstalled = installed;
}

void NoteDataFileNotFound() {
  AddEndingNote(MessageLead() + "looked for it in " + DataDirectoryText() + OwnSetHint() + "\n");
}

void CheckDataDirectory() {
  const std::string& dir = dataDirectory;
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return;
  const bool exists = fs::exists(fs::symlink_status(dir, ec));
  EndProgram(ExitCode::kUseMemError, MessageStream::kErr,
             MessageLead() + "the data directory " + MessageQuoted(dir) + " " +
                 (exists ? "is not a directory" : "does not exist") + OwnSetHint() + "\n");
}

std::string FindDataFile(const std::string& name) {
  int err = 0;
  return LookUpDataFile(name, err);
}

int DataDirectoryListings() { return listings; }

bool SameDataFileName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Folded(a[i]) != Folded(b[i])) return false;
  return true;
}

int ChooseDataFile(const std::string& name, const std::vector<DataFileCandidate>& candidates) {
  // Only regular files (links followed) are data files: a directory, a device, a pipe or a
  // dangling link under a matching name is passed over, so it cannot hide a file beside it.
  int chosen = -1;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const DataFileCandidate& c = candidates[i];
    if (!c.regular || !SameDataFileName(c.name, name)) continue;
    if (c.name == name) return static_cast<int>(i);
    if (chosen < 0 || c.name < candidates[chosen].name) chosen = static_cast<int>(i);
  }
  return chosen;
}

int OpenRegularFile(const std::string& path) {
  // Non-blocking, so that a pipe put in the file's place is refused instead of waited on.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = ENOENT;
    return -1;
  }
  return fd;
}

int OpenDataFile(const std::string& name, std::string& why) {
  // A directory that cannot be read (no descriptor left for it, say) is the reason given.
  int err = 0;
  const std::string path = LookUpDataFile(name, err);
  errno = err != 0 ? err : ENOENT;
  const int fd = path.empty() ? -1 : OpenRegularFile(path);
  if (fd < 0) {
    why = OpenFailureDetail(errno);
    NoteDataFileNotFound();
  }
  return fd;
}

std::string OpenFailureDetail(int err) {
  if (err == 0 || err == ENOENT || err == ENOTDIR) return {};
  return std::string(" (") + std::strerror(err) + ")";
}

void NoteDataFileRead(const std::string& name, std::size_t bytes) {
  if (readRecorder) readRecorder(name, bytes);
}

void RecordDataReads(DataReadRecorder recorder) { readRecorder = recorder; }

bool ReadUpTo(int fd, std::uint8_t* out, std::size_t size, std::size_t& got) {
  got = 0;
  while (got < size) {
    const ssize_t n = read(fd, out + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

void LoadRaw(std::uint16_t handle, std::uint16_t size, const std::string& name) {
  const int fd = OpenOrFail(name);
  std::vector<std::uint8_t> bytes(size);
  ReadExactly(fd, name, bytes.data(), size);
  const SegView d = Seg(handle);
  for (std::size_t i = 0; i < bytes.size(); ++i) d[static_cast<std::uint16_t>(i)] = bytes[i];
}

void LoadPalette(const std::string& name) {
  const int fd = OpenOrFail(name);
  std::uint8_t bytes[kPaletteFileBytes];
  ReadExactly(fd, name, bytes, sizeof bytes);
  SendPalette(bytes);
}
