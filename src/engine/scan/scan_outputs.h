// The outputs of a scan: scanprt.txt (the report), scanprt.csv (its comma-delimited copy),
// scanstat.txt (lines and hits per file) and scanfmt.txt (how each file was read). The records of
// one file are built into FileRecords, so that files scanned at once can be written in file order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/scan/file_sink.h"
#include "engine/scan/hit.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/result.h"

namespace datehunt {

// The parts of every hit record of one search entry, built once per run: the found line of the
// report and the entry's field of the comma-delimited row.
struct HitEntry {
  std::string found_line;  // "Found --> " and the entry, without trailing spaces, with its LF
  std::string csv_field;   // the entry as a quoted field, followed by its comma
};

HitEntry MakeHitEntry(std::string_view entry);

// The parts of the records of every hit on one line, built once for the line and written for
// each entry that hits it: the report's text line with its line end and the separator line, and
// the comma-delimited row from its line number field on, with the row's end.
struct HitLine {
  std::string text_line;
  std::string csv_tail;
};

// Builds LINE of SOURCE_LINE (as read), line LINE_NUMBER of its file: the text line is the line
// number, two spaces and the first 100 characters of the source line in upper case, without
// trailing spaces.
void MakeHitLine(HitLine& line, uint64_t line_number, std::string_view source_line);

// The records of one scanned file, appended as lines ended by EndRecord (LF ends).
struct FileRecords {
  std::string report;
  std::string csv;
  std::string stats;
  std::string names;     // the whole names of the files, one a line (scannames.txt)
  uint64_t hits = 0;     // the hits of the file so far
  std::string csv_name;  // the file's quoted name field and its comma, set by WriteFileHeading
  std::string scratch;
  HitLine line;  // of the line whose hits are being written

  size_t size() const { return report.size() + csv.size() + stats.size() + names.size(); }
  // Drops the records once they have been written out; the hit count stays.
  void ClearText() {
    report.clear();
    csv.clear();
    stats.clear();
    names.clear();
  }
  void Clear() {
    ClearText();
    hits = 0;
  }
};

// The three heading lines of file NAME, the second one ALSO_FOUND_LINE (AlsoFoundLine of the
// report's path), and NAME's line of the whole names; the hits that follow are NAME's.
void WriteFileHeading(FileRecords& out, std::string_view name, std::string_view also_found_line);

// One hit of ENTRY on LINE, a line of the file of the last heading. Adds one to the file's hits
// and writes the found line, the text line, the comma-delimited row and the separator.
inline void WriteHit(FileRecords& out, const HitEntry& entry, const HitLine& line) {
  ++out.hits;
  out.report.append(entry.found_line).append(line.text_line);
  out.csv.append(out.csv_name).append(entry.csv_field).append(line.csv_tail);
}

// The hits that follow are those of file NAME, whose heading is written already (a file read in
// chunks, the first of which wrote it).
void ContinueFile(FileRecords& out, std::string_view name);

// The statistics record of file NAME with LINE_COUNT lines and the hits counted so far.
void WriteFileStatistics(FileRecords& out, std::string_view name, uint64_t line_count);

// The sink of the report, its comma-delimited copy, the statistics and the whole names for one
// file NAME (or one chunk of it) that builds its records into OUT: the heading (the FIRST piece of
// the file; the others continue it), each hit, and the statistics record at the end of a WHOLE
// file (a split file's are written once all its chunks are read).
class ReportSink final : public FileSink {
 public:
  ReportSink(FileRecords& out, const std::vector<HitEntry>& entries, std::string_view name,
             std::string_view also_found_line, bool first, bool whole)
      : out_(out),
        entries_(entries),
        name_(name),
        also_found_line_(also_found_line),
        first_(first),
        whole_(whole) {}

  void Begin(const SourceFacts&) override {
    if (first_) {
      WriteFileHeading(out_, name_, also_found_line_);
    } else {
      ContinueFile(out_, name_);
    }
  }
  void AddHit(uint64_t line_number, const Hit& hit, std::string_view line,
              std::string_view) override {
    if (line_number != line_of_) {
      MakeHitLine(out_.line, line_number, line);
      line_of_ = line_number;
    }
    WriteHit(out_, entries_[hit.entry], out_.line);
  }
  void End(uint64_t lines) override {
    if (whole_) WriteFileStatistics(out_, name_, lines);
  }
  void Unreadable(std::string_view) override {}
  size_t held() const override { return out_.size(); }

