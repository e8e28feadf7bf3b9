// A scan of more than 2000 hits for the golden report tests, built from a fixed seed so that every
// run gives the same bytes: three files, four terms, lines hit by two terms one after the other,
// lines reported twice under one term, and text with double quotes.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/shell/fixed_text.h"
#include "support/scan_report_builder.h"

namespace datehunt::test {

struct ManyHitsScan {
  std::string scanprt;   // scanprt.txt as the scan writes it
  std::string scanstat;  // scanstat.txt of the same scan
  uint64_t hits = 0;     // hit lines of the report
  uint64_t lines = 0;    // distinct (line, file) pairs: the summary's records
};

inline ManyHitsScan MakeManyHitsScan() {
  // std::mt19937 gives the same numbers everywhere; only its raw output is used.
  std::mt19937 rng(2000);
  const std::vector<std::string> terms = {"DATE", "YEAR", "YY", "CENTURY"};
  const std::vector<std::string> files = {"SRC/A.CBL", "SRC/B.CBL", "LIB/COPY/C.CPY"};
  ManyHitsScan scan;
  scan.scanprt = kScanReportTitle;
  for (const std::string& name : files) {
    scan.scanprt += ScanHeading(name);
    uint64_t line = 0;
    uint64_t file_hits = 0;
    for (int i = 0; i < 700; ++i) {
      line += 1 + rng() % 3;
      const size_t term = rng() % terms.size();
      std::string text = "           MOVE WS-" + terms[term] + "-" + std::to_string(i) + " TO OUT.";
      if (rng() % 40 == 0) text = "           DISPLAY \"" + terms[term] + "\" WS-" + terms[term];
      std::vector<size_t> entries = {term};
      const auto pick = rng() % 50;
      if (pick < 2) entries.push_back((term + 1) % terms.size());  // a second term
      if (pick == 2) entries.push_back(term);                      // the same term again
      for (size_t entry : entries) {
        scan.scanprt += ScanHitLines(terms[entry], line, text);
        ++file_hits;
      }
      ++scan.lines;
    }
    scan.hits += file_hits;
    scan.scanstat += Fit(name, 50) + Digits(line + 7, 7) + Digits(file_hits, 7) + "\n";
  }
  return scan;
}

}  // namespace datehunt::test
