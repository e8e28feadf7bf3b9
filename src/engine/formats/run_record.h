// The run records: scanrun.txt, written by the scan with its outputs, says how the scan was made
// (options, entries, every listed file with its size and modification time, the totals);
// maprun.txt, sumrun.txt and statrun.txt say which scan the cross reference, the summary and the
// statistics were made from, and statrun.txt the cost factors. One line a field, "KEY VALUE";
// a file name or entry stands last on its line, with %, CR and LF written as %25, %0D and %0A.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/shell/atomic_file.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/result.h"

namespace datehunt {

inline constexpr std::string_view kScanRunFile = "scanrun.txt";
inline constexpr std::string_view kMapRunFile = "maprun.txt";
inline constexpr std::string_view kSummaryRunFile = "sumrun.txt";
inline constexpr std::string_view kStatRunFile = "statrun.txt";

inline constexpr std::string_view kScanRunTitle = "DATEHUNT SCAN RUN 1";
inline constexpr std::string_view kReportRunTitle = "DATEHUNT REPORT RUN 1";

// One listed file as the scan saw it.
struct SourceRecord {
  std::string name;  // the whole name as listed
  bool opened = false;
  uint64_t size = 0;        // bytes, when opened
  int64_t modified_ns = 0;  // modification time in nanoseconds (StampOf), when opened
  uint64_t lines = 0;
  uint64_t hits = 0;

  bool operator==(const SourceRecord&) const = default;
};

struct ScanRunRecord {
  int64_t run_time = 0;  // seconds since the epoch (SOURCE_DATE_EPOCH when set)
  std::string folder;    // the current folder of the scan, against which relative names stand
  // The options as the scan took them.
  bool constrained = false;
  bool pct75 = false;
  bool pct50 = false;
  bool pct25 = false;
  uint64_t comment_column = 0;  // 0: no comment test
  std::string comment_code = "  ";
  bool from_environment_division = false;
  bool boolean_mode = false;
  std::vector<std::string> entries;  // the search table, in order, marker lines included
  uint64_t lines = 0;
  uint64_t hits = 0;
  std::vector<SourceRecord> sources;  // every listed file, in scan order

  // A name for this scan: a fingerprint of the whole record, so it changes with any field,
  // the run time and the files' sizes and modification times included.
  std::string Id() const;
  uint64_t FilesScanned() const;

  bool operator==(const ScanRunRecord&) const = default;
};

std::string FormatScanRunRecord(const ScanRunRecord& record);
// Where the file NAME of RECORD is now: NAME itself when it is absolute or the record has no
// folder, else NAME in the scan's folder.
std::string SourcePath(const ScanRunRecord& record, const std::string& name);
// Nothing when TEXT is no scan record (a wrong title, a bad number).
std::optional<ScanRunRecord> ParseScanRunRecord(std::string_view text);

// Reads DIR's scanrun.txt; nothing when it is missing or unreadable.
std::optional<ScanRunRecord> ReadScanRunRecord(const DataDir& dir);

// The record of a cross-reference, summary or statistics run.
struct ReportRunRecord {
  std::string scan_id;  // Id() of the scan record it was made from; empty when there was none
  int64_t run_time = 0;
  bool has_factors = false;  // statistics only: the cost factors
  uint64_t cost_per_line_cents = 0;
  uint64_t hourly_rate = 0;
  uint64_t hours_per_year = 0;

  bool operator==(const ReportRunRecord&) const = default;
};

std::string FormatReportRunRecord(const ReportRunRecord& record);
std::optional<ReportRunRecord> ParseReportRunRecord(std::string_view text);
std::optional<ReportRunRecord> ReadReportRunRecord(const DataDir& dir, std::string_view file);

// FILE (maprun.txt, sumrun.txt or statrun.txt) in DIR for a run made now from the scan whose
// record DIR holds, written beside its target and not yet committed, so that it goes into place
// with the run's other outputs as one set; RECORD gives the cost factors, its scan id and time
// are filled in.
Result<AtomicFile> PrepareReportRunRecord(const DataDir& dir, std::string_view file,
                                          ReportRunRecord record);

// The size of PATH and its modification time in nanoseconds on the file system's clock (only
// ever compared with another stamp); nothing when it cannot be read.
struct FileStamp {
  uint64_t size = 0;
  int64_t modified_ns = 0;
};
std::optional<FileStamp> StampOf(const std::string& path);
// The stamp of a file of SIZE bytes last modified at MODIFIED, as StampOf makes it.
FileStamp StampOf(uint64_t size, std::filesystem::file_time_type modified);

}  // namespace datehunt
