#include "engine/reports/summary.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/formats/listing_layout.h"
#include "engine/formats/run_record.h"
#include "engine/formats/summary_layout.h"
#include "engine/formats/whole_names.h"
#include "engine/reports/chunked_writer.h"
#include "engine/reports/scan_report.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/commit_set.h"
#include "engine/shell/csv_field.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"
#include "engine/shell/run_clock.h"

namespace datehunt {

namespace {

namespace sum = summary_record;

constexpr uint64_t kMaxSaveCount = 99'999;
constexpr char kSpaces[] =
    "                                                                                ";
static_assert(sizeof kSpaces - 1 == sum::kTextWidth);

constexpr uint64_t kNoFileNumber = UINT64_MAX;

// sumprt.txt and sumprt.csv, one summary record at a time.
class SummaryPrinter {
 public:
  SummaryPrinter(AtomicFile& print, AtomicFile& csv, const WholeNames& names,
                 const std::string& run_date)
      : print_out_(print), csv_out_(csv), names_(names) {
    print_out_.Line(listing::TitleLine(sum::kPrintTitle, run_date));
    print_out_.Line(listing::HeadingLine(sum::kPrintFirstHeading));
    csv_out_.Line(CsvRow(sum::kCsvHeadings));
  }

  // TEXT: a line of summary.txt as a reader cut to kRecordWidth gives it. sumprt.csv names the
  // file whole by FILE_NUMBER, its number in scan order, or by the name the record holds when
  // that is kNoFileNumber.
  void Add(std::string_view text, uint64_t file_number) {
    record_.assign(text);
    record_.resize(kRecordWidth, ' ');
    const std::string_view r = record_;
    const std::string_view number = r.substr(sum::kLineAt, sum::kLineWidth);
    csv_out_.AppendCsvField(r.substr(0, sum::kCsvTextWidth));
    csv_out_.Append(',');
    csv_out_.AppendCsvField(number);
    csv_out_.Append(',');
    const std::string_view file = r.substr(sum::kFileAt, sum::kFileWidth);
    csv_out_.AppendCsvField(file_number != kNoFileNumber
                                ? names_.Resolve(file_number, file, sum::kFileWidth)
                                : names_.Find(file, sum::kFileWidth));
    csv_out_.AppendCsvEnd();
    csv_out_.EndLine();

    print_out_.Append(' ');
    print_out_.Append(r.substr(0, sum::kTextWidth));
    print_out_.Append(' ');
    print_out_.Append(number);
    print_out_.Append(' ');
    print_out_.Append(r.substr(sum::kFileAt, sum::kFileWidth));
    print_out_.EndLine();
  }

 private:
  ChunkedWriter print_out_;
  ChunkedWriter csv_out_;
  const WholeNames& names_;
  std::string record_;
};

// Stage 1's lines into summary.txt alone.
class SummaryOnly {
 public:
  explicit SummaryOnly(AtomicFile& file) : writer_(file) {}
  void Append(std::string_view text) { writer_.Append(text); }
  void Append(char c) { writer_.Append(c); }
  void EndLine(uint64_t) { writer_.EndLine(); }
  void Close() {}

 private:
  ChunkedWriter writer_;
};

// Stage 1's lines handed, a megabyte at a time, to a thread of their own that writes them to
// summary.txt and gives each to PRINTER, as a reader of summary.txt would see it: so the two
// stages run at once, and summary.txt is not read back.
class SummaryAndPrints {
 public:
  SummaryAndPrints(AtomicFile& file, SummaryPrinter& printer) : file_(file), printer_(printer) {
    buffer_.reserve(kChunk + 1024);
    outgoing_.reserve(kChunk + 1024);
    thread_ = std::thread([this] { Loop(); });
  }
  SummaryAndPrints(const SummaryAndPrints&) = delete;
  SummaryAndPrints& operator=(const SummaryAndPrints&) = delete;
  ~SummaryAndPrints() { Stop(); }

