#include "batch/batch_scan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "batch/batch_support.h"
#include "batch/data_dir_access.h"
#include "batch/scan_progress.h"
#include "batch/standard_output.h"
#include "engine/platform/platform.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/list_file.h"
#include "engine/shell/signals.h"
#include "engine/source/source_format.h"
#include "engine/source/source_reader.h"

// The product's public home page, when the build is given one (-DDH_HOME_URL=...).
#ifndef DH_HOME_URL
#define DH_HOME_URL ""
#endif

namespace datehunt::batch {

namespace fs = std::filesystem;

namespace {

// The run's message names neither list; on a terminal it helps to say which one is missing.
void PrintInputHint(const DataDir& dir, const ScanRequest& request) {
  std::error_code ec;
  const std::string user = request.terms_file.empty() ? dir.File(kUserFile) : request.terms_file;
  const std::string scan_list = dir.File(kScanListFile);
  if (request.FromScanList() && (!fs::is_regular_file(platform::PathOf(scan_list), ec) ||
                                 fs::file_size(platform::PathOf(scan_list), ec) == 0)) {
    std::fprintf(stderr,
                 "dhbatch: no files to scan: name them as PATHs, or keep them in %s with "
                 "`dhbatch files add`\n",
                 scan_list.c_str());
  } else if (!fs::is_regular_file(platform::PathOf(user), ec)) {
    if (request.terms_file.empty()) {
      std::fprintf(stderr,
                   "dhbatch: no search terms: %s is missing; `dhbatch terms defaults` "
                   "loads the shipped ones\n",
                   user.c_str());
    } else {
      std::fprintf(stderr, "dhbatch: no search terms: %s is missing\n", user.c_str());
    }
  }
}

// A data directory without any user.txt (a new user's) is searched for the shipped list, for this
// run only, and stderr says so: a first scan should find something, not end on a missing list.
// A user.txt that exists is the user's list, even one without an entry (which ends the run).
void UseShippedTermsWithoutUserList(const DataDir& dir, ScanRequest& request) {
  std::error_code ec;
  if (fs::symlink_status(platform::PathOf(dir.File(kUserFile)), ec).type() !=
      fs::file_type::not_found) {
    return;
  }
  const std::string criteria = dir.File(kCriteriaFile);
  if (!fs::is_regular_file(platform::PathOf(criteria), ec)) return;
  request.terms_file = criteria;
  const size_t terms = std::min(CountSearchEntries(ReadListFile(criteria)), kMaxSearchEntries);
  std::fprintf(stderr, "dhbatch: no %s: searching for the %zu terms of the shipped list\n",
               std::string(kUserFile).c_str(), terms);
}

// The search list REQUEST would load when it is there and holds no entry but marker lines and
// blank ones; else empty. A list that is missing or unreadable is left to the run's message.
std::string EmptyTermsFile(const DataDir& dir, const ScanRequest& request) {
  std::string path = request.terms_file.empty() ? dir.File(kUserFile) : request.terms_file;
  std::error_code ec;
  if (!fs::is_regular_file(platform::PathOf(path), ec)) return {};
  Result<TermTable> table = LoadSearchTerms(path);
  if (!table.ok()) return {};
  for (const std::string& entry : table->entries) {
    if (!entry.empty() && !IsMarkerEntry(entry)) return {};
  }
  return path;
}

// Where a hit stream's bytes go: standard output, or a file put in place when the run ends.
struct StreamSink {
  std::optional<AtomicFile> file;
  bool discard = false;
  bool Write(std::string_view bytes) {
    if (discard) return true;
    if (file) {
      file->Write(bytes);
      return true;
    }
    return WriteStandardOutput(bytes);
  }
};

unsigned long long U(uint64_t v) {
  return static_cast<unsigned long long>(v);
}

}  // namespace

int RunScanForBatch(const GlobalOptions& global, ScanOptions& options, bool print_summary,
                    ScanTotals* totals, bool* completed) {
  if (completed != nullptr) *completed = false;
  const auto start = std::chrono::steady_clock::now();
  auto dir = OpenDataDir(global);
  if (!dir) {
    std::fprintf(stderr, "%s\n", dir.error().message.c_str());
    return kExitError;
  }
  ScanRequest& request = options.request;
  request.data_dir = dir->root().string();
  if (options.default_terms) {
    request.terms_file = dir->File(kCriteriaFile);
  } else if (request.terms_file.empty()) {
    UseShippedTermsWithoutUserList(*dir, request);
  }
  // EBCDIC sources and fixed-length records may hold X'00' bytes: the binary-file skip would
  // leave them out of the walk.
  if (request.source.record_length > 0) options.walk.binary = true;
  if (AsciiUpper(request.source.encoding) != "AUTO" && !request.source.encoding.empty()) {
    auto encoding = FindSourceEncoding(request.source.encoding);
    if (encoding && encoding->ebcdic) options.walk.binary = true;
  }
  // The walk feeds the scan as it goes: the first files are scanned before it ends.
  options.walk.use = &options.glob_use;
  Status named = NameArguments(options.paths, options.files_from, options.null_separated,
                               options.walk, request);
  if (!named) {
    std::fprintf(stderr, "dhbatch: %s\n", named.error().message.c_str());
    return kExitError;
  }

  // The machine-readable copy of the hits.
  std::optional<Baseline> baseline;
  if (!options.baseline.empty()) {
    Status loaded = baseline.emplace().Load(options.baseline);
    if (!loaded) {
      std::fprintf(stderr, "dhbatch: %s\n", loaded.error().message.c_str());
      return kExitError;
    }
  }
  StreamSink sink;
  std::optional<HitStream> stream;
  // A baseline without --format still needs the hits' fingerprints; their output is dropped.
  sink.discard = !options.format.has_value();
  if (options.format || baseline) {
    if (!options.output.empty()) {
      // A link leads to the file it names; a FIFO or /dev/stdout is written as it is.
      auto file = AtomicFile::CreateUserFile(options.output);
      if (!file) {
        std::fprintf(stderr, "%s\n", file.error().message.c_str());
        return kExitError;
      }
      sink.file.emplace(std::move(*file));
    }
    HitStreamSettings settings;
    settings.format = options.format.value_or(HitFormat::kJsonLines);
    settings.source_root = options.source_root;
    settings.tool_version = DH_VERSION;
    settings.information_uri = DH_HOME_URL;
    settings.elapsed = std::getenv("SOURCE_DATE_EPOCH") == nullptr;
    settings.baseline = baseline ? &*baseline : nullptr;
    stream.emplace(std::move(settings), [&sink](std::string_view b) { return sink.Write(b); });
    request.hit_stream = &*stream;
  }

  // A search list without entries would make a pass of every run: it is an error here (the
  // windows scan it as the list it is).
  if (std::string empty = EmptyTermsFile(*dir, request); !empty.empty()) {
    std::fprintf(stderr, "dhbatch: no search terms: %s holds no search entry\n", empty.c_str());
    return kExitError;
  }
  request.cancel = CancelSignals::flag();
  BatchObserver observer(global.verbose);
  ScanEnd end = ScanRun(request, observer);
  request.cancel = nullptr;
  request.hit_stream = nullptr;
  if (end == ScanEnd::kNormal) WarnOfGlobsThatMatchedNothing(options, options.glob_use);
  if (totals != nullptr) *totals = observer.totals();
  if (end == ScanEnd::kCancelled) {
    std::fprintf(stderr, "Scan cancelled; the previous outputs are kept.\n");
    return kExitError;
  }
  if (end == ScanEnd::kError) {
    PrintInputHint(*dir, request);
    return kExitError;
  }
  const ScanTotals& t = observer.totals();
  int code = kExitOk;
  if (stream) {
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stream->Finish(t, elapsed);
    if (sink.file) {
      Status committed = sink.file->Commit();
      if (!committed) {
        std::fprintf(stderr, "%s\n", committed.error().message.c_str());
        return kExitError;
      }
    }
    if (!stream->ok()) {
      std::fprintf(stderr, "dhbatch: cannot write the hits to standard output\n");
      return kExitError;
    }
  }
  if (completed != nullptr) *completed = true;
  if (print_summary) {
    // With the hits on standard output the summary must not mix into them.
    std::FILE* out = options.format && options.output.empty() ? stderr : stdout;
    std::fprintf(out, "Scanned %llu of %llu files, %llu lines, %llu hits", U(t.files_scanned),
                 U(t.files_listed), U(t.lines), U(t.hits));
    if (request.reports) {
      std::fprintf(out, "; report in %s\n", t.report_path.c_str());
    } else {
      std::fprintf(out, "\n");
    }
  }
  if (stream && baseline) {
    const HitStreamTotals& s = stream->totals();
    std::fprintf(stderr, "%llu new, %llu unchanged, %llu absent\n", U(s.new_hits), U(s.unchanged),
                 U(s.absent));
  }
  if (options.fail_on == ScanOptions::FailOn::kAny && t.hits + t.replaced_hits > 0) {
    code = kExitFound;
  }
  if (options.fail_on == ScanOptions::FailOn::kNew && stream && stream->totals().new_hits > 0) {
    code = kExitFound;
  }
  // A file that could not be read is an error, which wins over --fail-on.
  if (t.files_unreadable > 0) {
    std::fprintf(stderr,
                 "dhbatch: %llu of the files could not be read or scanned; the report leaves "
                 "them out\n",
                 U(t.files_unreadable));
  }
  if (t.files_scanned < t.files_listed) code = kExitError;
  return code;
}

}  // namespace datehunt::batch
