/*
 * Turns a file's line and hit counts into the counts field of a statistics record and back again.
 * The writer picks one form for both counts and leaves no flag to say which, so the reader tells
 * the form from the runs of digits alone. The two must change together, because the reader's test
 * for the wide form rests on the padding the writer gives it.
 */
#include "engine/formats/scanstat_counts.h"

#include <algorithm>

#include "engine/formats/scanstat_layout.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {

constexpr size_t kCountWidth = scanstat::kCountWidth;
constexpr uint64_t kMaxNarrow = 9'999'999;

size_t DigitCount(uint64_t value) {
  size_t n = 1;
  while (value >= 10) {
    value /= 10;
    ++n;
  }
  return n;
}

// Goes by position: a byte that is not a digit still takes up a decimal place, so "1 5" gives 105
// and an empty field gives 0.
uint64_t DisplayValue(std::string_view field) {
  uint64_t value = 0;
  for (char c : field) value = value * 10 + ((c >= '0' && c <= '9') ? uint64_t(c - '0') : 0);
  return value;
}

// The digits at the start of TEXT.
std::string_view LeadingDigits(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  return text.substr(0, n);
}

}  // namespace

void AppendStatsCounts(std::string& record, uint64_t lines, uint64_t hits) {
  if (lines <= kMaxNarrow && hits <= kMaxNarrow) {
    record.append(Digits(lines, kCountWidth));
    record.append(Digits(hits, kCountWidth));
    return;
  }
  // 12,345,678 lines and 5 hits give "12345678 0000005". The small count keeps its padding to
  // seven digits, without which ReadStatsCounts would not recognise the wide form.
  record.append(Digits(lines, std::max(kCountWidth, DigitCount(lines))));
  record.push_back(' ');
  record.append(Digits(hits, std::max(kCountWidth, DigitCount(hits))));
}

StatsCounts ReadStatsCounts(std::string_view field) {
  const std::string_view first = LeadingDigits(field);
  // Only the wide form has a space between two runs of at least seven digits.
  const bool wide = first.size() >= kCountWidth && first.size() < field.size() &&
                    field[first.size()] == ' ' &&
                    LeadingDigits(field.substr(first.size() + 1)).size() >= kCountWidth;
  // A space alone does not make a field wide: "0000120 000003" has only six digits after it, so it
  // is split at seven characters and reads as 120 and 3.
  if (!wide) {
    auto part = [&](size_t at) {
      // substr throws when it starts past the end, so a field that stops short gives an empty part
      // here, which reads as 0.
      return at < field.size() ? field.substr(at, kCountWidth) : std::string_view();
    };
    return {DisplayValue(part(0)), DisplayValue(part(kCountWidth))};
  }
  const std::string_view rest = field.substr(first.size());
  const std::string_view second =
      !rest.empty() && rest[0] == ' ' ? LeadingDigits(rest.substr(1)) : std::string_view();
  return {DisplayValue(first), DisplayValue(second)};
}

}  // namespace datehunt
