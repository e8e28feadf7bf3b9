// Scan reports for the report tests, line by line as the scan writes them (without trailing
// spaces, LF ends): the heading lines of a file, the three lines of a hit, and whole reports.
// The texts are spelled out here rather than taken from the engine, so that a change to the
// engine's layout shows in the tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace datehunt::test {

inline const std::string kScanReportTitle = "DATEHUNT: RESULTS OF SEARCH\n\n";

// NUMBER as six digits with leading zeros, as a text line begins.
inline std::string SixDigits(uint64_t number) {
  std::string digits = std::to_string(number % 1'000'000);
  return std::string(6 - digits.size(), '0') + digits;
}

// The three heading lines of the file NAME.
inline std::string ScanHeading(std::string_view name) {
  return "Report for " + std::string(name) + "\nAlso found in c:\\datehunt\\scanprt.txt\n" +
         std::string(150, '-') + "\n";
}

// The found line, the text line and the separator of a hit of ENTRY on LINE, whose text is TEXT.
inline std::string ScanHitLines(std::string_view entry, uint64_t line, std::string_view text) {
  return "Found --> " + std::string(entry) + "\n" + SixDigits(line) + "  " + std::string(text) +
         "\n\n";
}

struct ScanHit {
  std::string entry;
  uint64_t line = 0;
  std::string text;
};

// A whole scan report: the title, then each file's headings and hits.
inline std::string ScanReport(
    const std::vector<std::pair<std::string, std::vector<ScanHit>>>& files) {
  std::string out = kScanReportTitle;
  for (const auto& [name, hits] : files) {
    out += ScanHeading(name);
    for (const ScanHit& h : hits) out += ScanHitLines(h.entry, h.line, h.text);
  }
  return out;
}

}  // namespace datehunt::test
