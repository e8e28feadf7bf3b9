/*
 * Turns each hit into a 32-digit hexadecimal name that stays the same from run to run. A file's
 * path is first cut to its part below the source root and hashed once into a seed; for each hit a
 * copy of that seed then takes in the entry, the normalised line text and the number of earlier
 * hits with the same two. That number comes from a hash table kept per file, so hits must be told
 * in scan order. A change to the constants, the order of the parts or the text rules of the final
 * hash renames the hits and breaks comparison with an earlier baseline.
 */
#include "engine/scan/fingerprint.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/platform/platform.h"

namespace datehunt {

namespace fs = std::filesystem;

namespace {

bool IsBlankByte(char c) {
  return c == ' ' || c == '\t';
}

// Each step can be undone, so different inputs never give the same result; 0 stays 0.
uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

// Writes V as 16 lowercase hexadecimal digits, the first at OUT.
void WriteHex(char* out, uint64_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int k = 15; k >= 0; --k, v >>= 4) out[k] = kDigits[v & 0xF];
}

// A hash of ENTRY and then TEXT from SEED, eight bytes at a time, each part ended by its length.
uint64_t KeyHash(uint64_t seed, std::string_view entry, std::string_view text) {
  uint64_t h = seed;
  auto add = [&h](std::string_view bytes) {
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
      // The word's value depends on the machine's byte order, which does no harm: these hashes
      // only find a place in the table and are never written out.
      uint64_t w;
      std::memcpy(&w, bytes.data() + i, 8);
      h = Mix(h ^ w) + 0x9e3779b97f4a7c15ULL;
    }
    uint64_t tail = 0;
    for (; i < bytes.size(); ++i) tail = (tail << 8) | static_cast<unsigned char>(bytes[i]);
    // The length keeps apart parts whose tails are equal, such as an empty one and a single zero
    // byte.
    h = Mix(h ^ tail) ^ Mix(uint64_t{bytes.size()} + 1);
  };
  add(entry);
  add(text);
  return h;
}

}  // namespace

bool FixedFormatLine(std::string_view line) {
  if (line.size() < 7) return true;
  for (size_t i = 0; i < 6; ++i) {
    // Only the space passes as a blank here; a tab in these columns makes the answer false.
    if (!(line[i] == ' ' || (line[i] >= '0' && line[i] <= '9'))) return false;
  }
  return true;
}

std::string FingerprintText(std::string_view line, bool fixed_format) {
  std::string text;
  FingerprintText(line, fixed_format, text);
  return text;
}

// LINE must not point into TEXT, which is cleared before LINE is read.
void FingerprintText(std::string_view line, bool fixed_format, std::string& text) {
  // Offsets 6 to 71 are columns 7 to 72. The size test is needed because substr throws when it
  // starts past the end.
  if (fixed_format) line = line.size() > 6 ? line.substr(6, 66) : std::string_view();
  text.clear();
  bool blank = false;
  for (char c : line) {
    if (IsBlankByte(c)) {
      blank = true;
      continue;
    }
    // A run of blanks is written only once another character follows, so trailing blanks vanish: "
    // MOVE \t A " gives "MOVE A".
    if (blank && !text.empty()) text.push_back(' ');
    blank = false;
    text.push_back(c);
  }
}

