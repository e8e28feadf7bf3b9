// The data directory: the one folder that holds every list file, scan output and report.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/shell/result.h"

namespace datehunt {

// File names inside the data directory.
inline constexpr std::string_view kUserFile = "user.txt";
inline constexpr std::string_view kCriteriaFile = "criteria.txt";
// The date words that make an item a date item by its name, and the short ambiguous ones.
inline constexpr std::string_view kDateWordsFile = "datewrds.txt";
inline constexpr std::string_view kDateShortWordsFile = "dateshrt.txt";
inline constexpr std::string_view kScanListFile = "scan.txt";
inline constexpr std::string_view kHelpFile = "dhhelp.txt";
inline constexpr std::string_view kExportFile = "export.txt";
inline constexpr std::string_view kEditorFile = "editor.txt";
inline constexpr std::string_view kScanReportFile = "scanprt.txt";
inline constexpr std::string_view kScanCsvFile = "scanprt.csv";
inline constexpr std::string_view kScanStatsFile = "scanstat.txt";
// The whole names of the scanned files, one a line in scan order (engine/formats/whole_names.h).
inline constexpr std::string_view kScanNamesFile = "scannames.txt";
inline constexpr std::string_view kScanFormatFile = "scanfmt.txt";
inline constexpr std::string_view kCopyReportFile = "copyprt.txt";
inline constexpr std::string_view kCopyCsvFile = "copyprt.csv";
inline constexpr std::string_view kMapFile = "map.txt";
inline constexpr std::string_view kSortMapFile = "sortmap.txt";
inline constexpr std::string_view kMapPrintFile = "mapprt.txt";
inline constexpr std::string_view kMapCsvFile = "mapprt.csv";
inline constexpr std::string_view kSummaryFile = "summary.txt";
inline constexpr std::string_view kSummaryPrintFile = "sumprt.txt";
inline constexpr std::string_view kSummaryCsvFile = "sumprt.csv";
inline constexpr std::string_view kStatPrintFile = "statprt.txt";
inline constexpr std::string_view kStatCsvFile = "statprt.csv";
// The date items of dhbatch fields and the lines that touch them.
inline constexpr std::string_view kFieldPrintFile = "fldprt.txt";
inline constexpr std::string_view kFieldCsvFile = "fldprt.csv";
inline constexpr std::string_view kImpactPrintFile = "impact.txt";
inline constexpr std::string_view kImpactCsvFile = "impact.csv";
inline constexpr std::string_view kPictureFile = "DATEHUNT.BMP";

// Files shipped with the product and copied into a new data directory.
inline constexpr std::string_view kShippedFiles[] = {kCriteriaFile, kHelpFile, kPictureFile,
                                                     kDateWordsFile, kDateShortWordsFile};

class DataDir {
 public:
  explicit DataDir(std::filesystem::path root) : root_(std::move(root)) {}
  // A root named by a string: UTF-8 on Windows, as DataDir::File and path::string() give it.
  explicit DataDir(const std::string& root);
  explicit DataDir(const char* root) : DataDir(std::string(root)) {}

  const std::filesystem::path& root() const { return root_; }
  // The full path of NAME inside the directory.
  std::string File(std::string_view name) const { return (root_ / name).string(); }
  // The path to read NAME from: where an open CommitGroup keeps its new content, else File(NAME).
  // Every run reads the outputs of earlier runs through it.
  std::string Input(std::string_view name) const;

  // The shipped files that PrepareDataDir replaced, because they were an earlier release's.
  const std::vector<std::string>& refreshed() const { return refreshed_; }
  void AddRefreshed(std::string name) { refreshed_.push_back(std::move(name)); }

 private:
  std::filesystem::path root_;
  std::vector<std::string> refreshed_;
};

// The bytes of the regular file at PATH, or nothing when it is missing or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Where the data directory is: OVERRIDE_DIR when given, else $DATEHUNT_HOME, else
// c:\datehunt\ on Windows and $HOME/datehunt elsewhere.
std::filesystem::path DataDirPath(const std::string& override_dir = {});

// Makes sure the directory at PATH exists and holds the shipped files: a missing directory is
// created, and each shipped file it lacks is copied from SHIPPED_DIR (when that is not empty),
// beside its target and then renamed; a copy that fails is the error. A shipped file that is
// there but cut short (shorter than the shipped one and its first bytes; for a list file, not
// empty and not ending at a line end) is copied again. A list file that is byte for byte an
// earlier release's (IsShippedVersion) is replaced by the one in SHIPPED_DIR; any other existing
// file is never touched.
Result<DataDir> PrepareDataDir(const std::filesystem::path& path,
                               const std::filesystem::path& shipped_dir);

// The folder of shipped product files for the program at EXE_PATH: `data` beside it, or
// `../share/datehunt` above it. Empty when neither exists.
std::filesystem::path FindShippedDir(const std::filesystem::path& exe_path);

// The path of the running program.
std::filesystem::path CurrentExecutable();

}  // namespace datehunt
