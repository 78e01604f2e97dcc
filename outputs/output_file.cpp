// SPDX-License-Identifier: MIT
#include "outputs/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/lifecycle.hpp"
#include "base/message_text.hpp"
#include "outputs/output_names.hpp"
#include "base/program_name.hpp"

namespace fs = std::filesystem;

namespace {
// The extensions of the files the demo reads from its data directory, in lower case.
constexpr const char* kDataExtensions[] = {".raw", ".col", ".tab", ".s3m"};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool HasDataExtension(const fs::path& name) {
  const std::string ext = Lower(name.extension().string());
  for (const char* e : kDataExtensions)
    if (ext == e) return true;
  return false;
}

bool OpenDirect(OutputFile& out, const std::string& path) {
  // Non-blocking, so a pipe without a reader fails instead of waiting for one.
  out.fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (out.fd < 0) {
    out.error = errno;
    return false;
  }
  const int flags = fcntl(out.fd, F_GETFL);
  if (flags >= 0) fcntl(out.fd, F_SETFL, flags & ~O_NONBLOCK);
  return true;
}

// Created, never opened: an entry that appears under the temporary name (a link put there, a
// file of another run) is passed over for the next name.
bool OpenTemporary(OutputFile& out, const std::string& target) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    out.temp = TemporaryName(target, getpid(), attempt);
    out.fd = open(out.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out.fd >= 0) return true;
    if (errno != EEXIST) break;
  }
  out.error = errno;
  out.temp.clear();
  return false;
}

bool Fail(OutputFile& out, int err) {
  if (out.error == 0) out.error = err ? err : EIO;
  return false;
}
}  // namespace

namespace {
bool OpenPlace(OutputFile& out, const std::string& path) {
  if (path.empty()) return Fail(out, ENOENT);
  // "NAME/" names a directory, never a file.
  if (path.back() == '/') return Fail(out, EISDIR);
  if (NamesAStream(path)) return OpenDirect(out, path);
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Fail(out, EISDIR);
    // A file the user may not write is not replaced either.
    struct stat entry {};
    if (lstat(path.c_str(), &entry) == 0 && S_ISREG(entry.st_mode) &&
        access(path.c_str(), W_OK) != 0)
      return Fail(out, errno);
  }
  // A link under the final name is replaced by the new file: what it points to is never written.
  return OpenTemporary(out, path);
}
}  // namespace

bool OpenOutput(OutputFile& out, const std::string& path) {
  out = OutputFile{};
  out.path = path;
  out.opened = OpenPlace(out, path);
  return out.opened;
}

bool OutputOpen(const OutputFile& out) { return out.fd >= 0; }

bool WriteOutput(OutputFile& out, const void* data, std::size_t n) {
  if (out.fd < 0 || out.error) return Fail(out, EBADF);
  const auto* p = static_cast<const std::uint8_t*>(data);
  bool giveUpWhenFull = false;
  while (n > 0) {
    // Once the program has been asked to end, a pipe that takes nothing more is given up
    // instead of waited on (a regular file never makes a write wait).
    if (!giveUpWhenFull && QuitRequested()) {
      const int flags = fcntl(out.fd, F_GETFL);
      if (flags >= 0) fcntl(out.fd, F_SETFL, flags | O_NONBLOCK);
      giveUpWhenFull = true;
    }
    const ssize_t got = write(out.fd, p, n);
    if (got < 0) {
      if (errno == EINTR && !QuitRequested()) continue;
      // Interrupted by the request to end: the output is given up, not failed.
      if (errno == EINTR || errno == EAGAIN) return Fail(out, QuitRequested() ? EINTR : errno);
      return Fail(out, errno);
    }
    if (got == 0) return Fail(out, ENOSPC);
    p += got;
    n -= static_cast<std::size_t>(got);
    out.written += static_cast<std::uint64_t>(got);
  }
  return true;
}

