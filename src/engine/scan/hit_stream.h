// The machine-readable copy of a run's hits: JSON Lines, SARIF 2.1.0 or RFC 4180 CSV, written as
// the run goes, file by file in file order, each hit with its fingerprint and, against a
// baseline, whether it is new.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scan/baseline.h"
#include "engine/scan/copy_report.h"
#include "engine/scan/file_sink.h"
#include "engine/scan/fingerprint.h"
#include "engine/scan/hit.h"
#include "engine/scan/scan_run.h"
#include "engine/scan/scan_spill.h"
#include "engine/shell/result.h"

namespace datehunt {

struct TermTable;

enum class HitFormat { kJsonLines, kSarif, kCsv };

// The file: URI of ABSOLUTE_PATH ('/'-separated; a Windows path with its drive letter first),
// percent-encoded but for unreserved characters and '/'.
std::string FileUri(std::string_view absolute_path);

struct HitStreamSettings {
  HitFormat format = HitFormat::kJsonLines;
  std::string source_root;  // fingerprints and SARIF URIs are relative to it; empty: current
  std::string tool_name = "DATEHUNT";
  std::string tool_version;
  std::string information_uri;  // SARIF: the tool's home page; empty: none
  bool elapsed = true;          // the summary gives the run's elapsed time
  // Marks each hit new or unchanged; in SARIF, its hits not found again are results marked
  // absent after the run's own.
  const Baseline* baseline = nullptr;
};

// A hit that exists only under the REPLACING of a COPY statement, reported for the file that
// holds the statement (a program, or a copybook that other files include) at the statement's
// line, with the copybook and the copybook's line it comes from.
struct ReplacedStreamHit {
  std::string path;          // the file of the COPY statement
  uint64_t line_number = 0;  // the COPY statement's line
  std::string copybook;
  uint64_t copybook_line = 0;
  std::vector<std::string> included_by;  // when PATH is a copybook: the programs that include it
  std::string text;                      // the copybook line's program text after the replacement
  Hit hit;                               // the words that made it hit, in TEXT
};

// A program's figures with and without its copybooks, for the summary.
struct ProgramStreamFigures {
  std::string path;
  ProgramCopyFigures figures;
};

// What a stream counted over the run.
struct HitStreamTotals {
  uint64_t files_listed = 0;
  uint64_t files_unreadable = 0;
  uint64_t hits = 0;
  uint64_t replaced_hits = 0;   // hits only under REPLACING, not in HITS
  uint64_t distinct_lines = 0;  // lines with at least one hit
  uint64_t new_hits = 0;
  uint64_t unchanged = 0;
  uint64_t absent = 0;  // baseline hits that this run did not find
};

// The bytes and counts of one file, built on the thread that scans it.
struct StreamFileRecords {
  std::string text;
  uint64_t hits = 0;
  uint64_t distinct_lines = 0;
  uint64_t new_hits = 0;
  uint64_t unchanged = 0;
  bool unreadable = false;
  std::string unreadable_text;    // of a file that could not be opened: why (OpenFailureText)
  std::vector<uint32_t> matched;  // baseline indexes this file's hits were found under
  bool spill_failed = false;      // hits kept in a temporary file could not be read back

  void Clear() { *this = StreamFileRecords(); }
};

class HitStream {
  // The output formats, one type each (hit_stream.cpp).
  struct MatchFields;
  struct ReplacedFields;
  class StreamFormat;
  class JsonLinesFormat;
  class SarifFormat;
  class CsvFormat;

 public:
  // WRITE takes the stream's bytes in order and says whether they were written.
  HitStream(HitStreamSettings settings, std::function<bool(std::string_view)> write);
  ~HitStream();
  HitStream(const HitStream&) = delete;
  HitStream& operator=(const HitStream&) = delete;

  // The run's search table; writes the head of the output.
  void Begin(const TermTable& table);

