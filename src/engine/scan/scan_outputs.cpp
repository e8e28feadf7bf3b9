/*
 * Turns hits into the text of the report, its comma-delimited copy and the statistics, and puts
 * the finished files in place together. The heading, hit and statistics functions only append to
 * the strings of a FileRecords; ScanOutputs::Append then hands the two large strings to an
 * OutputWriter each and writes the small ones itself. An OutputWriter passes pieces from the
 * caller to its own thread through a queue under one mutex, and every piece knows its offset, so
 * that bytes can be taken back even after they reached the file. The order is OpenScanOutputs,
 * StartWriters, any number of Append calls, CloseScanOutputs.
 */
#include "engine/scan/scan_outputs.h"

#include <algorithm>
#include <filesystem>

#include "engine/formats/run_record.h"
#include "engine/formats/scan_report_layout.h"
#include "engine/formats/scanstat_counts.h"
#include "engine/formats/scanstat_layout.h"
#include "engine/scan/term_table.h"
#include "engine/shell/commit_set.h"
#include "engine/shell/csv_field.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace sr = scan_report;

namespace {

void AppendLine(std::string& out, std::string_view record) {
  // OUT may already hold earlier records, so EndRecord is told where this one begins.
  const size_t at = out.size();
  out.append(record);
  EndRecord(out, at);
}

// The view points into TEXT; a shorter TEXT comes back whole, without padding.
std::string_view Head(std::string_view text, size_t width) {
  return text.substr(0, std::min(text.size(), width));
}

// A writer's queue holds at most this many bytes; a thread that hands more waits for room.
constexpr size_t kWriterQueueBytes = 8 << 20;
// Copies smaller than this join the last piece queued.
constexpr size_t kSmallPiece = 1 << 16;
// Emptied pieces kept, with their room, for the bytes handed next.
constexpr size_t kSparePieces = 4;

}  // namespace

// Offsets in the queue count from 0 at the first byte handed, so base_ must be read before
// anything is queued: offset 40 in a file that held 100 bytes is file position 140. The thread
// starts last, when the other members it uses exist.
OutputWriter::OutputWriter(AtomicFile& file)
    : file_(file), base_(file.size()), thread_([this] { Run(); }) {}

// Setting stop_ does not discard anything: Run takes what is still queued, even less than
// kSmallPiece, and returns only when it finds the queue empty.
OutputWriter::~OutputWriter() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  work_.notify_one();
  thread_.join();
}

void OutputWriter::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  std::unique_lock lock(mutex_);
  // The test is made before the bytes are added, so one large piece can carry the total past the
  // limit; a piece larger than the whole limit still gets through.
  room_.wait(lock, [&] { return queued_ < kWriterQueueBytes; });
  // A cut piece takes no bytes, since Run never writes the bytes of one. Otherwise the copy joins
  // the last piece if it fits: with 60000 bytes there and a capacity below 65536, 5000 more join
  // it, while 6000 start a new piece. A reused piece with more room goes on filling that room.
  if (!queue_.empty() && !queue_.back().cut) {
    std::string& last = queue_.back().bytes;
    if (last.size() + bytes.size() <= std::max(last.capacity(), kSmallPiece)) {
      last.append(bytes);
      queued_ += bytes.size();
      handed_ += bytes.size();
      return;
    }
  }
  std::string piece;
  if (!spare_.empty()) {
    piece = std::move(spare_.back());
    spare_.pop_back();
  }
  piece.assign(bytes);
  Push(std::move(piece));
  // Small copies gather until a piece's worth is queued: the thread is not woken, nor the
  // system called, for each of them.
  const bool wake = queued_ >= kSmallPiece;
  lock.unlock();
  if (wake) work_.notify_one();
}

void OutputWriter::Hand(std::string& bytes) {
  if (bytes.size() < kSmallPiece) {
    Write(bytes);
    bytes.clear();
    return;
  }
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return queued_ < kWriterQueueBytes; });
  Push(std::move(bytes));
  // A moved-from string has no promised content, so BYTES is made empty before it may get a
  // spare's room.
  bytes = std::string();
  if (!spare_.empty()) {
    bytes = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  work_.notify_one();
}

// The caller holds mutex_. The piece's offset is handed_ before its own size is added, which keeps
// the offsets of successive pieces contiguous.
void OutputWriter::Push(std::string&& bytes) {
  const size_t size = bytes.size();
  queue_.push_back({std::move(bytes), false, handed_});
  queued_ += size;
  handed_ += size;
}

// A mark is an offset, not a handle: once DropFrom goes back below it, the same number stands for
// later bytes.
uint64_t OutputWriter::Mark() const {
  std::lock_guard lock(mutex_);
  return handed_;
}