  void Append(std::string_view text) { buffer_.append(text); }
  void Append(char c) { buffer_.push_back(c); }
  // Ends the line, of a file numbered FILE_NUMBER in scan order (kNoFileNumber for none).
  void EndLine(uint64_t file_number) {
    const size_t n = buffer_.size();
    if (n > line_start_ && buffer_[n - 1] != ' ' && buffer_[n - 1] != '\r') {
      buffer_.push_back('\n');
    } else {
      EndRecord(buffer_, line_start_, kRecordWidth);
    }
    line_start_ = buffer_.size();
    numbers_.push_back(file_number);
    if (buffer_.size() >= kChunk) Hand();
  }
  // Hands over the last lines and waits for all of them; what failed on the thread (memory that
  // ran out) is thrown here.
  void Close() {
    Hand();
    Stop();
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  static constexpr size_t kChunk = 1 << 20;

  void Hand() {
    if (line_start_ == 0) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
    outgoing_.swap(buffer_);
    outgoing_numbers_.swap(numbers_);
    buffer_.clear();
    numbers_.clear();
    line_start_ = 0;
    pending_ = true;
    lock.unlock();
    changed_.notify_all();
  }

  void Stop() {
    if (!thread_.joinable()) return;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !pending_; });
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return pending_ || done_; });
      if (!pending_) return;
      lock.unlock();
      if (!failure_) {
        try {
          Take(outgoing_, outgoing_numbers_);
        } catch (...) {
          failure_ = std::current_exception();
          file_.SetFailed(ENOMEM);
        }
      }
      lock.lock();
      pending_ = false;
      changed_.notify_all();
    }
  }

  // Each line as a reader gives it: without its LF and one CR before it, cut to kRecordWidth.
  void Take(std::string_view lines, const std::vector<uint64_t>& numbers) {
    file_.Write(lines);
    size_t n = 0;
    while (!lines.empty()) {
      const size_t end = lines.find('\n');
      std::string_view line = lines.substr(0, end);
      lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      printer_.Add(line.substr(0, kRecordWidth), numbers[n++]);
    }
  }

  AtomicFile& file_;
  SummaryPrinter& printer_;
  std::string buffer_;
  size_t line_start_ = 0;
  std::vector<uint64_t> numbers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string outgoing_;                    // guarded by mutex_ while pending_ is false
  std::vector<uint64_t> outgoing_numbers_;  // the same
  bool pending_ = false;                    // guarded by mutex_
  bool done_ = false;                       // guarded by mutex_
  std::exception_ptr failure_;              // the thread's; read once it has ended
  std::thread thread_;                      // started once everything above is built
};

// Stage 1's records of READER into SINK; their number, or the read error.
template <typename Sink>
Result<uint64_t> WriteRecords(ScanReportReader& reader, const WholeNames& names, Sink& sink,
                              std::vector<uint64_t>* file_numbers) {
  std::string file(sum::kFileWidth, ' ');
  std::string_view file_trimmed;
  // Line number and file name of the last record written: a line reported again for another
  // term follows itself in the report and is written once.
  std::string last_number;
  std::string last_file;
  // The whole name of the file of the last heading, which tells apart two files whose names the
  // report keeps alike.
  std::string_view whole_file;
  // The number in scan order of the file of the last heading: the n-th heading is file n-1.
  uint64_t file_number = 0;
  uint64_t headings = 0;
  uint64_t records = 0;
  ScanReportLine line;
  while (reader.Next(line)) {
    if (line.kind == ScanLineKind::kFileHeading) {
      file = HeadingFileName(line.text);
      file_trimmed = TrimRight(file);
      file_number = headings++;
      whole_file = names.Resolve(file_number, file, sum::kFileWidth);
    } else if (line.kind == ScanLineKind::kHit) {
      const std::string_view number = HitLineDigits(line.text);
      if (records > 0 && number == last_number && whole_file == last_file) continue;
      const std::string_view text = HitTextView(line.text).substr(0, sum::kTextWidth);
      sink.Append(text);
      sink.Append(std::string_view(kSpaces).substr(0, sum::kTextWidth - text.size()));
      sink.Append('0');
      sink.Append(number);
      sink.Append(file_trimmed);
      sink.EndLine(file_number);
      last_number.assign(number);
      last_file.assign(whole_file);
      if (file_numbers != nullptr) file_numbers->push_back(file_number);
      ++records;
    }
  }
  if (reader.error() != 0) return Error{reader.ErrorText(kScanReportFile) + ". Ending Run."};
  sink.Append(std::string_view(kSpaces).substr(0, sum::kTextWidth));
  sink.Append(CountField7(records));
  sink.EndLine(kNoFileNumber);
  sink.Close();
  return records;
}

// sumprt.txt and sumprt.csv, written beside summary.txt in stage 1.
struct Prints {
  std::optional<AtomicFile> print;
  std::optional<AtomicFile> csv;
};

// Stage 1 into OUT, summary.txt written whole but not yet in place. When FILE_NUMBERS is given it
// receives, for each record before the count record, the number in scan order of its file. When
// RUN_DATE is given, PRINTS receives sumprt.txt and sumprt.csv of that date, made from the same
// records as they are written, also whole and not in place.
Result<SummaryTotals> Stage1(const std::string& data_dir, std::optional<AtomicFile>& out_file,
                             std::vector<uint64_t>* file_numbers,
                             const std::string* run_date = nullptr, Prints* prints = nullptr) {
  DataDir dir(data_dir);
  ScanReportReader reader(dir.Input(kScanReportFile));
  if (!reader.ok()) return Error{std::string(kScanReportMissing)};
  Result<AtomicFile> out = AtomicFile::Create(dir.File(kSummaryFile));
  if (!out.ok()) return out.error();
  const WholeNames names = WholeNames::Load(data_dir);
  Result<uint64_t> records = uint64_t{0};
  if (run_date != nullptr) {
    Result<AtomicFile> print = AtomicFile::Create(dir.File(kSummaryPrintFile));
    if (!print.ok()) return print.error();
    Result<AtomicFile> csv = AtomicFile::Create(dir.File(kSummaryCsvFile));
    if (!csv.ok()) return csv.error();
    {
      SummaryPrinter printer(*print, *csv, names, *run_date);
      SummaryAndPrints sink(*out, printer);
      records = WriteRecords(reader, names, sink, file_numbers);
    }
    if (!records.ok()) return records.error();
    prints->print.emplace(std::move(*print));
    prints->csv.emplace(std::move(*csv));
  } else {
    SummaryOnly sink(*out);
    records = WriteRecords(reader, names, sink, file_numbers);
  }
  if (!records.ok()) return records.error();
  if (Status finished = out->Finish(); !finished.ok()) return finished.error();
  out_file.emplace(std::move(*out));
  return SummaryTotals{*records, SaveCountOf(*records)};
}

}  // namespace