namespace {

// Feeds PART and the separator after it to the two hashes of SEED.
void Feed(FingerprintSeed& seed, std::string_view part) {
  uint64_t a = seed.a;
  uint64_t b = seed.b;
  for (char c : part) {
    a = (a ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    b = (b ^ static_cast<unsigned char>(c)) * 0x1000193ULL * 0x100000001b3ULL;
  }
  seed.a = (a ^ 0xFF) * 0x100000001b3ULL;  // a separator no byte of a part can forge
  seed.b = (b ^ 0xFE) * 0x1000193ULL * 0x100000001b3ULL;
}

}  // namespace

FingerprintSeed FingerprintSeedOf(std::string_view relative_path) {
  // Two FNV-1a hashes with different offsets, each mixed at the end: 128 bits.
  FingerprintSeed seed{0xcbf29ce484222325ULL, 0x84222325cbf29ce4ULL};
  Feed(seed, relative_path);
  return seed;
}

std::string Fingerprint(std::string_view relative_path, std::string_view entry,
                        std::string_view text, uint64_t occurrence) {
  return Fingerprint(FingerprintSeedOf(relative_path), entry, text, occurrence);
}

std::string Fingerprint(FingerprintSeed seed, std::string_view entry, std::string_view text,
                        uint64_t occurrence) {
  // SEED is a by-value copy, so the caller's seed still holds the path alone for the next hit.
  auto feed = [&](std::string_view part) { Feed(seed, part); };
  feed(entry);
  feed(text);
  // The occurrence in decimal digits, the two halves as 16 lowercase hexadecimal digits each, as
  // "%llu" and "%016llx" write them (without snprintf: this runs for every hit).
  char number[24];
  // The largest 64-bit number has 20 digits, so the conversion always fits.
  feed(std::string_view(number, std::to_chars(number, number + sizeof number, occurrence).ptr));
  std::string hex(32, '0');
  WriteHex(hex.data(), Mix(seed.a));
  WriteHex(hex.data() + 16, Mix(seed.b ^ (seed.a >> 7)));
  return hex;
}

FingerprintArea FingerprintAreaOf(SourceFormat format) {
  switch (format) {
    case SourceFormat::kFixed:
      return FingerprintArea::kColumns7To72;
    case SourceFormat::kFree:
      return FingerprintArea::kWholeLine;
    case SourceFormat::kWhole:
    case SourceFormat::kAuto:
      break;
  }
  return FingerprintArea::kDecidedByLines;
}

std::string SourceRootOf(std::string_view root) {
  std::error_code ec;
  fs::path path =
      root.empty() ? fs::current_path(ec) : fs::absolute(platform::PathOf(std::string(root)), ec);
  std::string text = path.lexically_normal().generic_string();
  // The final slash keeps "/src/app2/x" from counting as below "/src/app".
  if (text.empty() || text.back() != '/') text.push_back('/');
  return text;
}

std::string FingerprintPath(const std::string& root, std::string_view name, bool* relative) {
  std::error_code ec;
  fs::path absolute = fs::absolute(platform::PathOf(std::string(name)), ec).lexically_normal();
  std::string whole = absolute.generic_string();
  // A plain byte comparison, so case matters and symbolic links are not resolved. With root
  // "/src/app/", "/src/app/a/b" becomes "a/b".
  const bool below = whole.size() > root.size() && whole.compare(0, root.size(), root) == 0;
  if (relative != nullptr) *relative = below;
  return below ? whole.substr(root.size()) : whole;
}

std::string FileFingerprints::Next(std::string_view entry, std::string_view text) {
  // Two hashes of ENTRY and TEXT, of different seeds.
  const uint64_t a = KeyHash(0x9e3779b97f4a7c15ULL, entry, text);
  uint64_t b = KeyHash(0xd6e8feb86659fd93ULL, entry, text);
  // Two zeros mark an empty place in the table, so no key may have them.
  if (a == 0 && b == 0) b = 1;
  // The first such hit gets occurrence 0, the next 1.
  return Fingerprint(seed_, entry, text, CountOf(a, b)++);
}

uint64_t& FileFingerprints::CountOf(uint64_t a, uint64_t b) {
  // With 64 places, the call that finds 32 used doubles the table first. An empty place therefore
  // always remains, which ends the probing below. Growth also moves the counts, so a returned
  // reference holds only until the next call.
  if (2 * (used_ + 1) > seen_.size()) {
    std::vector<Seen> old = std::move(seen_);
    seen_.assign(old.empty() ? 64 : old.size() * 2, Seen{});
    used_ = 0;
    for (const Seen& s : old) {
      if (s.a != 0 || s.b != 0) CountOf(s.a, s.b) = s.count;
    }
  }
  // Works as a remainder only because the size is a power of two.
  const size_t mask = seen_.size() - 1;
  for (size_t at = static_cast<size_t>(a ^ (b >> 7)) & mask;; at = (at + 1) & mask) {
    Seen& s = seen_[at];
    if (s.a == a && s.b == b) return s.count;
    if (s.a == 0 && s.b == 0) {
      s.a = a;
      s.b = b;
      ++used_;
      return s.count;
    }
  }
}

}  // namespace datehunt