bool WriteOutputAt(OutputFile& out, std::uint64_t offset, const void* data, std::size_t n) {
  if (out.fd < 0) return Fail(out, EBADF);
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (n > 0) {
    const ssize_t got = pwrite(out.fd, p, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Fail(out, got < 0 ? errno : ENOSPC);
    p += got;
    n -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

void TruncateOutput(OutputFile& out, std::uint64_t size) {
  if (out.fd >= 0 && OutputSeekable(out)) {
    if (ftruncate(out.fd, static_cast<off_t>(size)) != 0) Fail(out, errno);
  }
}

bool OutputSeekable(const OutputFile& out) {
  struct stat st {};
  return out.fd >= 0 && fstat(out.fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool CommitOutput(OutputFile& out) {
  if (out.fd < 0) return Fail(out, EBADF);
  const int fd = out.fd;
  out.fd = -1;
  if (close(fd) != 0 && errno != EINTR) Fail(out, errno);
  if (out.error) return false;
  if (!out.temp.empty()) {
    if (std::rename(out.temp.c_str(), out.path.c_str()) != 0) return Fail(out, errno);
    out.temp.clear();
  }
  return true;
}

void AbandonOutput(OutputFile& out, bool keepPartial) {
  if (out.fd >= 0) close(out.fd);
  out.fd = -1;
  if (!keepPartial && !out.temp.empty()) {
    unlink(out.temp.c_str());
    out.temp.clear();
  }
}

std::string OutputErrorText(int err) {
  // The system's words for these name the mechanism, not what the user has to change.
  if (err == ENXIO) return "the pipe has no reader";
  if (err == EPIPE) return "the reader has gone (broken pipe)";
  return std::strerror(err ? err : EIO);
}

std::string OutputFailureText(const OutputFile& out, const std::string& what) {
  std::string text = MessageLead() + "cannot write " + what + " " + MessageQuoted(out.path) + ": " +
                     OutputErrorText(out.error);
  if (!out.temp.empty()) text += " (what was written is in " + MessageQuoted(out.temp) + ")";
  return text + "\n";
}

namespace {
// The directories MakeOutputDirectory made for the run's outputs, each after the one above it.
std::vector<std::string> madeDirectories;

// An empty directory of the run's own making is no output: it goes again, the deepest first
// (rmdir leaves one that holds anything).
void RemoveEmptyMadeDirectories() {
  for (auto it = madeDirectories.rbegin(); it != madeDirectories.rend(); ++it) rmdir(it->c_str());
  madeDirectories.clear();
}
}  // namespace

bool MakeOutputDirectory(const std::string& dir, std::error_code& ec) {
  AddShutdownHook(RemoveEmptyMadeDirectories);
  fs::path at;
  for (const fs::path& part : fs::path(dir)) {
    if (part.empty()) continue;
    at /= part;
    struct stat st {};
    if (stat(at.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    if (mkdir(at.c_str(), 0777) == 0) {
      madeDirectories.push_back(at.string());
    } else if (errno != EEXIST) {
      ec = std::error_code(errno, std::generic_category());
      return false;
    }
  }
  if (!fs::is_directory(dir, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
  return !ec;
}

bool PathNamesDataFile(std::string path, const std::string& dataDir) {
  // "NAME/" is read as NAME wherever a file of that name is opened.
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::error_code ec;
  const fs::path dir = fs::weakly_canonical(dataDir.empty() ? "." : dataDir, ec);
  if (ec) return false;
  const fs::path out = fs::weakly_canonical(path, ec);
  if (ec) return false;
  if (out.parent_path() == dir && HasDataExtension(out.filename())) return true;
  // The same file under another name (a hard link, or a link from elsewhere).
  struct stat target {};
  if (stat(out.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) return false;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st {};
    if (!HasDataExtension(it->path().filename())) continue;
    if (stat(it->path().c_str(), &st) == 0 && st.st_dev == target.st_dev &&
        st.st_ino == target.st_ino)
      return true;
  }
  return false;
}

void OutputFailed(const std::string& text, bool interrupted) {
  if (ProgramEnding()) {
    if (!interrupted) ReportCloseFailure(ExitCode::kOutputFailure, MessageStream::kErr, text);
    return;
  }
  if (interrupted) EndProgram(ExitCode::kSuccess);
  EndProgram(ExitCode::kOutputFailure, MessageStream::kErr, text);
}

void OutputFailed(const OutputFile& out, const std::string& what) {
  OutputFailed(OutputFailureText(out, what), out.error == EINTR && QuitRequested());
}

void OutputCannotStart(const OutputFile& out, const std::string& what) {
  // A write that failed after a good open (a WAV file's header, say) is a failed write.
  if (out.opened) OutputFailed(out, what);
  EndProgram(ExitCode::kUsage, MessageStream::kErr,
             MessageLead() + "cannot write " + what + " " + MessageQuoted(out.path) + ": " +
                 OutputErrorText(out.error) + "\nsee --help\n");
}