// Works from the newest piece back. With pieces at 0 (100 bytes) and 100 (50 bytes), mark 120
// shortens the second to 20 bytes. If the first was already taken and the mark is 40, the second
// is removed and a cut at 40 is queued.
void OutputWriter::DropFrom(uint64_t mark) {
  {
    std::lock_guard lock(mutex_);
    if (mark >= handed_) return;
    handed_ = mark;
    // The bytes still queued are dropped from the queue; those taken for writing are cut off.
    while (!queue_.empty()) {
      Piece& last = queue_.back();
      // Everything behind this cut has been removed by now, so lowering its offset does the work
      // of a second cut.
      if (last.cut) {
        last.at = std::min(last.at, mark);
        return;
      }
      if (last.at + last.bytes.size() <= mark) break;
      if (last.at < mark) {
        queued_ -= last.at + last.bytes.size() - mark;
        last.bytes.resize(mark - last.at);
        break;
      }
      queued_ -= last.bytes.size();
      queue_.pop_back();
    }
    // taken_ covers bytes that the thread has taken but perhaps not yet written. The cut goes
    // through the queue, so it runs after those writes and before any bytes handed later.
    if (taken_ <= mark) return;
    queue_.push_back({std::string(), true, mark});
    cut_queued_ = true;
  }
  work_.notify_one();
}

void OutputWriter::Run() {
  std::deque<Piece> batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // A cut wakes the thread by itself, because it adds nothing to queued_. An empty queue after
      // the wait can only mean stop_.
      work_.wait(lock, [&] { return stop_ || cut_queued_ || queued_ >= kSmallPiece; });
      if (queue_.empty()) return;
      batch.swap(queue_);
      cut_queued_ = false;
      // The last piece decides: a cut moves taken_ back, and the bytes after it move it forward
      // again. This is set under the lock before the writing, so DropFrom knows which bytes it can
      // no longer remove from the queue.
      for (const Piece& p : batch) taken_ = p.cut ? p.at : p.at + p.bytes.size();
    }
    // The file is written without the lock, so callers can go on queueing. The batch stays counted
    // in queued_ until it is written, so the limit covers bytes being written too.
    size_t written = 0;
    for (Piece& p : batch) {
      if (p.cut) {
        file_.CutTo(base_ + p.at);
      } else {
        file_.Write(p.bytes);
        written += p.bytes.size();
      }
    }
    {
      std::lock_guard lock(mutex_);
      queued_ -= written;
      for (Piece& p : batch) {
        if (spare_.size() < kSparePieces && p.bytes.capacity() >= kSmallPiece) {
          p.bytes.clear();
          spare_.push_back(std::move(p.bytes));
        }
      }
    }
    // The batch must be empty before the next swap, which would otherwise put written pieces back
    // into the queue.
    batch.clear();
    room_.notify_all();
  }
}

// Both forms of the entry are limited to kEntryWidth, so the report and the row show the same part
// of a long entry.
HitEntry MakeHitEntry(std::string_view entry) {
  HitEntry h;
  std::string found(sr::kFoundPrefix);
  AppendFit(found, entry, sr::kEntryWidth);
  AppendLine(h.found_line, found);
  AppendCsvField(h.csv_field, Head(entry, sr::kEntryWidth));
  h.csv_field.push_back(',');
  return h;
}

void WriteFileHeading(FileRecords& out, std::string_view name, std::string_view also_found_line) {
  std::string& r = out.scratch;
  r.assign(sr::kFileHeadingPrefix);
  AppendFit(r, name, sr::kFileNameWidth);
  AppendLine(out.report, r);
  AppendLine(out.report, also_found_line);
  AppendLine(out.report, std::string(sr::kDashedWidth, '-'));
  ContinueFile(out, name);
  // Here the name goes in whole, unlike in the heading, where it is fitted to a width.
  out.names.append(name).push_back('\n');
}

void ContinueFile(FileRecords& out, std::string_view name) {
  out.csv_name.clear();
  AppendCsvField(out.csv_name, name);
  out.csv_name.push_back(',');
}

