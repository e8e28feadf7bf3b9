#include "engine/shell/fixed_text.h"

#include <cstdint>
#include <cstring>

#include "engine/shell/utf8.h"

namespace datehunt {

std::string Fit(std::string_view text, size_t width) {
  std::string out;
  out.reserve(width);
  AppendFit(out, text, width);
  return out;
}

void AppendFit(std::string& out, std::string_view text, size_t width) {
  if (text.size() >= width) {
    out.append(text.substr(0, width));
  } else {
    out.append(text);
    out.append(width - text.size(), ' ');
  }
}

size_t WholeCharacterCut(std::string_view text, size_t width) {
  if (text.size() <= width) return text.size();
  // Only a name that is UTF-8 throughout is cut at a character: the bytes of a Latin-1 name can
  // look like a UTF-8 character here and there.
  size_t cut = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t n = Utf8Length(text, i);
    if (n == 0) return width;
    if (i + n <= width) cut = i + n;
    i += n;
  }
  return cut;
}

void AppendFitWhole(std::string& out, std::string_view text, size_t width) {
  const size_t keep = WholeCharacterCut(text, width);
  out.append(text.substr(0, keep));
  out.append(width - keep, ' ');
}

std::string Digits(uint64_t value, size_t width) {
  std::string out(width, '0');
  // Fills from the right until the value or the width runs out: 42 in width 5 gives 00042, 1234 in
  // width 3 gives 234.
  for (size_t i = width; i > 0 && value > 0; --i) {
    out[i - 1] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out;
}

std::string CountField7(uint64_t count) {
  constexpr uint64_t kMax7 = 9'999'999;
  return Digits(count < kMax7 ? count : kMax7, 7);
}

namespace {
// The length of TEXT's first N bytes without their trailing spaces, down to no less than START:
// eight bytes at a time while they are all spaces.
size_t TrimmedLength(const char* text, size_t start, size_t n) {
  constexpr std::uint64_t kEightSpaces = 0x2020202020202020ULL;
  // START must not exceed n, or the unsigned difference wraps. memcpy reads the word at any
  // alignment.
  while (n - start >= 8) {
    std::uint64_t word;
    std::memcpy(&word, text + n - 8, 8);
    if (word != kEightSpaces) break;
    n -= 8;
  }
  while (n > start && text[n - 1] == ' ') --n;
  return n;
}
}  // namespace

void EndRecord(std::string& out, size_t record_start, size_t width) {
  size_t n = TrimmedLength(out.data(), record_start, out.size());
  if (n > record_start && out[n - 1] == '\r') {
    // With WIDTH 256, a 10-byte record ending in CR grows to 256 bytes and a 300-byte one to 301,
    // so a space always parts the CR from the LF.
    n = record_start + (n - record_start < width ? width : n - record_start + 1);
  }
  out.resize(n, ' ');
  out.push_back('\n');
}

std::string_view TrimRight(std::string_view text) {
  return text.substr(0, TrimmedLength(text.data(), 0, text.size()));
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  AsciiUpperInPlace(out);
  return out;
}

void AsciiUpperInPlace(std::string& text) {
  for (char& c : text) c = AsciiUpper(c);
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

bool IsAllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string_view StripLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  // A CR with padding after it stays, since the last byte is then a space.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace datehunt
