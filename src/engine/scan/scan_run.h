// One scan run: builds the file list, loads the search list, scans every line of every file and
// writes scanprt.txt, scanprt.csv and scanstat.txt. The main window, dhbatch and the tests drive
// this one call and see the run through a ScanObserver.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scan/matcher.h"
#include "engine/shell/file_walk.h"
#include "engine/shell/result.h"
#include "engine/source/copybook.h"
#include "engine/source/scan_names.h"
#include "engine/source/source_format.h"

namespace datehunt {

class HitStream;

// Everything a run reads from the windows, taken once at its start: the names to scan (files,
// walk, single_file: ScanNames; a walk runs on a thread of its own, so that the first files are
// scanned while it goes on), and how they are scanned.
struct ScanRequest : ScanNames {
  std::string data_dir;  // folder of user.txt, scan.txt and the outputs
  // The comment test: a line whose character at comment_column (1 to 999) is the code's first
  // character, and whose next character is the code's second unless that is a space, is
  // bypassed. Column 0 or a blank code bypasses nothing.
  size_t comment_column = 0;
  std::array<char, 2> comment_code{' ', ' '};
  // Each file's lines are tested from its ENVIRONMENT DIVISION on: from the first line that
  // holds ENVIRONMENT with DIVISION on it or on an earlier line.
  bool from_environment_division = false;
  FuzzyBoxes fuzzy;
  SourceOptions source;  // how files are read and which part of a line is matched
  // Where the copybooks of COPY statements are found; with no folder COPY is not followed.
  CopybookOptions copybooks;
  unsigned jobs = 1;  // files scanned at once; the outputs are the same for every value
  // With more than one job, a file larger than this is split into line-aligned chunks of about
  // this size, scanned at once, where every line is matched on its own (whole lines, no
  // ENVIRONMENT DIVISION gate, no copybooks, bytes read as they are, lines ending
  // at line ends). 0: kDefaultChunkBytes.
  uint64_t chunk_bytes = 0;
  std::string terms_file;  // the search list to load; empty: user.txt in data_dir
  bool reports = true;     // write scanprt.txt, scanprt.csv, scanstat.txt and scanfmt.txt
  // When set, every hit is also written there, file by file in file order; the run calls its
  // Begin once the search list is loaded, and the caller its Finish after a normal end.
  HitStream* hit_stream = nullptr;
  // Set from another thread to stop the run at the next line; the run then ends as cancelled,
  // its unfinished outputs discarded and the previous outputs left as they were.
  const std::atomic<bool>* cancel = nullptr;
};

inline constexpr uint64_t kDefaultChunkBytes = 32 << 20;
// The run returns the memory its threads freed to the system once chunks of split files of this
// many bytes of source were written since it last did.
inline constexpr uint64_t kReturnMemoryBytes = 16 << 20;

enum class ScanEnd {
  kNormal,     // EndRun, normal end
  kError,      // EndRun, error end, after a message
  kCancelled,  // stopped through ScanRequest::cancel
};

struct ScanTotals {
  uint64_t files_listed = 0;
  uint64_t files_scanned = 0;     // files that could be opened and read to their end
  uint64_t files_unreadable = 0;  // files opened whose reading failed; they are not in the report
  uint64_t lines = 0;
  uint64_t hits = 0;
  uint64_t replaced_hits = 0;  // hits only under the REPLACING of a COPY, not in HITS
  std::string report_path;     // scanprt.txt
};

// The start of the progress line that tells of a COPY statement that could not be followed
// (a copybook or library not found, a cycle, too deep a nesting); the run goes on.
inline constexpr std::string_view kCopyWarningPrefix = "Copybook warning: ";

// The sink of a run's events. They arrive in file order whatever ScanRequest::jobs is, on the
// thread that called ScanRun.
class ScanObserver {
 public:
  virtual ~ScanObserver() = default;
  // Scanning of NAME (the whole file name) begins: the window clears LIST1 and adds the name.
  virtual void FileStarted(std::string_view name) { (void)name; }
  // How file NAME was read: its format and encoding, told before its FileStarted or Progress.
  virtual void FileRead(std::string_view name, const SourceFacts& facts) {
    (void)name;
    (void)facts;
  }
  // A progress line for LIST1 ("Start Processing", " File not found: ...", ...), whole; the
  // window keeps its first 64 characters.
  virtual void Progress(std::string_view line) { (void)line; }
  // A message box: TEXT with TITLE ("DATEHUNT : Error message").
  virtual void Message(std::string_view text, std::string_view title) {
    (void)text;
    (void)title;
  }
  // Counts for a progress bar: files finished of all listed, lines read so far.
  virtual void Counts(uint64_t files_done, uint64_t files_total, uint64_t lines) {
    (void)files_done;
    (void)files_total;
    (void)lines;
  }
  // The run is over; nothing follows.
  virtual void Finished(ScanEnd end, const ScanTotals& totals) {
    (void)end;
    (void)totals;
  }
};

// LoadFileList: the names to scan as one list (ScanNames::List), scan.txt the one in
// REQUEST.data_dir. A missing or empty scan.txt ends the run with its message.
Result<std::vector<std::string>> LoadFileList(const ScanRequest& request);

// Files scanned at once when nothing else is asked for: every core, up to kScanJobsCap. More
// workers than that measured no faster on the bench corpus (bench/RESULTS.md): the files'
// records are written in file order by one thread and one writer per output, which further
// workers only wait for, and each worker adds to the memory the run needs.
inline constexpr unsigned kScanJobsCap = 12;
unsigned DefaultScanJobs();

// Runs one scan to its end and reports how it ended.
ScanEnd ScanRun(const ScanRequest& request, ScanObserver& observer);

}  // namespace datehunt
