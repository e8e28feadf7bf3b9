// How a hit is named across runs: a hash of its file's path below the source root, its entry,
// its line's text and its occurrence. One rule for the scan's machine-readable hits and for the
// assessment page, which both compare a run with a baseline by it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/source/source_format.h"

namespace datehunt {

// The state of a fingerprint's hashes after its relative path: made once for a file's hits.
struct FingerprintSeed {
  uint64_t a = 0;
  uint64_t b = 0;
};
FingerprintSeed FingerprintSeedOf(std::string_view relative_path);

// The text of LINE that a fingerprint is made of: for a fixed-format file columns 7 to 72 only,
// then runs of blanks (spaces, tabs) made one space, without leading or trailing blanks.
std::string FingerprintText(std::string_view line, bool fixed_format);
void FingerprintText(std::string_view line, bool fixed_format, std::string& text);

// The fingerprint of a hit: 32 hexadecimal digits of RELATIVE_PATH, ENTRY, TEXT (as
// FingerprintText gives it) and OCCURRENCE, the hit's index among the file's hits with the same
// entry and text.
std::string Fingerprint(std::string_view relative_path, std::string_view entry,
                        std::string_view text, uint64_t occurrence);
// The same from SEED, the FingerprintSeedOf the relative path.
std::string Fingerprint(FingerprintSeed seed, std::string_view entry, std::string_view text,
                        uint64_t occurrence);

// Whether LINE keeps a file fixed-format: shorter than 7 characters, or only digits and blanks
// in columns 1 to 6.
bool FixedFormatLine(std::string_view line);

// Which part of a file's lines its fingerprints are made of, by the format it was read in: a
// fixed-format file's columns 7 to 72 whatever columns 1-6 and 73 on hold, a free-format file's
// whole lines, and for whole lines (no format) columns 7 to 72 when every line of the file is a
// FixedFormatLine, else whole lines.
enum class FingerprintArea { kDecidedByLines, kColumns7To72, kWholeLine };
FingerprintArea FingerprintAreaOf(SourceFormat format);

// ROOT (empty: the current folder) as fingerprints and SARIF URIs take it: absolute,
// '/'-separated, ending in '/'.
std::string SourceRootOf(std::string_view root);

// Where file NAME stands for fingerprints: its path relative to ROOT (a SourceRootOf) when it
// lies below it, else its absolute path, '/'-separated. RELATIVE, when given, tells which.
std::string FingerprintPath(const std::string& root, std::string_view name,
                            bool* relative = nullptr);

// The fingerprints of one file's hits, told in the order of the scan.
class FileFingerprints {
 public:
  explicit FileFingerprints(std::string_view relative_path = {})
      : seed_(FingerprintSeedOf(relative_path)) {}
  // The fingerprint of the file's next hit of ENTRY on a line whose FingerprintText is TEXT.
  std::string Next(std::string_view entry, std::string_view text);

 private:
  // The hits so far of one entry and text, found by 128 bits of a hash of the two: a file with
  // millions of hits keeps 24 bytes for each, not the text.
  struct Seen {
    uint64_t a = 0;
    uint64_t b = 0;  // 0 with a == 0: an empty place
    uint64_t count = 0;
  };
  uint64_t& CountOf(uint64_t a, uint64_t b);

  FingerprintSeed seed_;    // of the file's relative path
  std::vector<Seen> seen_;  // open addressing, a power of two in size, at most half full
  size_t used_ = 0;
};

}  // namespace datehunt
