// SPDX-License-Identifier: MIT
#include "driver/data_check.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "base/lifecycle.hpp"
#include "base/program_name.hpp"
#include "base/scene_list.hpp"
#include "driver/scenes.hpp"
#include "driver/sequence.hpp"
#include "services/data_files.hpp"
#include "services/module_layout.hpp"
#include "services/music.hpp"

namespace {
namespace fs = std::filesystem;

// A file of the generated data set as the build wrote it.
struct GeneratedFile {
  const char* name;
  std::uint64_t size;
  std::uint32_t crc;  // CRC-32 of all its bytes
};

// The generated data set's files, made by the build from the set it generated; a build for
// another machine, which generates none, holds only the end of the list.
constexpr GeneratedFile kGeneratedSet[] = {
#include "generated_data_checksums.inc"
    {nullptr, 0, 0},
};
constexpr std::size_t kGeneratedFiles = std::size(kGeneratedSet) - 1;

const GeneratedFile* GeneratedFileNamed(const std::string& name) {
  for (std::size_t i = 0; i < kGeneratedFiles; ++i)
    if (SameDataFileName(kGeneratedSet[i].name, name)) return &kGeneratedSet[i];
  return nullptr;
}

// The report's last call's text, for lumen_check_listing.
std::string listingReport;

const char* KindText(EntryKind kind) {
  switch (kind) {
    case EntryKind::kDirectory:
      return "a directory";
    case EntryKind::kLinkToNothing:
      return "a link to nothing";
    case EntryKind::kPipe:
      return "a pipe";
    case EntryKind::kDevice:
      return "a device";
    case EntryKind::kSocket:
      return "a socket";
    case EntryKind::kRegular:
    case EntryKind::kOther:
      break;
  }
  return "of another kind";
}

// A file of a whole run while its reads are gathered: the entry the run takes, or (when it takes
// none) the entry of that name that is no regular file.
struct Gathered {
  FileCheck file;
  const ListedEntry* entry = nullptr;
  const ListedEntry* blocker = nullptr;
};

void AddOnce(std::vector<std::string>& names, const std::string& name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// The verdict on one file once all its reads are known.
void Judge(Gathered& g) {
  FileCheck& f = g.file;
  if (!g.entry) {
    f.verdict = g.blocker ? Verdict::kNotRegular : Verdict::kMissing;
    if (g.blocker) {
      f.found = g.blocker->name;
      f.detail =
          g.blocker->error != 0 ? std::strerror(g.blocker->error) : KindText(g.blocker->kind);
    }
    return;
  }
  const ListedEntry& e = *g.entry;
  f.holds = e.size;
  if (e.error != 0) {
    f.verdict = Verdict::kUnreadable;
    f.detail = std::strerror(e.error);
  } else if (f.wholeFile && e.size > kModuleLimitBytes) {
    f.verdict = Verdict::kUnreadable;
    f.detail = "larger than " + std::to_string(kModuleLimitBytes >> 20) + " MiB";
  } else {
    if (f.wholeFile) f.reads = e.moduleBytes.value_or(0);
    f.verdict = e.size < f.reads ? Verdict::kShort : Verdict::kGood;
  }
  if (kGeneratedFiles == 0) return;
  const GeneratedFile* generated = GeneratedFileNamed(f.names.front());
  if (!generated || generated->size != e.size)
    f.generated = false;
  else if (e.crc)
    f.generated = *e.crc == generated->crc;
}

std::string ReadByText(const std::vector<int>& scenes) {
  if (scenes.size() == 1 && scenes.front() == 0) return "the music";
  std::string text = scenes.size() == 1 ? "scene " : "scenes ";
  for (std::size_t i = 0; i < scenes.size(); ++i)
    text += (i ? ", " : "") + std::to_string(scenes[i]);
  return text;
}

std::string VerdictText(const FileCheck& f) {
  switch (f.verdict) {
    case Verdict::kGood:
      return f.generated == false ? "good (not the generated file)" : "good";
    case Verdict::kMissing:
      return "missing";
    case Verdict::kShort:
      return "short";
    case Verdict::kNotRegular:
      return "not a regular file (" + f.detail + ")";
    case Verdict::kUnreadable:
      return "unreadable (" + f.detail + ")";
    case Verdict::kCount:
      break;
  }
  return {};
}

std::string Count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string GeneratedSetText(const DataCheck& check) {
  if (check.generatedSet)
    return *check.generatedSet ? "the generated data set" : "not the generated data set";
  return kGeneratedFiles == 0
             ? "whether it is the generated data set is not known (this build holds no "
               "checksums of it)"
             : "whether it is the generated data set is not known (the files' bytes were not "
               "read)";
}

// What a regular file's bytes give: read as far as the check needs them (all of a module up to
// its limit, otherwise what the run reads or what the generated file holds, whichever is more),
// so that a huge file beside the set costs nothing.
void ReadEntry(const fs::path& path, std::uint64_t runReads, bool module, ListedEntry& e) {
  const int fd = OpenRegularFile(path.string());
  if (fd < 0) {
    e.error = errno;
    return;
  }
  struct stat st {};
  if (fstat(fd, &st) == 0) e.size = static_cast<std::uint64_t>(st.st_size);
  const GeneratedFile* generated = GeneratedFileNamed(e.name);
  std::uint64_t wanted = std::max<std::uint64_t>(runReads, generated ? generated->size : 0);
  if (module) wanted = e.size <= kModuleLimitBytes ? e.size : 0;
  std::vector<std::uint8_t> bytes(std::min(e.size, wanted));
  std::size_t got = 0;
  const bool read = ReadUpTo(fd, bytes.data(), bytes.size(), got);
  if (!read) e.error = errno != 0 ? errno : EIO;
  if (close(fd) != 0 && read) e.error = errno != 0 ? errno : EIO;
  if (e.error != 0) return;
  bytes.resize(got);
  if (got == e.size)
    e.crc = static_cast<std::uint32_t>(
        crc32(crc32(0, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
  if (module && got == e.size) e.moduleBytes = ModuleBytesNeeded(bytes);
}

// What a listed entry is, links followed, and its size; an entry that cannot be looked at is
// no regular file to a run either, and its error says why.
void Examine(const fs::path& path, ListedEntry& e) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    struct stat link {};
    const bool dangling = errno == ENOENT && lstat(path.c_str(), &link) == 0;
    e.kind = dangling ? EntryKind::kLinkToNothing : EntryKind::kOther;
    if (!dangling) e.error = errno;
    return;
  }
  e.size = static_cast<std::uint64_t>(st.st_size);
  if (S_ISREG(st.st_mode))
    e.kind = EntryKind::kRegular;
  else if (S_ISDIR(st.st_mode))
    e.kind = EntryKind::kDirectory;
  else if (S_ISFIFO(st.st_mode))
    e.kind = EntryKind::kPipe;
  else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
    e.kind = EntryKind::kDevice;
  else if (S_ISSOCK(st.st_mode))
    e.kind = EntryKind::kSocket;
  else
    e.kind = EntryKind::kOther;
}

[[noreturn]] void CannotList(const std::string& dir, int err) {
  EndProgram(ExitCode::kUseMemError, MessageStream::kErr,
             MessageLead() + "cannot list the data directory \"" + dir +
                 "\": " + std::strerror(err != 0 ? err : EIO) + "\n");
}
}  // namespace

std::vector<RunRead> ReadsOfAWholeRun() {
  std::vector<RunRead> reads{{kModuleName, 0, 0}};
  const SceneEntry* scenes = SceneSequence();
  for (int n = 1; n <= kSceneCount; ++n) {
    if (!scenes[n - 1].files) continue;
    for (const DataFileRead& f : scenes[n - 1].files()) reads.push_back({f.name, f.bytes, n});
  }
  return reads;
}

DataCheck CheckListing(const std::vector<ListedEntry>& listing) {
  std::vector<Gathered> files;
  for (const RunRead& read : ReadsOfAWholeRun()) {
    // The entry the run takes for this name, by the run's own rule.
    std::vector<DataFileCandidate> candidates;
    std::vector<const ListedEntry*> entries;
    for (const ListedEntry& e : listing)
      if (SameDataFileName(e.name, read.name)) {
        candidates.push_back({e.name, e.kind == EntryKind::kRegular});
        entries.push_back(&e);
      }
    const int chosen = ChooseDataFile(read.name, candidates);
    const ListedEntry* entry = chosen >= 0 ? entries[chosen] : nullptr;
    // Reads that find the same entry are one file; so are reads of one name that find none.
    auto it = std::find_if(files.begin(), files.end(), [&](const Gathered& g) {
      return entry ? g.entry == entry
                   : !g.entry && SameDataFileName(g.file.names.front(), read.name);
    });
    if (it == files.end()) {
      Gathered g;
      g.entry = entry;
      if (entry) g.file.found = entry->name;
      // Shown in its place when no regular file is: the one spelled as asked, or the first.
      for (const ListedEntry* e : entries)
        if (!g.blocker || e->name == read.name ||
            (g.blocker->name != read.name && e->name < g.blocker->name))
          g.blocker = e;
      files.push_back(g);
      it = files.end() - 1;
    }
    FileCheck& f = it->file;
    AddOnce(f.names, read.name);
    f.reads = std::max(f.reads, read.bytes);
    f.wholeFile = f.wholeFile || read.scene == 0;
    if (std::find(f.scenes.begin(), f.scenes.end(), read.scene) == f.scenes.end())
      f.scenes.push_back(read.scene);
  }
  DataCheck check;
  bool allGenerated = true, generatedKnown = true;
  for (Gathered& g : files) {
    Judge(g);
    std::sort(g.file.scenes.begin(), g.file.scenes.end());
    ++check.counts[static_cast<std::size_t>(g.file.verdict)];
    allGenerated = allGenerated && g.file.verdict == Verdict::kGood && g.file.generated != false;
    generatedKnown = generatedKnown && g.file.generated.has_value();
    check.files.push_back(g.file);
  }
  // A set that is not all there and good is not the generated one, whatever the checksums.
  if (!allGenerated)
    check.generatedSet = false;
  else if (generatedKnown)
    check.generatedSet = true;
  if (check.Count(Verdict::kMissing) + check.Count(Verdict::kNotRegular) +
          check.Count(Verdict::kUnreadable) >
      0)
    check.exitCode = ExitStatus(ExitCode::kUseMemError);
  else if (check.Count(Verdict::kShort) > 0)
    check.exitCode = ExitStatus(ExitCode::kShortRead);
  return check;
}

std::string DataCheckReport(const std::string& where, const DataCheck& check) {
  using Row = std::array<std::string, 6>;
  std::vector<Row> rows{{"file", "found", "reads", "holds", "read by", "verdict"}};
  for (const FileCheck& f : check.files) {
    std::string names;
    for (const std::string& n : f.names) names += (names.empty() ? "" : ", ") + n;
    const bool held = f.verdict != Verdict::kMissing && f.verdict != Verdict::kNotRegular;
    rows.push_back({names, f.found.empty() ? "-" : f.found,
                    f.wholeFile && f.reads == 0 ? "all" : std::to_string(f.reads),
                    held ? std::to_string(f.holds) : "-", ReadByText(f.scenes), VerdictText(f)});
  }
  std::array<std::size_t, 6> width{};
  for (const Row& r : rows)
    for (std::size_t c = 0; c < r.size(); ++c) width[c] = std::max(width[c], r[c].size());
  std::string text = "the files a whole run reads, in " + where + ":\n";
  for (const Row& r : rows) {
    std::string line;
    for (std::size_t c = 0; c < r.size(); ++c) {
      const std::string pad(width[c] - r[c].size(), ' ');
      const bool number = c == 2 || c == 3;  // the byte counts stand right-aligned
      line += (c ? "  " : "") + (number ? pad + r[c] : c + 1 < r.size() ? r[c] + pad : r[c]);
    }
    text += line + "\n";
  }
  std::string summary = Count(static_cast<int>(check.files.size()), "file", "files") + ": " +
                        std::to_string(check.Count(Verdict::kGood)) + " good, " +
                        std::to_string(check.Count(Verdict::kMissing)) + " missing, " +
                        std::to_string(check.Count(Verdict::kShort)) + " short";
  if (const int n = check.Count(Verdict::kNotRegular); n > 0)
    summary += ", " + Count(n, "not a regular file", "not regular files");
  if (const int n = check.Count(Verdict::kUnreadable); n > 0)
    summary += ", " + std::to_string(n) + " unreadable";
  return text + summary + "; " + GeneratedSetText(check) + "\n";
}

void CheckDataDirectoryAndEnd(const std::string& dir) {
  // A directory that is not there ends the check as it ends a run.
  SetDataDirectory(dir);
  CheckDataDirectory();
  std::vector<RunRead> reads = ReadsOfAWholeRun();
  std::vector<ListedEntry> listing;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    ListedEntry e;
    e.name = it->path().filename().string();
    // Only the entries a run may take are looked at.
    std::uint64_t runReads = 0;
    bool asked = false, module = false;
    for (const RunRead& r : reads)
      if (SameDataFileName(r.name, e.name)) {
        asked = true;
        module = module || r.scene == 0;
        runReads = std::max(runReads, r.bytes);
      }
    if (!asked) continue;
    Examine(it->path(), e);
    if (e.kind == EntryKind::kRegular) ReadEntry(it->path(), runReads, module, e);
    listing.push_back(e);
  }
  if (ec) CannotList(dir, ec.value());
  const DataCheck check = CheckListing(listing);
  const std::string text = DataCheckReport("\"" + dir + "\"", check);
  // The report is the check's output: one that cannot be written is a failure, not a result.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    EndProgram(ExitCode::kOutputFailure, MessageStream::kErr,
               MessageLead() + "cannot write the data check to standard output: " +
                   std::strerror(errno != 0 ? errno : EIO) + "\n");
  EndProgram(static_cast<ExitCode>(check.exitCode));
}

// Kept (and so exported from the WebAssembly build) though nothing here calls it.
extern "C" [[gnu::used]] const char* lumen_check_listing(const char* listing) {
  std::vector<ListedEntry> entries;
  const std::string text = listing ? listing : "";
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    // A line that is not "SIZE NAME" (or a size past any file's) names no file.
    const std::size_t space = line.find(' ');
    if (space == 0 || space > 19 || space + 1 >= line.size() ||
        line.find_first_not_of("0123456789") != space)
      continue;
    ListedEntry e;
    for (std::size_t i = 0; i < space; ++i) e.size = e.size * 10 + (line[i] - '0');
    e.name = line.substr(space + 1);
    entries.push_back(e);
  }
  const DataCheck check = CheckListing(entries);
  listingReport =
      DataCheckReport("the picked folder", check) + "exit " + std::to_string(check.exitCode) + "\n";
  return listingReport.c_str();
}
