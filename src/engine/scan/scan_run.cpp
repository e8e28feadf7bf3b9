#include "engine/scan/scan_run.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

#include "engine/formats/run_record.h"
#include "engine/platform/platform.h"
#include "engine/scan/copy_report.h"
#include "engine/scan/copy_rounds.h"
#include "engine/scan/hit_stream.h"
#include "engine/scan/line_matcher.h"
#include "engine/scan/memory_return.h"
#include "engine/scan/run_sinks.h"
#include "engine/scan/scan_chunks.h"
#include "engine/scan/scan_feed.h"
#include "engine/scan/scan_file.h"
#include "engine/scan/scan_outputs.h"
#include "engine/scan/scan_pool.h"
#include "engine/scan/term_table.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"
#include "engine/shell/listed_names.h"
#include "engine/shell/open_failure.h"
#include "engine/shell/run_clock.h"
#include "engine/source/copybook.h"

namespace datehunt {

namespace {

// The largest line number that the six digits of a hit line in the report hold.
constexpr uint64_t kMaxReportLineNumber = 999'999;

// What the run has told and counted so far; ends the run in EndRun.
class Run {
 public:
  explicit Run(ScanObserver& observer) : observer_(observer) {}

  ScanEnd EndRun(ScanEnd end) {
    if (end == ScanEnd::kNormal) observer_.Progress("End Processing");
    observer_.Finished(end, totals_);
    return end;
  }
  ScanEnd ErrorEnd(std::string_view message) {
    observer_.Message(message, kErrorTitle);
    return EndRun(ScanEnd::kError);
  }
  // The events of one file, told when its records are written.
  void FileDone(const std::string& name, const FileScan& scan, uint64_t hits) {
    if (!scan.opened) {
      observer_.Progress(
          " " + (scan.open_failure.empty() ? OpenFailureText(name, ENOENT) : scan.open_failure));
    } else if (!scan.read_error.empty()) {
      observer_.FileStarted(name);
      ++totals_.files_unreadable;
      observer_.Progress(" " + scan.read_error);
    } else {
      observer_.FileRead(name, scan.facts);
      observer_.FileStarted(name);
      ++totals_.files_scanned;
      totals_.lines += scan.lines;
      totals_.hits += hits;
      if (scan.cut_lines > 0) {
        observer_.Progress(" Warning: " + name + " has " + std::to_string(scan.cut_lines) +
                           (scan.cut_lines == 1 ? " line" : " lines") + " longer than " +
                           std::to_string(kMaxSourceLine) + " characters, the first at line " +
                           std::to_string(scan.first_cut_line) + "; the scan reads the first " +
                           std::to_string(kMaxSourceLine) + " characters of each");
      }
      if (scan.lines > kMaxReportLineNumber) {
        observer_.Progress(" Warning: " + name + " has " + std::to_string(scan.lines) +
                           " lines; the scan report keeps six digits of a line number, so the "
                           "cross reference, the summary and the viewer may name another line "
                           "for a hit past line 999999");
      }
      observer_.Progress("Completed processing " + name);
    }
    ++files_done_;
    observer_.Counts(files_done_, totals_.files_listed, totals_.lines);
  }

  ScanObserver& observer_;
  ScanTotals totals_;
  uint64_t files_done_ = 0;
};

// Adds PART, the scan of a later chunk of file NAME, to WHOLE, that of the chunks before it.
void JoinChunk(const std::string& name, FileScan& whole, FileScan& part) {
  if (whole.read_error.empty() && whole.opened) {
    if (!part.opened) part.read_error = "Cannot read " + name + ": " + platform::ErrorText(ENOENT);
    // A file that changed between the reads of two of its chunks.
    if (part.read_error.empty() && !SameStamp(part.stamp, whole.stamp)) {
      part.read_error = ChangedError(name);
    }
    whole.read_error = std::move(part.read_error);
  }
  whole.lines += part.lines;
  if (whole.cut_lines == 0) whole.first_cut_line = part.first_cut_line;
  whole.cut_lines += part.cut_lines;
}

// The run record's options and entries; the files are added as they are written.
void StartRecord(ScanRunRecord& r, const ScanRequest& request, const RunSettings& s,
                 const TermTable& table) {
  r.run_time = static_cast<int64_t>(RunTime());
  std::error_code error;
  r.folder = std::filesystem::current_path(error).string();
  r.constrained = request.fuzzy.constrained;
  r.pct75 = request.fuzzy.pct75;
  r.pct50 = request.fuzzy.pct50;
  r.pct25 = request.fuzzy.pct25;
  r.comment_column = s.comment_column;
  r.comment_code.assign(s.comment_code.begin(), s.comment_code.end());
  r.from_environment_division = s.from_environment_division;
  r.boolean_mode = table.boolean_mode;
  r.entries = table.entries;
}
}  // namespace

Result<std::vector<std::string>> LoadFileList(const ScanRequest& request) {
  return request.List(DataDir(request.data_dir).File(kScanListFile));
}

unsigned DefaultScanJobs() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, kScanJobsCap);
}

