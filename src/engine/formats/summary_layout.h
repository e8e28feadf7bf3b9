// The layout of the summary's records (summary.txt) and of its comma-delimited report sumprt.csv.
// Written by the summary, read by its report writer and by the summary window. Positions are
// counted from 0; the line number and file name stand where the map record has them.
//   0-79    the line text: the first 80 characters of the text line of the scan report
//   80-86   the line number, 7 digits; in the count record the number of records
//   87-206  the file name: the heading's 120 characters
// The count record, with blank text and file name, ends the file.
#pragma once

#include <cstddef>
#include <string_view>

namespace datehunt::summary_record {

inline constexpr size_t kTextWidth = 80;
inline constexpr size_t kLineAt = 80;
inline constexpr size_t kLineWidth = 7;
inline constexpr size_t kFileAt = 87;
inline constexpr size_t kFileWidth = 120;

// sumprt.csv: the heading row, then per record (the count record too) its line text (first 50
// characters), line number and file name (first 50 characters), each trimmed, and the empty
// last field.
inline constexpr std::string_view kCsvHeadings[] = {"LINE CONTAINS", "LINE NUMBER", "FILE NAME"};
inline constexpr size_t kCsvTextWidth = 50;
inline constexpr size_t kCsvFileWidth = 50;

// sumprt.txt: a listing (listing_layout.h) of kRecordWidth lines.
inline constexpr std::string_view kPrintTitle = "DATEHUNT SUMMARY REPORT";
inline constexpr std::string_view kPrintFirstHeading = " LINE CONTAINS ";

// The shared record count, the number of records as the summary window takes it: 5 digits,
// 99999 when the count has more.
inline constexpr size_t kSaveCountWidth = 5;

}  // namespace datehunt::summary_record