 private:
  FileRecords& out_;
  const std::vector<HitEntry>& entries_;
  std::string_view name_;
  std::string_view also_found_line_;
  bool first_;
  bool whole_;
  uint64_t line_of_ = 0;  // the line of out_.line
};

// Writes the bytes handed to it into FILE, in the order handed, on a thread of its own, so that
// the threads that make the bytes never wait on the file while it has room in its queue. Bytes
// can be taken back from a mark on (a file whose read failed part-way); those already written
// are then cut off the file. Bytes are handed by one thread at a time: a thread that hands them
// after another must be ordered after it (a mutex or a join).
class OutputWriter {
 public:
  explicit OutputWriter(AtomicFile& file);
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;
  // Writes what is queued and ends the thread.
  ~OutputWriter();

  // Queues a copy of BYTES.
  void Write(std::string_view bytes);
  // Queues BYTES without copying them and leaves BYTES empty, with the room of earlier bytes when
  // the writer has some to give back. Waits while the queue is full.
  void Hand(std::string& bytes);
  // Where the bytes handed next will stand: a mark for DropFrom.
  uint64_t Mark() const;
  // Drops every byte handed after MARK.
  void DropFrom(uint64_t mark);

 private:
  struct Piece {
    std::string bytes;
    bool cut = false;  // cut the file back to its size at AT
    uint64_t at = 0;   // where the piece's bytes begin, from the first byte handed
  };
  void Push(std::string&& bytes);
  void Run();

  AtomicFile& file_;
  const uint64_t base_;  // the file's size when the writer began
  mutable std::mutex mutex_;
  std::condition_variable work_;    // pieces queued, or the end
  std::condition_variable room_;    // the queue shrank
  std::deque<Piece> queue_;         // guarded by mutex_
  std::vector<std::string> spare_;  // emptied pieces with their room; guarded by mutex_
  size_t queued_ = 0;               // bytes in queue_; guarded by mutex_
  uint64_t handed_ = 0;             // bytes handed, less those dropped; guarded by mutex_
  uint64_t taken_ = 0;              // where the bytes taken for writing end; guarded by mutex_
  bool stop_ = false;               // guarded by mutex_
  bool cut_queued_ = false;         // a cut is queued; guarded by mutex_
  std::thread thread_;
};

// The open outputs of a run: the three files, the whole names of the scanned files
// (scannames.txt), the source formats (scanfmt.txt), the copybook report (copyprt.txt,
// copyprt.csv) and its run record (scanrun.txt), one set. Each is written beside its file and
// replaces it only when the run closes them; outputs dropped unclosed leave the previous files
// as they were.
class ScanOutputs {
 public:
  // Opens the seven outputs and the run record in DIR and writes the comma-delimited heading, the
  // run title and the blank line. The error names the file that could not be opened.
  static Result<ScanOutputs> OpenScanOutputs(const DataDir& dir);

  // Writes RECORDS out, taking their bytes, and leaves them empty.
  void Append(FileRecords& records);
  // The report and its comma-delimited copy are written by threads of their own; the other
  // files by the caller.
  OutputWriter& report() { return *report_writer_; }
  OutputWriter& csv() { return *csv_writer_; }
  AtomicFile& stats() { return stats_; }
  AtomicFile& names() { return names_; }
  AtomicFile& formats() { return formats_; }
  AtomicFile& copy_report() { return copy_report_; }  // copyprt.txt
  AtomicFile& copy_csv() { return copy_csv_; }        // copyprt.csv
  AtomicFile& record() { return record_; }
  // The line that every file heading of this report holds second.
  const std::string& also_found_line() const { return also_found_line_; }

  // Puts the files in place as one set: scanprt.txt, scanprt.csv, scanstat.txt, the whole names,
  // scanfmt.txt, copyprt.txt, copyprt.csv and the run record last.
  Status CloseScanOutputs();

  // Starts the writers of the report and its comma-delimited copy, once the outputs are where
  // they stay (they are not moved after this).
  void StartWriters();

 private:
  ScanOutputs(std::string dir, AtomicFile report, AtomicFile csv, AtomicFile stats,
              AtomicFile names, AtomicFile formats, AtomicFile copy_report, AtomicFile copy_csv,
              AtomicFile record, std::string also_found_line)
      : dir_(std::move(dir)),
        report_(std::move(report)),
        csv_(std::move(csv)),
        stats_(std::move(stats)),
        names_(std::move(names)),
        formats_(std::move(formats)),
        copy_report_(std::move(copy_report)),
        copy_csv_(std::move(copy_csv)),
        record_(std::move(record)),
        also_found_line_(std::move(also_found_line)) {}

  std::string dir_;
  AtomicFile report_;
  AtomicFile csv_;
  AtomicFile stats_;
  AtomicFile names_;
  AtomicFile formats_;
  AtomicFile copy_report_;
  AtomicFile copy_csv_;
  AtomicFile record_;
  std::string also_found_line_;
  // Declared last, so that dropped outputs end their writers before their files.
  std::unique_ptr<OutputWriter> report_writer_;  // of report_
  std::unique_ptr<OutputWriter> csv_writer_;     // of csv_
};

}  // namespace datehunt
