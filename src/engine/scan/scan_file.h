// The scan of one file: reads it (format, encoding, a chunk of it), applies the comment and
// ENVIRONMENT DIVISION gates and the REPLACE statements, matches its lines, and tells a FileSink
// what it finds; with copybooks followed it also gathers the file's COPY statements.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formats/run_record.h"
#include "engine/scan/copy_report.h"
#include "engine/scan/file_sink.h"
#include "engine/scan/line_matcher.h"
#include "engine/scan/scan_chunks.h"
#include "engine/scan/scan_outputs.h"
#include "engine/scan/scan_run.h"
#include "engine/shell/read_fault.h"
#include "engine/source/copy_statement.h"
#include "engine/source/source_reader.h"

namespace datehunt {

struct TermTable;

// Records are written out (or, by a worker, handed to the writers or spilled) in pieces of about
// this size.
constexpr size_t kFlushBytes = 1 << 20;

// The gates and the matcher of a run, shared read-only by every file.
struct RunSettings {
  const TermTable* table = nullptr;
  std::vector<HitEntry> hit_entries;  // per table entry
  FuzzyBoxes boxes;
  size_t comment_column = 0;  // 0: no comment test
  std::array<char, 2> comment_code{' ', ' '};
  bool from_environment_division = false;
  SourceOptions source;
  const SourceReading* reading = nullptr;
  bool reports = true;
  HitStream* stream = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  std::string also_found_line;  // the second heading line of every file
};

// Auto format decides from this many lines at a file's beginning.
constexpr size_t kFormatHeadLines = 200;

RunSettings SettingsOf(const ScanRequest& request, const TermTable& table);

inline bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

inline bool IsCommentLine(std::string_view line, const RunSettings& s) {
  auto at = [&](size_t column) { return column <= line.size() ? line[column - 1] : ' '; };
  if (at(s.comment_column) != s.comment_code[0]) return false;
  return s.comment_code[1] == ' ' || at(s.comment_column + 1) == s.comment_code[1];
}

// How a copybook's lines are read: as the lines around the COPY statement that first includes
// it were, in the same format, with the ENVIRONMENT DIVISION gate where it stood there.
struct CopyContext {
  SourceFormat format = SourceFormat::kWhole;
  bool environment_seen = false;
  bool division_seen = false;
};

struct FoundCopy {
  CopyStatement statement;
  CopyContext context;
  std::vector<std::vector<Replacement>> replace;  // the REPLACE sets in force, the first first
};

// The REPLACING of one inclusion and the REPLACE statements in force at it, under which a
// copybook's lines are matched once more: LEVELS applied in order.
struct ReplacingWork {
  size_t inclusion = 0;
  std::vector<std::vector<Replacement>> levels;
};

// What the scan of a file does when copybooks are followed: it finds the file's COPY
// statements and keeps the lines of its hits; a copybook starts in the context of its first
// COPY and has its lines matched under the REPLACING of its inclusions too.
struct CopyWork {
  bool copybook = false;
  CopyContext start;
  std::vector<ReplacingWork> replacing;
  std::vector<std::string> included_by;  // the programs known to include the copybook
  int folder_error = 0;  // a folder a walk could not read, listed in a file's place (WalkedFile)
};

struct FileScan {
  bool opened = false;
  // When not opened: why, as OpenFailureText tells it ("File not found: NAME", "Cannot open
  // NAME: REASON").
  std::string open_failure;
  bool cancelled = false;
  // A walked file that failed the binary-file test when it was read: it is left out of the run
  // as the walk would have left it out, with no records, no events and not counted.
  bool binary = false;
  uint64_t lines = 0;
  uint64_t hits = 0;
  FileStamp stamp;  // the file's size and modification time when it was opened
  SourceFacts facts;
  std::vector<FoundCopy> copies;
  std::vector<CopyHit> hit_lines;
  std::vector<ReplacedHit> replaced;  // hits only under an inclusion's REPLACING
  std::vector<DeletedHit> deleted;    // hits that an inclusion's REPLACING takes away
  // Set when a read failed: "Cannot read NAME: REASON", also when the file changed while it was
  // read. The file's records are then dropped and it counts as not scanned, never as a file that
  // ended where the error struck.
  std::string read_error;
  // The lines cut to kMaxSourceLine characters, and the number of the first of them (0: none).
  uint64_t cut_lines = 0;
  uint64_t first_cut_line = 0;
};

// The read error of file NAME that changed while it was read.
inline std::string ChangedError(const std::string& name) {
  return "Cannot read " + name + ": " + std::string(kChangedWhileRead);
}

inline bool SameStamp(const FileStamp& a, const FileStamp& b) {
  return a.size == b.size && a.modified_ns == b.modified_ns;
}

// What a walk told of a name it handed to the scan.
struct FeedMarks {
  bool test_binary = false;  // the scan tests whether the file is binary (WalkedFile)
  int folder_error = 0;      // the name is a folder the walk could not read (WalkedFile)
};

// Scans the file NAME and tells SINK what it finds: how it is read, every line while SINK wants
// them, each hit, its end, or why it cannot be opened. Whenever the records SINK holds grow past
// a size (kFlushBytes at first) after a hit, FLUSH takes what it writes out of them and returns
// the size they may grow to before the next call. WORK, when given, is what the scan does for
// copybooks. CHUNK, when given, is the part of the file to scan. MARKS: what the walk told of the
// name.
FileScan ScanFile(const std::string& name, const RunSettings& s, LineMatcher& matcher,
                  const CopyWork* work, FileSink& sink, const std::function<size_t()>& flush,
                  const ChunkLines* chunk = nullptr, const FeedMarks& marks = {});

}  // namespace datehunt
