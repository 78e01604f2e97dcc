// SPDX-License-Identifier: MIT
#pragma once
// --check-data: every file a whole run reads, looked up in a data directory as a run looks it
// up, with what the run reads of it, what it holds and what is wrong, all at once. The list is
// the scenes' own lists of the files they load (and the music module), so it cannot tell a
// different story from the run; the check reads nothing but the directory's listing and the
// files' sizes and bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One read a whole run makes of a data file, in the order the run makes them.
struct RunRead {
  std::string name;         // as the run asks for it (the file is found without regard to case)
  std::uint64_t bytes = 0;  // the bytes read from the file's start; the module: all it holds
  int scene = 0;            // the scene (1 to 7) that reads it; 0: the music, at start-up
};
// Every read of a whole run: the music module (read when a sound card is described), then each
// scene's files in order.
std::vector<RunRead> ReadsOfAWholeRun();

// What an entry of the directory is, links followed.
enum class EntryKind { kRegular, kDirectory, kLinkToNothing, kPipe, kDevice, kSocket, kOther };

// One entry of a data directory's listing, as far as the caller has looked at it: its name, what
// it is and its size; for a regular file, why it cannot be read (an errno value; 0 when it can
// or was not tried), and what its bytes give when they were read.
struct ListedEntry {
  std::string name;
  EntryKind kind = EntryKind::kRegular;
  std::uint64_t size = 0;
  int error = 0;
  std::optional<std::uint32_t> crc;          // CRC-32 of all its bytes
  std::optional<std::uint64_t> moduleBytes;  // the module: the bytes its header describes
};

enum class Verdict { kGood, kMissing, kShort, kNotRegular, kUnreadable, kCount };

// One file a whole run reads, and what the listing says of it.
struct FileCheck {
  std::vector<std::string> names;  // the names the run asks for it by, first asked first
  std::string found;               // the entry the run would take ("" when none)
  std::uint64_t reads = 0;         // the most any read takes of it (the module: needs)
  bool wholeFile = false;          // the module: the run reads all it holds
  std::uint64_t holds = 0;
  std::vector<int> scenes;  // the scenes that read it, 0 standing for the music
  Verdict verdict = Verdict::kMissing;
  std::string detail;  // what the entry is instead, why it cannot be read, or the module's need
  // Whether the file holds the generated data set's bytes; unknown when they were not read or
  // the build holds no checksums.
  std::optional<bool> generated;
};

struct DataCheck {
  std::vector<FileCheck> files;  // in the order a run first reads them
  std::array<int, static_cast<std::size_t>(Verdict::kCount)> counts{};  // files of each verdict
  int Count(Verdict v) const { return counts[static_cast<std::size_t>(v)]; }
  std::optional<bool> generatedSet;  // every file good and as generated; unknown: see above
  int exitCode = 0;  // 0: a whole run reads every file; 1: one is missing or unreadable; else 100
};

// The check of a listing: the page passes the names and sizes of a picked folder's files, the
// program what it found in the directory. Entries of names no run asks for are passed over.
DataCheck CheckListing(const std::vector<ListedEntry>& listing);
// The report: a heading line naming `where`, one line per file, one summary line.
std::string DataCheckReport(const std::string& where, const DataCheck& check);

// Lists directory `dir`, checks it and prints the report on standard output; ends the program
// with the check's exit code (1 when the directory cannot be listed, 5 when the report cannot be
// written). Opens no window and no sound device.
[[noreturn]] void CheckDataDirectoryAndEnd(const std::string& dir);

// For the web page (exported from its WebAssembly build): `listing` holds one line per file of
// a picked folder, "SIZE NAME" (the size in bytes, a blank, the name); the result is the report
// CheckDataDirectoryAndEnd prints, followed by a last line "exit N" with its exit code. The text
// stays valid until the next call.
extern "C" const char* lumen_check_listing(const char* listing);
