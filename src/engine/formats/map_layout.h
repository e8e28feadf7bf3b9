// The layout of the cross reference's records (map.txt and its sorted copy sortmap.txt) and of
// its comma-delimited report mapprt.csv. Written by the cross reference, read by its sort and by
// the cross-reference window. Positions are counted from 0.
//   0-79    the reference: the entry of the hit's found line; only 0-49 are filled
//   80-86   the line number of the hit, 7 digits; in the count record the number of hit records
//   87-206  the file name: the first 80 characters of the heading's name, then spaces
// The count record has a blank reference and file name: it ends map.txt and, sorting first,
// leads sortmap.txt.
#pragma once

#include <cstddef>
#include <string_view>

namespace datehunt::map_record {

inline constexpr size_t kReferenceWidth = 80;
inline constexpr size_t kReferenceFilled = 50;
inline constexpr size_t kLineAt = 80;
inline constexpr size_t kLineWidth = 7;
inline constexpr size_t kFileAt = 87;
inline constexpr size_t kFileWidth = 120;
inline constexpr size_t kFileFilled = 80;

// mapprt.csv: the heading row, then per hit record its reference (first 50 characters), line
// number and file name (first 50 characters), each trimmed, and the empty last field.
inline constexpr std::string_view kCsvHeadings[] = {"DATE RELATED REFERENCE", "LINE NUMBER",
                                                    "FILE NAME"};
inline constexpr size_t kCsvReferenceWidth = 50;
inline constexpr size_t kCsvFileWidth = 50;

// mapprt.txt: a listing (listing_layout.h) of lines of this width.
inline constexpr size_t kPrintWidth = 217;
inline constexpr std::string_view kPrintTitle = "DATEHUNT CROSS REFERENCE MAP REPORT";
inline constexpr std::string_view kPrintFirstHeading = " DATE RELATED REFERENCE ";

}  // namespace datehunt::map_record