  // The records of one file, built by a worker; every call but the constructor appends to OUT.
  // As the sink of a file's scan, Begin tells Opened and ReadAs.
  class FileHits final : public FileSink {
   public:
    FileHits(const HitStream& stream, std::string_view name, StreamFileRecords& out);
    void Begin(const SourceFacts& facts) override {
      if (chunk_ && !first_) return;
      Opened(FormatText(facts), facts.encoding, facts.line_ends);
      if (!chunk_) ReadAs(facts.format);
    }
    bool WantsLines() const override { return !decided_ && !chunk_; }
    bool Line(std::string_view line) override {
      if (chunk_) return false;
      if (!decided_ && !FixedFormatLine(line)) Decide(false);
      return !decided_;
    }
    // The file scanned is one chunk of a file split in chunks, the one after LINES_BEFORE lines,
    // the FIRST (which writes the begin record) and the LAST (the end record) of them or neither.
    // Its hits wait, as the records of Keep, for FinishChunk. Before Begin.
    void InChunk(bool first, bool last, uint64_t lines_before) {
      chunk_ = true;
      first_ = first;
      last_ = last;
      lines_before_ = lines_before;
    }
    // What the chunks of a file hand on, from one to the next in file order: the occurrences the
    // fingerprints count and the file's hits so far.
    struct Carry {
      std::optional<FileFingerprints> fingerprints;
      uint64_t hits = 0;
    };
    // After the scan of the chunk, once those before it are finished (their CARRY, which this
    // hands on): formats the chunk's hits, FIXED what every line of the file decided
    // (FixedFormatLine), and after the last chunk the file's end.
    void FinishChunk(bool fixed, Carry& carry);
    size_t held() const override { return out_.text.size(); }
    // The file is open and read in FORMAT and ENCODING with LINE_ENDS (as scanfmt.txt names
    // them): the JSON Lines begin record. A file that cannot be opened gets one with its path
    // only, from Unreadable.
    void Opened(std::string_view format, std::string_view encoding, std::string_view line_ends);
    // The file is read in FORMAT (kWhole when it is read as whole lines): which part of its
    // lines its fingerprints are made of (FingerprintAreaOf). Before the first hit.
    void ReadAs(SourceFormat format);
    // Line: every line read, before it is tested; a line that is not fixed-format decides the
    // file.
    // HIT of LINE, line LINE_NUMBER of the file, with the ranges the matcher found.
    // RAW, when given, is the line's bytes in the file, of which LINE is the decoded text (a
    // file read as UTF-8): the records then give RAW, and their offsets and columns are RAW's.
    void AddHit(uint64_t line_number, const Hit& hit, std::string_view line,
                std::string_view raw = {}) override;
    // The file is a copybook that PROGRAMS include, directly or through other copybooks: each
    // JSON Lines match record names them in "included_by".
    void IncludedBy(const std::vector<std::string>& programs);
    // Called whenever the records grew past FLUSH_AT outside a hit (when the hits that waited for
    // the file's decision are written); returns the size they may grow to next. Outlives this.
    void FlushWith(const std::function<size_t()>& flush) { flush_ = &flush; }
    void End(uint64_t lines) override;
    // The file could not be opened, for the reason TEXT tells ("File not found: NAME").
    void Unreadable(std::string_view text) override;

   private:
    friend class JsonLinesFormat;
    friend class SarifFormat;
    friend class CsvFormat;
    void Decide(bool fixed);
    // The hits waiting for the decision, each appended to pending_ as a record of its own.
    void Keep(uint64_t line_number, const datehunt::Hit& hit, std::string_view line,
              std::string_view raw, bool has_raw);
    // Formats the records of BYTES that are whole, from AT on; AT is left at the first that is not.
    void FormatKept(std::string_view bytes, size_t& at);
    void Format(uint64_t line_number, const datehunt::Hit& hit, std::string_view line,
                std::string_view raw, bool has_raw);

    const HitStream& stream_;
    std::string_view name_;
    std::string uri_;
    bool uri_relative_ = false;
    StreamFileRecords& out_;
    bool fixed_ = true;
    bool decided_ = false;
    // The hits that wait for the decision (Keep); past 1 MiB they go to pending_spill_.
    std::string pending_;
    Spill pending_spill_;
    FileFingerprints fingerprints_;
    uint64_t last_line_ = 0;
    // Scratch kept from hit to hit.
    std::string path_json_;    // the name as JSON data
    std::string included_by_;  // the "included_by" member of the match records, or empty
    std::string text_;         // the fingerprint text
    // The line whose fingerprint text and quoted text (as the format writes it) are text_ and
    // line_text_: built once for every hit on the line.
    uint64_t text_of_line_ = 0;
    std::string line_text_;
    const std::function<size_t()>* flush_ = nullptr;
    size_t flush_at_ = 0;
    // Of a chunk (InChunk).
    bool chunk_ = false;
    bool first_ = false;
    bool last_ = false;
    uint64_t lines_before_ = 0;
    uint64_t lines_ = 0;  // the chunk's, from End
  };

  // In file order, on the run's thread: the bytes of a file and then its counts.
  void Write(std::string_view bytes);
  void FileDone(const StreamFileRecords& records);
  // Instead of FileDone: file NAME was opened but could not be read to its end, REASON says why
  // ("Cannot read NAME: ..."); its records are dropped and it is told as a file not scanned.
  // BEGUN: its begin record was written already.
  void FileFailed(std::string_view name, std::string_view reason, bool begun);
  // A run that followed COPY statements, after its last file: the hits that exist only under
  // REPLACING, written now, and the figures of every program, written with the totals.
  void CopybookResults(const std::vector<ReplacedStreamHit>& replaced,
                       std::vector<ProgramStreamFigures> programs);
  // The tail of the output with the run's totals; ELAPSED in seconds.
  void Finish(const ScanTotals& totals, double elapsed);

  // False once a write failed.
  bool ok() const { return ok_; }
  const HitStreamTotals& totals() const { return totals_; }
  const HitStreamSettings& settings() const { return settings_; }

 private:
  // SARIF with a baseline: a result marked absent for each baseline hit not found again.
  void AbsentResults();

  HitStreamSettings settings_;
  std::unique_ptr<StreamFormat> format_;  // of settings_.format
  std::function<bool(std::string_view)> write_;
  bool ok_ = true;
  const TermTable* table_ = nullptr;     // valid until the scan run ends, before Finish
  std::vector<uint32_t> rule_of_entry_;  // SARIF: the rule of each table entry
  std::unordered_map<std::string, uint32_t> rule_by_entry_;  // and of each entry's text
  std::string root_;                                         // absolute source root, ending in '/'
  HitStreamTotals totals_;
  std::vector<bool> matched_;             // baseline indexes found so far
  std::vector<std::string> not_scanned_;  // SARIF: why each file not scanned was not
  bool first_result_ = true;
  bool copybooks_ = false;  // CopybookResults was called
  std::vector<ProgramStreamFigures> programs_;
};

}  // namespace datehunt
