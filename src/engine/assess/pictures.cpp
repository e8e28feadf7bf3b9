/*
 * Formats unsigned numbers through pictures made of 9, Z, $, commas and a point. EditNumber has
 * WidenPicture enlarge the picture until the whole part fits, splits the result again, and walks
 * it from left to right, placing digits and blanking leading zeros. No digit of the whole part is
 * lost; a large value gives a longer text instead. Split returns views into the picture it was
 * given, so that text must outlive the Parts.
 */
#include "engine/assess/pictures.h"

#include <algorithm>

namespace datehunt {

namespace {

// A picture taken apart: an optional fixed "$", the whole part, and the part after the point.
struct Parts {
  bool fixed_sign = false;
  std::string_view whole;
  std::string_view fraction;  // with its point; empty when there is none
  bool floating = false;      // two or more $ in the whole part
  size_t whole_digits = 0;    // digit positions of the whole part (the floating sign excluded)
};

bool IsDigitSymbol(char c) {
  return c == '9' || c == 'Z' || c == '$';
}

Parts Split(std::string_view picture) {
  Parts p;
  // One leading $ is a fixed sign and is taken off; two in a row are left in the whole part to
  // float. "$ZZ9" has a fixed sign and 3 digit positions.
  if (picture.size() > 1 && picture[0] == '$' && picture[1] != '$') {
    p.fixed_sign = true;
    picture.remove_prefix(1);
  }
  size_t point = picture.find('.');
  p.whole = picture.substr(0, point);
  if (point != std::string_view::npos) p.fraction = picture.substr(point);
  const auto dollars = static_cast<size_t>(std::count(p.whole.begin(), p.whole.end(), '$'));
  p.floating = dollars >= 2;
  p.whole_digits =
      static_cast<size_t>(std::count_if(p.whole.begin(), p.whole.end(), IsDigitSymbol));
  // One position of a floating run is reserved for the sign: "$$,$$9" has five symbols but room
  // for 4 digits.
  if (p.floating) --p.whole_digits;
  return p;
}

// Gives 0 for zero, so a zero whole part never widens a picture.
size_t DigitCount(uint64_t value) {
  size_t n = 0;
  for (; value > 0; value /= 10) ++n;
  return n;
}

}  // namespace

// Returns the picture unchanged when it has enough whole positions, else adds positions on the
// left and leaves the fraction as it is. "Z,ZZ9" widened to 7 digits becomes "Z,ZZZ,ZZ9".
std::string WidenPicture(std::string_view picture, size_t whole_digits) {
  Parts p = Split(picture);
  if (p.whole_digits >= whole_digits) return std::string(picture);
  const bool grouped = p.whole.find(',') != std::string_view::npos;
  // The digit symbols of the whole part from the right, extended with the leading one.
  std::string symbols;
  for (auto it = p.whole.rbegin(); it != p.whole.rend(); ++it) {
    if (IsDigitSymbol(*it)) symbols.push_back(*it);
  }
  // SYMBOLS runs from right to left, so its last element is the leftmost $; it is put back after
  // the digits, and the run stays one longer than its digit count.
  if (p.floating) symbols.pop_back();  // the sign position
  // A picture with no whole positions, such as ".99", has no leading symbol to repeat and grows
  // with Z.
  const char lead = symbols.empty() ? 'Z' : symbols.back();
  // SYMBOLS now holds exactly p.whole_digits characters, which the early return showed to be fewer
  // than WHOLE_DIGITS, so the subtraction cannot wrap.
  symbols.append(whole_digits - symbols.size(), lead);
  std::string whole;
  for (size_t k = 0; k < symbols.size(); ++k) {
    // The text is still reversed, so K counts digits from the right and a comma falls after each
    // group of three. Commas are placed anew, not copied from the picture.
    if (grouped && k > 0 && k % 3 == 0) whole.push_back(',');
    whole.push_back(symbols[k]);
  }
  if (p.floating) whole.push_back('$');
  std::reverse(whole.begin(), whole.end());
  std::string out = p.fixed_sign ? "$" : "";
  out.append(whole).append(p.fraction);
  return out;
}

// VALUE_SCALED counts units of the picture's last decimal place: 123456 with "$$,$$9.99" is
// 1234.56 and gives "$1,234.56", while 500 gives "    $5.00".
std::string EditNumber(uint64_t value_scaled, std::string_view picture, bool blank_when_zero) {
  const Parts original = Split(picture);
  const auto decimals = static_cast<size_t>(
      std::count_if(original.fraction.begin(), original.fraction.end(), IsDigitSymbol));
  uint64_t scale = 1;
  for (size_t i = 0; i < decimals; ++i) scale *= 10;
  const std::string pic = WidenPicture(picture, DigitCount(value_scaled / scale));
  // Blanks out the point and any sign too, at the full width, so columns stay aligned.
  if (blank_when_zero && value_scaled == 0) return std::string(pic.size(), ' ');

  const Parts p = Split(pic);
  const size_t digit_count = p.whole_digits + decimals;
  // Filled from the right over leading zeros, one digit for each position the walk below will
  // consume: 500 with 4 whole and 2 decimal positions gives "000500".
  std::string digits(digit_count, '0');
  uint64_t v = value_scaled;
  for (size_t i = digit_count; i > 0 && v > 0; --i, v /= 10) {
    digits[i - 1] = static_cast<char>('0' + v % 10);
  }

  std::string out(pic.size(), ' ');
  size_t next_digit = 0;
  bool significant = false;
  size_t first_significant = std::string::npos;
  bool sign_slot_seen = false;
  for (size_t i = 0; i < pic.size(); ++i) {
    const char c = pic[i];
    if (i == 0 && p.fixed_sign) {
      out[i] = '$';
    } else if (c == '$' && p.floating && !sign_slot_seen) {
      sign_slot_seen = true;  // never a digit; the sign is placed below
    } else if (IsDigitSymbol(c)) {
      const char d = digits[next_digit++];
      // A 9 prints its digit even when it is zero; Z and $ stay blank until a nonzero digit, a 9
      // or the point has made the number significant.
      if (c == '9' || significant || d != '0') {
        if (!significant) first_significant = i;
        significant = true;
        out[i] = d;
      }
    } else if (c == ',') {
      if (significant) out[i] = ',';
    } else if (c == '.') {
      // The point ends zero suppression, so 5 with "ZZ.ZZ" gives "  .05" and not a blank after the
      // point.
      if (!significant) first_significant = i;
      significant = true;
      out[i] = '.';
    } else {
      out[i] = c;
    }
  }
  // The sign goes directly before the first printed character, which may be the place of a blanked
  // comma: 12300 with "$$,$$9.99" gives "  $123.00". The reserved first $ leaves room for it when
  // all digit positions are used.
  if (p.floating && first_significant != std::string::npos && first_significant > 0) {
    out[first_significant - 1] = '$';
  }
  return out;
}

}  // namespace datehunt
