/*
 * Turns the hand-over events of a run into its outputs, one sink class per output, each reached
 * through a factory at the end. Records and spills of a piece are taken from its slot in Piece,
 * whole-file figures arrive with FileEnds or FileUnreadable, and what needs the finished run is
 * written in RunEnds. The sinks share no state but the ScanOutputs they refer to. Closing those
 * outputs falls to the report sink's RunEnds, so sinks that still write to them in their own
 * RunEnds must be told first.
 */
#include "engine/scan/run_sinks.h"

#include <string>
#include <utility>

#include "engine/formats/scanfmt_layout.h"
#include "engine/scan/copy_report.h"
#include "engine/scan/copy_rounds.h"
#include "engine/scan/scan_pool.h"
#include "engine/shell/fixed_text.h"
#include "engine/source/source_format.h"

namespace datehunt {

namespace {

class ReportRunSink final : public RunSink {
 public:
  explicit ReportRunSink(ScanOutputs& outputs) : outputs_(outputs) {}

  void FileBegins(const HandOver& h) override {
    Slot& slot = h.slot;
    // Where the file's records begin, to drop them all when a later piece fails.
    report_mark_ = slot.handed ? slot.report_mark : h.pool.ReportMark();
    // A handed slot brings the marks of its own start, because its spills were copied before this
    // call and the pool's present marks may already lie past them.
    csv_mark_ = slot.handed ? slot.csv_mark : h.pool.CsvMark();
    // A file split in chunks has its line of the whole names written with its statistics.
    if (h.piece.chunks > 1) name_line_ = std::exchange(slot.records.names, {});
  }
  bool Piece(const HandOver& h) override {
    Slot& slot = h.slot;
    // The worker of a piece that became the next one to write copied its spills itself.
    if (!slot.handed) h.pool.WriteSpills(slot);
    // Checked after the copy and before Keep, so the records in memory are not kept behind a gap
    // left by a failed spill.
    if (slot.report_spill.failed() || slot.csv_spill.failed()) return false;
    h.pool.Keep(slot.records);
    return true;
  }
  // The marks stay as FileBegins set them, so a call for each further piece of the failed file
  // drops back to the same point.
  void PieceFailed(const HandOver& h) override {
    // Every record of the file is dropped, those of its earlier chunks too.
    h.pool.DropFrom(report_mark_, csv_mark_);
  }
  void FileEnds(const HandOver& h, const FileScan& whole, uint64_t hits) override {
    // A file in one piece kept its name line in its own records, so only a split file needs
    // closing records here.
    if (h.piece.chunks == 1) return;
    FileRecords end;
    end.hits = hits;
    WriteFileStatistics(end, h.name, whole.lines);
    end.names = std::exchange(name_line_, {});
    h.pool.Keep(end);
  }
  void FileUnreadable(const HandOver&, const FileScan&) override { name_line_.clear(); }
  Status RunEnds(const RunEnd&) override { return outputs_.CloseScanOutputs(); }

 private:
  ScanOutputs& outputs_;
  uint64_t report_mark_ = 0;
  uint64_t csv_mark_ = 0;
  std::string name_line_;
};

// Records of scanfmt.txt gathered to about this size are written at once.
constexpr size_t kFormatsBuffer = 64 << 10;

class FormatsRunSink final : public RunSink {
 public:
  explicit FormatsRunSink(ScanOutputs& outputs) : outputs_(outputs) {}

  void FileEnds(const HandOver& h, const FileScan& whole, uint64_t) override {
    // Taken before the append, since the buffer may already hold records of earlier files.
    const size_t record_at = records_.size();
    records_.append(ScanFormatRecord(h.name, whole.facts));
    EndRecord(records_, record_at, scanfmt::kNameAt + h.name.size() + 1);
    // Tested after a whole record is added, so records are never cut: 65,500 bytes held plus a
    // record of 100 make 65,600, which passes 65,536 and is written out together.
    if (records_.size() >= kFormatsBuffer) {
      outputs_.formats().Write(records_);
      records_.clear();
    }
  }
  Status RunEnds(const RunEnd&) override {
    outputs_.formats().Write(records_);
    records_.clear();
    return {};
  }

 private:
  ScanOutputs& outputs_;
  std::string records_;
};

class CopyReportRunSink final : public RunSink {
 public:
  explicit CopyReportRunSink(ScanOutputs& outputs) : outputs_(outputs) {}

  Status RunEnds(const RunEnd& end) override {
    const CopyReport report = MakeCopyReport(end.attribution, end.entries);
    outputs_.copy_report().Write(report.text);
    outputs_.copy_csv().Write(report.csv);
    return {};
  }

