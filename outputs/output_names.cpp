// SPDX-License-Identifier: MIT
#include "outputs/output_names.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>

#include "base/message_text.hpp"

namespace fs = std::filesystem;

namespace {
// A file's place, the directory's real path and the name in it: what a created file takes. The
// name's own link is not followed (an output replaces a link, never writes through it).
struct Place {
  fs::path dir;
  std::string name;
  bool stream = false;  // written directly: then `id` says which file
  dev_t dev = 0;
  ino_t ino = 0;
  bool shareable = false;  // a character device: any number of outputs may write it
};

fs::path RealDirectory(fs::path dir) {
  if (dir.empty()) dir = ".";
  // "DIR/" is DIR.
  while (!dir.has_filename() && dir.has_relative_path()) dir = dir.parent_path();
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(dir, ec);
  return (ec ? fs::absolute(dir, ec) : real).lexically_normal();
}

Place PlaceOf(const std::string& path) {
  Place p;
  struct stat st {};
  if (NamesAStream(path) && stat(path.c_str(), &st) == 0) {
    p.stream = true;
    p.dev = st.st_dev;
    p.ino = st.st_ino;
    p.shareable = S_ISCHR(st.st_mode);
    return p;
  }
  const fs::path given(path);
  p.dir = RealDirectory(given.parent_path());
  p.name = given.filename().string();
  if (p.name.empty() || p.name == "." || p.name == "..") {
    // A directory's own name: its place is the directory itself.
    const fs::path real = RealDirectory(given);
    p.dir = real.parent_path();
    p.name = real.filename().string();
  }
  return p;
}

bool SamePlace(const Place& a, const Place& b) {
  if (a.stream || b.stream)
    return a.stream && b.stream && a.dev == b.dev && a.ino == b.ino && !a.shareable;
  return a.dir == b.dir && a.name == b.name;
}

bool IsFrameName(const std::string& name) {
  const std::size_t digits = name.size() >= 4 ? name.size() - 4 : 0;
  if (digits < 6 || name.compare(digits, 4, ".png") != 0) return false;
  for (std::size_t i = 0; i < digits; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

bool IsScreenshotName(const std::string& name) {
  const std::string head = "screenshot-", tail = ".png";
  if (name.size() < head.size() + 4 + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  for (std::size_t i = head.size(); i < name.size() - tail.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// True when the directory output `dir` writes a file at `file`'s place.
bool DirectoryWrites(const OutputClaim& dir, const Place& file) {
  if (file.stream || file.dir != RealDirectory(dir.path)) return false;
  if (dir.shape == OutputShape::kScreenshotDirectory) return IsScreenshotName(file.name);
  return IsFrameName(file.name) ||
         (dir.shape == OutputShape::kCaptureDirectory && file.name == "music.wav");
}

bool Clash(const OutputClaim& a, const OutputClaim& b) {
  const bool aFile = a.shape == OutputShape::kFile, bFile = b.shape == OutputShape::kFile;
  // Two directories of pictures write the same numbered names; a file in a directory's place
  // takes the directory's name.
  if (aFile && bFile) return SamePlace(PlaceOf(a.path), PlaceOf(b.path));
  if (!aFile && !bFile) {
    // Screenshots and numbered pictures have names of their own.
    const bool aShots = a.shape == OutputShape::kScreenshotDirectory;
    const bool bShots = b.shape == OutputShape::kScreenshotDirectory;
    return aShots == bShots && RealDirectory(a.path) == RealDirectory(b.path);
  }
  const OutputClaim& dir = aFile ? b : a;
  const Place file = PlaceOf(aFile ? a.path : b.path);
  return DirectoryWrites(dir, file) || SamePlace(file, PlaceOf(dir.path));
}

// /proc/PID/fd/N: the link to a file that the process has open.
bool IsOpenFileLink(const fs::path& at) {
  const std::string text = at.lexically_normal().string();
  if (text.rfind("/proc/", 0) != 0) return false;
  const std::size_t fd = text.find("/fd/", 6);
  if (fd == std::string::npos || text.find('/', 6) != fd) return false;
  const std::string n = text.substr(fd + 4);
  return !n.empty() && n.find_first_not_of("0123456789") == std::string::npos;
}

std::size_t NameLimit(const fs::path& dir) {
  const long limit = pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

// `stem` cut so that stem + tail fits the limit, never inside a multi-byte character.
std::string Fit(std::string stem, const std::string& tail, std::size_t limit) {
  if (stem.size() + tail.size() <= limit) return stem + tail;
  std::size_t keep = limit > tail.size() ? limit - tail.size() : 0;
  while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) --keep;
  stem.resize(keep);
  return stem + tail;
}

std::string Beside(const fs::path& target, const std::string& stem, const std::string& tail) {
  const fs::path dir = target.parent_path();
  const std::string name = Fit(stem, tail, NameLimit(dir));
  return dir.empty() ? name : (dir / name).string();
}
}  // namespace

bool NamesAStream(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return true;
  // /dev/stdout and the like: links to a file the process holds open, whatever that file is.
  fs::path at = RealDirectory(fs::path(path).parent_path()) / fs::path(path).filename();
  for (int hop = 0; hop < 8; ++hop) {
    if (IsOpenFileLink(at)) return true;
    std::error_code ec;
    if (!fs::is_symlink(at, ec)) return false;
    const fs::path next = fs::read_symlink(at, ec);
    if (ec) return false;
    at = next.is_absolute() ? next : RealDirectory(at.parent_path()) / next;
    at = RealDirectory(at.parent_path()) / at.filename();
  }
  return false;
}

std::string OutputClash(const std::vector<OutputClaim>& claims) {
  for (std::size_t i = 0; i < claims.size(); ++i)
    for (std::size_t j = i + 1; j < claims.size(); ++j) {
      if (!Clash(claims[i], claims[j])) continue;
      const bool files =
          claims[i].shape == OutputShape::kFile && claims[j].shape == OutputShape::kFile;
      return std::string(claims[i].option) + " " + MessageQuoted(claims[i].path) + " and " +
             claims[j].option + " " + MessageQuoted(claims[j].path) + " both write " +
             (files ? "the same file" : "the same files") + "; give each output a place of its own";
    }
  return {};
}

std::string TemporaryName(const std::string& target, long pid, int attempt) {
  std::string tail(1, '.');
  tail += std::to_string(pid);
  if (attempt > 0) tail.append(1, '-').append(std::to_string(attempt));
  tail += ".partial";
  return Beside(target, fs::path(target).filename().string(), tail);
}

std::string InterruptedName(const std::string& target, int attempt) {
  const fs::path t(target);
  std::string tail = ".interrupted";
  if (attempt > 0) tail.append(1, '-').append(std::to_string(attempt + 1));
  tail += t.extension().string();
  return Beside(target, t.stem().string(), tail);
}

std::string EncoderFileName(const std::string& path) { return "file:" + path; }
