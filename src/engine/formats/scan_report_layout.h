// The layout of the scan report scanprt.txt and of its comma-delimited copy scanprt.csv: the
// one definition that the scan's writer and every reader (cross reference, summary, results
// display, hit navigation, dhbatch) use. Positions are counted from 0 here; docs/formats.md
// counts from 1.
//
// scanprt.txt, in the order written: the run title, a blank line, then per scanned file its
// three heading lines and, per hit, a found line, a text line and a blank separator.
//   run title      0-26   kRunTitle
//   file heading   0-10   kFileHeadingPrefix ("Report for ", with its space)
//                  11-130 the file name, 120 characters
//   also found     0-36   kAlsoFoundLine
//   dashed line    0-149  hyphens
//   found line     0-9    kFoundPrefix ("Found --> ")
//                  10-89  the search entry that hit (in boolean mode the phrase), 80 characters
//   text line      0-5    the line number in its file, 6 digits
//                  6-7    two spaces
//                  8-107  the first 100 characters of the line in upper case
// Readers tell a line's kind by its first characters; see ClassifyScanLine.
#pragma once

#include <cstddef>
#include <string_view>

namespace datehunt::scan_report {

inline constexpr std::string_view kRunTitle = "DATEHUNT: RESULTS OF SEARCH";
inline constexpr std::string_view kAlsoFoundLine = "Also found in c:\\datehunt\\scanprt.txt";
inline constexpr size_t kDashedWidth = 150;

inline constexpr std::string_view kFileHeadingPrefix = "Report for ";
inline constexpr size_t kFileNameAt = kFileHeadingPrefix.size();  // 11
inline constexpr size_t kFileNameWidth = 120;

inline constexpr std::string_view kFoundPrefix = "Found --> ";
inline constexpr size_t kEntryAt = kFoundPrefix.size();  // 10
inline constexpr size_t kEntryWidth = 80;

inline constexpr size_t kLineNumberWidth = 6;
inline constexpr std::string_view kTextGap = "  ";
inline constexpr size_t kTextAt = kLineNumberWidth + kTextGap.size();  // 8
inline constexpr size_t kTextWidth = 100;

// The first characters by which readers tell the kinds apart. A heading is known by its prefix
// without the space; the run title, the "Also found" line and the dashed line by three
// characters; a found line by three characters.
inline constexpr std::string_view kHeadingMark = kFileHeadingPrefix.substr(0, 10);  // "Report for"
inline constexpr std::string_view kFoundMark = kFoundPrefix.substr(0, 3);           // "Fou"
inline constexpr std::string_view kSkippedMarks[] = {"---", kAlsoFoundLine.substr(0, 3),
                                                     kRunTitle.substr(0, 3)};

// scanprt.csv: a heading row, then one row per hit of six fields: the file name (its 120
// characters trimmed), the entry (80, trimmed), the 6-digit line number, the first six
// characters of the source line when they are all digits (else empty), the text of the text
// line (100, trimmed), and the empty last field. A row is cut at kCsvRowWidth characters.
inline constexpr std::string_view kCsvHeadings[] = {"NAME OF FILE", "DATE REFERENCE FOUND",
                                                    "LINE #", "YOUR LINE#", "RECORD CONTAINS"};
inline constexpr size_t kSequenceWidth = 6;
inline constexpr size_t kCsvRowWidth = 256;

}  // namespace datehunt::scan_report