ScanEnd ScanRun(const ScanRequest& request, ScanObserver& observer) {
  Run run(observer);
  observer.Progress("Start Processing");
  DataDir dir(request.data_dir);
  run.totals_.report_path = dir.File(kScanReportFile);

  // The names feed the workers as they come, a walk's and a list's alike: a list's names are
  // read first (so that the counts tell how many files there are from the first), the sizes and
  // chunks of its files are found as the scan goes.
  const bool walking = request.Walks();
  ScanNames list;
  if (!walking) {
    auto loaded = LoadFileList(request);
    if (!loaded) return run.ErrorEnd(loaded.error().message);
    run.totals_.files_listed = loaded->size();
    for (const RepeatedName& repeated : NamesListedMoreThanOnce(*loaded)) {
      observer.Progress(" Warning: " + repeated.name + " is listed " +
                        std::to_string(repeated.times) + " times");
    }
    list.files = std::move(*loaded);
  }
  auto table =
      LoadSearchTerms(request.terms_file.empty() ? dir.File(kUserFile) : request.terms_file);
  if (!table) return run.ErrorEnd(table.error().message);
  if (table->limit_reached) observer.Message(kTermLimitMessage, kErrorTitle);
  auto reading = SourceReading::Prepare(request.source.encoding, request.source.record_length);
  if (!reading) return run.ErrorEnd(reading.error().message);
  std::optional<ScanOutputs> outputs;
  if (request.reports) {
    auto opened = ScanOutputs::OpenScanOutputs(dir);
    if (!opened) return run.ErrorEnd(opened.error().message);
    outputs.emplace(std::move(*opened));
  }
  HitStream* stream = request.hit_stream;
  if (stream != nullptr) stream->Begin(*table);

  RunSettings settings = SettingsOf(request, *table);
  settings.reading = &*reading;
  if (outputs) settings.also_found_line = outputs->also_found_line();
  // The run's outputs, each a sink of the hand-over below; the report's last, as it puts every
  // file of the set in place.
  RunSinks sinks;
  if (stream != nullptr) sinks.Add(MakeStreamSink(*stream));
  if (outputs) {
    ScanRunRecord record;
    StartRecord(record, request, settings, *table);
    sinks.Add(MakeFormatsSink(*outputs));
    sinks.Add(MakeCopyReportSink(*outputs));
    sinks.Add(MakeRunRecordSink(*outputs, std::move(record)));
    sinks.Add(MakeReportSink(*outputs));
  }
  LineMatcher matcher(*table, settings.boxes);
  const unsigned jobs = std::max(request.jobs, 1u);
  const uint64_t chunk_bytes = request.chunk_bytes > 0 ? request.chunk_bytes : kDefaultChunkBytes;
  // Whether the scan of files with WORKS may split a large file into chunks.
  auto can_split = [&](const std::vector<CopyWork>* works) {
    return jobs > 1 && works == nullptr && settings.source.format == SourceFormat::kWhole &&
           !settings.from_environment_division && reading->plain();
  };
  // The files split in chunks are those of a run without copybooks, whose list is taken whole.
  const bool split_listed = !request.copybooks.enabled() && can_split(nullptr);
  ScanFeed listed;
  FeedNames feed_names(walking ? static_cast<const ScanNames&>(request) : list, listed,
                       split_listed, chunk_bytes, !request.copybooks.enabled());
  if (outputs) outputs->StartWriters();
  // Walked files left out by the binary-file test of their scan.
  size_t binary_files = 0;
  // Scans the files of FEED in order, with WORKS (one for each name) when given, and writes
  // their records; DONE gets each file's name, scan and hits once they are written. Nullopt, or
  // the early end. One job is the same pool with one worker.
  auto scan_feed = [&](ScanFeed& feed, const std::vector<CopyWork>* works,
                       const ScanDone& done) -> std::optional<ScanEnd> {
    // A walk's names are counted as they come.
    const bool fed_by_walk = walking && &feed == &listed;
    // At most a worker a piece where the pieces are known: not those of a walk, nor the chunks
    // of a list's files.
    unsigned workers = jobs;
    if (&feed != &listed) {
      workers = static_cast<unsigned>(std::clamp<size_t>(feed.pieces(), 1, jobs));
    } else if (!walking && !split_listed) {
      workers = static_cast<unsigned>(std::clamp<uint64_t>(run.totals_.files_listed, 1, jobs));
    }
    std::string name;
    FeedMarks marks;
    MemoryReturn memory_return;  // a thread of its own, started at the first chunk's end
    ScanPool scan(feed, works, settings, matcher, workers, outputs ? &*outputs : nullptr);
    // The file of the pieces seen so far: its scan and its hits.
    FileScan whole;
    uint64_t hits = 0;
    uint64_t since_trim = 0;  // bytes of chunks written since the free memory was returned
    Piece piece;
    for (size_t p = 0; feed.GetPiece(p, piece, name, marks); ++p) {
      if (fed_by_walk) run.totals_.files_listed = feed.files() - binary_files;
      Slot& slot = scan.Wait(p);
      if (slot.scan.cancelled || Cancelled(request.cancel)) return ScanEnd::kCancelled;
      if (slot.scan.binary) {
        ++binary_files;
        scan.Release(p);
        continue;
      }
      const HandOver turn{scan, slot, name, piece};
      if (piece.chunk == 0) {
        hits = 0;
        sinks.FileBegins(turn);
        whole = std::move(slot.scan);
      } else {
        JoinChunk(name, whole, slot.scan);
      }
      hits += piece.chunk == 0 ? whole.hits : slot.scan.hits;
      if (!whole.read_error.empty()) {
        sinks.PieceFailed(turn);
      } else if (!sinks.Piece(turn)) {
        return run.ErrorEnd("Cannot keep the results of " + name +
                            " in a temporary file. Ending Run.");
      }
      if (piece.chunk + 1 == piece.chunks) {
        if (whole.opened && whole.read_error.empty()) {
          sinks.FileEnds(turn, whole, hits);
        } else {
          sinks.FileUnreadable(turn, whole);
        }
        run.FileDone(name, whole, hits);
        done(piece.file, name, whole, hits);
      }
      scan.Release(p);
      // The chunks of large files come and go with records of megabytes, whose memory the
      // allocator keeps in the pool of the worker that freed it: returned between two chunks, it
      // does not add up to tens of megabytes over a run of large files. Files that are not
      // split hold little each; for them the call would cost page faults and gain nothing. The
      // walk over the free blocks takes milliseconds: not on this thread, which every output
      // waits for.
      if (piece.chunks > 1) since_trim += piece.to - piece.from;
      if (since_trim >= kReturnMemoryBytes) {
        since_trim = 0;
        memory_return.Ask();
      }
    }
    scan.Drain();
    return std::nullopt;
  };

  // Scans NAMES as scan_feed does.
  const ScanRoundFiles scan_files = [&](const std::vector<std::string>& names,
                                        const std::vector<CopyWork>* works,
                                        const ScanDone& done) -> std::optional<ScanEnd> {
    // Large files are split where every line is matched on its own and read as it is.
    const unsigned threads = static_cast<unsigned>(std::clamp<size_t>(names.size(), 1, jobs));
    std::vector<Piece> pieces = PiecesOf(
        names, can_split(works) ? SizesOf(names, threads) : std::vector<uint64_t>(), chunk_bytes);
    ScanFeed feed(names, std::move(pieces));
    return scan_feed(feed, works, done);
  };

  CopyAttribution attribution;
  if (!request.copybooks.enabled()) {
    auto ended = scan_feed(listed, nullptr,
                           [&](size_t, const std::string& name, FileScan& scan, uint64_t hits) {
                             if (scan.opened && scan.read_error.empty())
                               attribution.files.push_back({name, false, hits, {}});
                           });
    if (ended) return *ended == ScanEnd::kCancelled ? run.EndRun(*ended) : *ended;
    run.totals_.files_listed = listed.files() - binary_files;
  } else {
    // The copybooks are found from the whole list: a walk's names are all taken first.
    std::vector<int> folder_errors;
    const std::vector<std::string> all = listed.TakeAll(folder_errors);
    run.totals_.files_listed = all.size();
    auto ended = ScanWithCopybooks(request.copybooks, settings, run.observer_, all, folder_errors,
                                   attribution, scan_files, run.totals_.files_listed, matcher);
    if (ended) return *ended == ScanEnd::kCancelled ? run.EndRun(*ended) : *ended;
  }
  if (Cancelled(request.cancel)) return run.EndRun(ScanEnd::kCancelled);
  run.totals_.replaced_hits = attribution.replaced.size();
  Status ended = sinks.RunEnds({attribution, table->entries, request.copybooks.enabled(),
                                run.totals_.lines, run.totals_.hits});
  if (!ended) return run.ErrorEnd(ended.error().message);
  return run.EndRun(ScanEnd::kNormal);
}

}  // namespace datehunt