std::string SaveCountOf(uint64_t records) {
  return Digits(std::min(records, kMaxSaveCount), sum::kSaveCountWidth);
}

namespace {

// DHSUM from the summary records at SUMMARY_PATH; the two reports are put in place as one set
// with SUMMARY_FILE and RUN_RECORD (sumrun.txt), each when it is given. sumprt.csv names each
// file whole, by FILE_NUMBERS (of stage 1) when given, else by the name that the record holds.
Status WriteSummaryReports(const DataDir& dir, const std::string& summary_path,
                           AtomicFile* summary_file, AtomicFile* run_record,
                           const std::vector<uint64_t>* file_numbers) {
  // Closed before the commit: Windows renames no file that is open, and the temporary
  // summary.txt read here is one of the set.
  std::optional<LineReader> reader;
  reader.emplace(summary_path);
  if (!reader->ok()) return Error{"summary.txt is missing. Ending Run."};
  if (Status date = CheckRunDate(); !date.ok()) return date;
  const std::string run_date = RunDateYYMMDD();
  Result<AtomicFile> print = AtomicFile::Create(dir.File(kSummaryPrintFile));
  if (!print.ok()) return print.error();
  Result<AtomicFile> csv = AtomicFile::Create(dir.File(kSummaryCsvFile));
  if (!csv.ok()) return csv.error();

  const WholeNames names = WholeNames::Load(dir.root().string());
  {
    SummaryPrinter printer(*print, *csv, names, run_date);
    std::string_view text;
    uint64_t index = 0;
    while (reader->Next(text, kRecordWidth)) {
      printer.Add(text, file_numbers != nullptr && index < file_numbers->size()
                            ? (*file_numbers)[index]
                            : kNoFileNumber);
      ++index;
    }
    if (reader->error() != 0) return Error{reader->ErrorText(kSummaryFile) + ". Ending Run."};
  }
  reader.reset();
  std::vector<AtomicFile*> set;
  if (summary_file != nullptr) set.push_back(summary_file);
  set.push_back(&*print);
  set.push_back(&*csv);
  if (run_record != nullptr) set.push_back(run_record);
  return CommitFiles(dir.root().string(), set);
}

}  // namespace

Result<SummaryTotals> SummaryStage1(const std::string& data_dir,
                                    std::vector<uint64_t>* file_numbers) {
  std::optional<AtomicFile> out;
  Result<SummaryTotals> totals = Stage1(data_dir, out, file_numbers);
  if (!totals.ok()) return totals;
  if (Status committed = out->Commit(); !committed.ok()) return committed.error();
  return totals;
}

Status DhSum(const std::string& data_dir, const std::vector<uint64_t>* file_numbers) {
  DataDir dir(data_dir);
  return WriteSummaryReports(dir, dir.Input(kSummaryFile), nullptr, nullptr, file_numbers);
}

Result<SummaryTotals> SummaryRun(const std::string& data_dir, ReportObserver& observer) {
  observer.Progress(kSummaryStartLine);
  std::vector<uint64_t> file_numbers;
  std::optional<AtomicFile> out;
  // With a run date to print, sumprt.txt and sumprt.csv are made beside summary.txt; without,
  // stage 1 runs alone and the date's failure is told after it, as DHSUM tells it.
  const bool dated = CheckRunDate().ok();
  const std::string run_date = dated ? RunDateYYMMDD() : std::string();
  Prints prints;
  Result<SummaryTotals> totals =
      Stage1(data_dir, out, dated ? nullptr : &file_numbers, dated ? &run_date : nullptr, &prints);
  if (!totals.ok()) return totals;
  observer.Progress(kSummaryAlsoLine);
  observer.FirstStageEnded(totals->records);
  // A cancel here leaves the earlier run's three files.
  if (observer.Cancelled()) return totals;
  const DataDir dir(data_dir);
  Result<AtomicFile> record = PrepareReportRunRecord(dir, kSummaryRunFile, {});
  if (!record.ok()) return record.error();
  if (dated) {
    Status committed =
        CommitFiles(dir.root().string(), {&*out, &*prints.print, &*prints.csv, &*record});
    if (!committed.ok()) return committed.error();
    return totals;
  }
  Status written = WriteSummaryReports(dir, out->temp_path(), &*out, &*record, &file_numbers);
  if (!written.ok()) return written.error();
  return totals;
}

}  // namespace datehunt