void MakeHitLine(HitLine& out, uint64_t line_number, std::string_view source_line) {
  char number[sr::kLineNumberWidth];
  for (size_t i = sizeof number; i > 0; --i) {
    number[i - 1] = static_cast<char>('0' + line_number % 10);
    line_number /= 10;
  }
  const std::string_view number_text(number, sizeof number);

  // The text line: the line number, two spaces and the first 100 characters of the prepared
  // line (the source line in upper case), without trailing spaces.
  std::string& report = out.text_line;
  report.assign(number_text);
  report.append(sr::kTextGap);
  const size_t text_at = report.size();
  const std::string_view head = Head(source_line, sr::kTextWidth);
  report.append(head);
  // Taken only after the appends, which may move the string's storage.
  char* text_begin = report.data() + text_at;
  for (size_t i = 0; i < head.size(); ++i) text_begin[i] = AsciiUpper(text_begin[i]);
  const std::string_view text = TrimRight(std::string_view(text_begin, head.size()));
  // A blank line leaves the number alone, without the gap. Shrinking keeps the storage in place,
  // so TEXT can still be used for the row below.
  report.resize(text.empty() ? sr::kLineNumberWidth : text_at + text.size());

  // The row ends in the quotes of its empty last field, which its end leaves as they are.
  std::string& csv = out.csv_tail;
  csv.assign(1, '"');
  csv.append(number_text);
  csv.append("\",\"");
  const std::string_view sequence = Head(source_line, sr::kSequenceWidth);
  // The field stays as empty quotes unless the line has all the sequence columns and each holds a
  // digit.
  if (sequence.size() == sr::kSequenceWidth && IsAllDigits(sequence)) csv.append(sequence);
  csv.append("\",");
  AppendCsvField(csv, std::string_view(report.data() + text_at, text.size()));
  AppendCsvEnd(csv);
  csv.push_back('\n');
  // A text that ends in CR keeps its padding, so that the CR stays part of the line.
  if (!text.empty() && text.back() == '\r') {
    EndRecord(report, 0);
  } else {
    report.push_back('\n');
  }
  report.push_back('\n');  // the separator
}

// The count comes from out.hits, which ClearText leaves alone, so hits whose records were already
// written out are included.
void WriteFileStatistics(FileRecords& out, std::string_view name, uint64_t line_count) {
  std::string& r = out.scratch;
  r.clear();
  AppendFitWhole(r, name, scanstat::kNameWidth);
  AppendStatsCounts(r, line_count, out.hits);
  AppendLine(out.stats, r);
}

Result<ScanOutputs> ScanOutputs::OpenScanOutputs(const DataDir& dir) {
  auto report = AtomicFile::Create(dir.File(kScanReportFile));
  if (!report) return report.error();
  auto csv = AtomicFile::Create(dir.File(kScanCsvFile));
  if (!csv) return csv.error();
  auto stats = AtomicFile::Create(dir.File(kScanStatsFile));
  if (!stats) return stats.error();
  auto names = AtomicFile::Create(dir.File(kScanNamesFile));
  if (!names) return names.error();
  auto formats = AtomicFile::Create(dir.File(kScanFormatFile));
  if (!formats) return formats.error();
  auto copy_report = AtomicFile::Create(dir.File(kCopyReportFile));
  if (!copy_report) return copy_report.error();
  auto copy_csv = AtomicFile::Create(dir.File(kCopyCsvFile));
  if (!copy_csv) return copy_csv.error();
  auto record = AtomicFile::Create(dir.File(kScanRunFile));
  if (!record) return record.error();
  // The report's own path, as the platform writes it and wherever the data directory was named
  // from.
  const std::string report_path =
      std::filesystem::absolute(dir.File(kScanReportFile)).lexically_normal().string();
  ScanOutputs outputs(dir.root().string(), std::move(*report), std::move(*csv), std::move(*stats),
                      std::move(*names), std::move(*formats), std::move(*copy_report),
                      std::move(*copy_csv), std::move(*record), sr::AlsoFoundLine(report_path));
  // These go straight to the files, which is possible because no writer thread exists yet.
  outputs.csv_.WriteRecord(CsvRow(sr::kCsvHeadings));
  outputs.report_.WriteRecord(sr::kRunTitle);
  outputs.report_.WriteRecord("");
  return outputs;
}

// Needs StartWriters first. The hit count and csv_name stay, so the same file's hits can continue
// in RECORDS.
void ScanOutputs::Append(FileRecords& records) {
  report_writer_->Hand(records.report);
  csv_writer_->Hand(records.csv);
  stats_.Write(records.stats);
  names_.Write(records.names);
  records.stats.clear();
  records.names.clear();
}

// Each writer keeps a reference to its file and takes the file's size now, so the headings lie
// before mark 0, where DropFrom cannot reach them.
void ScanOutputs::StartWriters() {
  report_writer_ = std::make_unique<OutputWriter>(report_);
  csv_writer_ = std::make_unique<OutputWriter>(csv_);
}

Status ScanOutputs::CloseScanOutputs() {
  // Every byte handed is written before the files are finished.
  report_writer_.reset();
  csv_writer_.reset();
  return CommitFiles(
      dir_, {&report_, &csv_, &stats_, &names_, &formats_, &copy_report_, &copy_csv_, &record_});
}

}  // namespace datehunt
