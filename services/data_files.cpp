// SPDX-License-Identifier: MIT
#include "services/data_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "machine/display.hpp"
#include "base/lifecycle.hpp"
#include "base/message_text.hpp"
#include "services/fatal_error.hpp"
#include "services/segment_pool.hpp"
#include "base/program_name.hpp"

namespace {
// The data directory; set at start-up by SetDataDirectory.
std::string dataDirectory = ".";

// The program's own data set and whether it is the installed one; set by SetOwnDataSet.
std::string ownDataSet;
bool ownSetInstalled = false;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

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

int OpenOrFail(const std::string& name) {
  std::string why;
  const int fd = OpenDataFile(name, why);
  if (fd < 0) FatalError("File not found: \"" + name + "\"" + why + "\r\n");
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
}
}  // namespace

void SetDataDirectory(const std::string& dir) { dataDirectory = dir; }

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
  std::error_code ec;
  const fs::path dir = dataDirectory;
  std::vector<std::string> matches;
  // Only regular files (links followed) are data files: a directory, a device, a pipe or a
  // dangling link under a matching name is passed over, so it cannot hide a file beside it.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (!SameIgnoringCase(entry, name) || !IsRegularFile(dir / entry)) continue;
    if (entry == name) return (dir / entry).string();
    matches.push_back(entry);
  }
  if (matches.empty()) return {};
  std::sort(matches.begin(), matches.end());
  return (dir / matches.front()).string();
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
  const std::string path = FindDataFile(name);
  errno = ENOENT;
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
  std::uint8_t bytes[768];
  ReadExactly(fd, name, bytes, sizeof bytes);
  SendPalette(bytes);
}