 private:
  ScanOutputs& outputs_;
};

class RunRecordSink final : public RunSink {
 public:
  RunRecordSink(ScanOutputs& outputs, ScanRunRecord record)
      : outputs_(outputs), record_(std::move(record)) {}

  void FileEnds(const HandOver& h, const FileScan& whole, uint64_t hits) override {
    SourceRecord& source = Add(h.name, whole);
    source.size = whole.stamp.size;
    source.modified_ns = whole.stamp.modified_ns;
    source.lines = whole.lines;
    source.hits = hits;
  }
  // Size, time, lines and hits keep their defaults here; the opened flag tells a failed read from
  // a failed open.
  void FileUnreadable(const HandOver& h, const FileScan& whole) override { Add(h.name, whole); }
  Status RunEnds(const RunEnd& end) override {
    record_.lines = end.lines;
    record_.hits = end.hits;
    outputs_.record().Write(FormatScanRunRecord(record_));
    return {};
  }

 private:
  // The reference holds only until the next emplace_back, so callers fill the record in at once.
  SourceRecord& Add(const std::string& name, const FileScan& whole) {
    SourceRecord& source = record_.sources.emplace_back();
    source.name = name;
    source.opened = whole.opened;
    return source;
  }

  ScanOutputs& outputs_;
  ScanRunRecord record_;
};

class StreamRunSink final : public RunSink {
 public:
  explicit StreamRunSink(HitStream& stream) : stream_(stream) {}

  void FileBegins(const HandOver&) override {
    file_.Clear();
    begun_ = false;
  }
  bool Piece(const HandOver& h) override {
    Slot& slot = h.slot;
    // Spilled bytes precede the text still in memory; a handed slot's spill is already in the
    // stream and would appear twice if copied again.
    if (!slot.handed) slot.stream_spill.CopyTo([&](std::string_view b) { stream_.Write(b); });
    if (slot.stream_spill.failed() || slot.stream.spill_failed) return false;
    stream_.Write(slot.stream.text);
    begun_ = begun_ || slot.stream_begun || !slot.stream_spill.empty() || !slot.stream.text.empty();
    // The counts of a file split in chunks are those of all its chunks, told once it ends.
    const StreamFileRecords& piece = slot.stream;
    // Chunks are line-aligned and share no line, so even distinct lines can be added: 3 and 4 give
    // 7.
    file_.hits += piece.hits;
    file_.distinct_lines += piece.distinct_lines;
    file_.new_hits += piece.new_hits;
    file_.unchanged += piece.unchanged;
    file_.matched.insert(file_.matched.end(), piece.matched.begin(), piece.matched.end());
    if (piece.unreadable) {
      file_.unreadable = true;
      file_.unreadable_text = piece.unreadable_text;
    }
    return true;
  }
  void FileEnds(const HandOver&, const FileScan&, uint64_t) override { stream_.FileDone(file_); }
  void FileUnreadable(const HandOver& h, const FileScan& whole) override {
    // A file that could not be opened was told by its records.
    if (!whole.opened) {
      stream_.FileDone(file_);
    } else {
      // A failed piece never reaches Piece, so begun_ misses what its worker already streamed; the
      // slot's own flag adds that.
      stream_.FileFailed(h.name, whole.read_error, begun_ || h.slot.stream_begun);
    }
  }
  Status RunEnds(const RunEnd& end) override {
    if (end.copybooks) StreamCopybookResults(end.attribution, stream_);
    return {};
  }

 private:
  HitStream& stream_;
  StreamFileRecords file_;  // the text stays empty
  bool begun_ = false;      // bytes of the file were written
};

}  // namespace

std::unique_ptr<RunSink> MakeReportSink(ScanOutputs& outputs) {
  return std::make_unique<ReportRunSink>(outputs);
}
std::unique_ptr<RunSink> MakeFormatsSink(ScanOutputs& outputs) {
  return std::make_unique<FormatsRunSink>(outputs);
}
std::unique_ptr<RunSink> MakeCopyReportSink(ScanOutputs& outputs) {
  return std::make_unique<CopyReportRunSink>(outputs);
}
std::unique_ptr<RunSink> MakeRunRecordSink(ScanOutputs& outputs, ScanRunRecord record) {
  return std::make_unique<RunRecordSink>(outputs, std::move(record));
}
std::unique_ptr<RunSink> MakeStreamSink(HitStream& stream) {
  return std::make_unique<StreamRunSink>(stream);
}

}  // namespace datehunt
