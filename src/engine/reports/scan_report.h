// The one reader of the scan report scanprt.txt (layout in engine/formats/scan_report_layout.h):
// tells each line's kind by its first characters and takes the file name, term and line number
// out of it. The cross-reference and summary runs,
// the results display and hit navigation all read the report through this unit.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"

namespace datehunt {

// Width of a scan report line as the report runs read it; longer lines are cut, shorter ones
// count as padded with spaces.
inline constexpr size_t kScanLineWidth = kRecordWidth;
// Width up to which the results display reads a line.
inline constexpr size_t kResultsLineWidth = 2050;

inline constexpr std::string_view kScanReportMissing = "scanprt.txt is missing. Ending Run.";
inline constexpr std::string_view kResultsInputMissing =
    "scanprt.txt input file is missing. Ending Run.";

enum class ScanLineKind {
  kSkipped,      // blank, the dashed line, "Also found in ...", the run title
  kFileHeading,  // "Report for " and the file name from position 12
  kFound,        // "Found --> " and the entry from position 11
  kHit,          // a 6-digit line number, two spaces and the line text from position 9
  kOther,        // anything else: a hand-edited or foreign line, which no run takes as a hit
};

// The kind of LINE (without its line end). Only a line whose first six characters are digits is a
// hit line, so a stray line in an edited report never becomes a hit with a non-numeric number
// (a mended fault: such a line once counted as a hit; see docs/formats.md).
ScanLineKind ClassifyScanLine(std::string_view line);

// True when the first six characters of LINE are digits 0-9: the test of hit navigation.
bool IsHitLine(std::string_view line);
// True when LINE, padded with spaces, begins with "Report for " (with its space): the heading
// that hit navigation looks for.
bool IsFileHeadingLine(std::string_view line);

// Positions 12-131 of a heading line: the file name, padded with spaces to 120 characters.
std::string HeadingFileName(std::string_view line);
// Positions 11-90 of a "Found --> " line: the entry, padded with spaces to 80 characters.
std::string FoundEntry(std::string_view line);
// All of a "Found --> " line from position 11 on, as the report holds it.
std::string_view FoundEntryView(std::string_view line);
// "0" and the first 6 characters of a hit line: the line number as the 7-digit field that the
// viewer and the map and summary records hold.
std::string HitLineNumber(std::string_view line);
// The first 6 characters of a hit line, as the report holds them.
std::string_view HitLineDigits(std::string_view line);
// Positions 9-108 of a hit line: the line text, padded with spaces to 100 characters.
std::string HitText(std::string_view line);
// All of a hit line from position 9 on, as the report holds it (empty for a short line).
std::string_view HitTextView(std::string_view line);

// Hit navigation: the index of the nearest file heading line at or above INDEX, looking at the
// lines that LINE_AT returns for indexes INDEX, INDEX-1, ..., 0. Nothing when there is none.
std::optional<size_t> FindFileHeadingAbove(const std::function<std::string_view(size_t)>& line_at,
                                           size_t index);

// The hit that a line of a listed report points at.
struct HitLocation {
  std::string file_name;    // the whole name of the heading above, without trailing spaces
  std::string line_number;  // 7 digits: "0" and the hit line's 6-digit number
};

// Hit navigation over a listed report: the hit of the line at INDEX of the lines that LINE_AT
// returns. Nothing unless that line is a hit line with a file heading at or above it; the nearest
// heading counts, and all of its name that the line holds is taken.
std::optional<HitLocation> HitAt(const std::function<std::string_view(size_t)>& line_at,
                                 size_t index);

// One line of the report as the reader hands it out. `text` is valid until the next call.
struct ScanReportLine {
  ScanLineKind kind = ScanLineKind::kSkipped;
  std::string_view text;  // without its line end, cut to the reader's width
};

// Reads scanprt.txt line by line (LF or CR LF, any bytes), classifying each line.
class ScanReportReader {
 public:
  explicit ScanReportReader(const std::string& path, size_t width = kScanLineWidth);
  // False when the report could not be opened (the "missing" case of every run).
  bool ok() const { return reader_.ok(); }
  bool Next(ScanReportLine& line);
  // The errno of a failed read, after which Next returned false; 0 when the report was read whole.
  int error() const { return reader_.error(); }
  std::string ErrorText(std::string_view path) const { return reader_.ErrorText(path); }

 private:
  LineReader reader_;
  size_t width_;
};

}  // namespace datehunt
