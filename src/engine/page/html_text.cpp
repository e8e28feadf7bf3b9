/*
 * Turns text and numbers into the forms the page shows. The number forms use integer arithmetic
 * only and build on each other: Percent scales to tenths, Fixed places the decimal point and
 * Grouped sets the commas.
 */
#include "engine/page/html_text.h"

#include <ctime>

#include "engine/platform/platform.h"
#include "engine/shell/utf8.h"

namespace datehunt {

void AppendHtml(std::string& out, std::string_view text) {
  EachCharacter(text, [&](std::string_view ch) {
    // The first byte is enough, since no byte of a multi-byte UTF-8 character is in the ASCII
    // range.
    switch (ch[0]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // Line feeds and carriage returns are replaced too.
        if (ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 0x20 && ch[0] != '\t') {
          out += "&#xFFFD;";
        } else {
          out += ch;
        }
    }
  });
}

std::string Grouped(uint64_t v) {
  std::string digits = std::to_string(v);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // For 1234567 commas go in where 6 and 3 digits remain; i > 0 keeps 123456 from starting with
    // one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string Fixed(uint64_t scaled, unsigned decimals) {
  uint64_t unit = 1;
  for (unsigned i = 0; i < decimals; ++i) unit *= 10;
  std::string frac = std::to_string(scaled % unit);
  // Restores leading zeros: Fixed(12305, 2) has the remainder 5, padded to "05", giving "123.05".
  frac.insert(0, decimals - frac.size(), '0');
  return Grouped(scaled / unit) + "." + frac;
}

std::string Money(uint64_t whole) {
  return "$" + Grouped(whole);
}

std::string Percent(uint64_t part, uint64_t whole) {
  if (whole == 0) return "0.0%";
  // Adding half of whole rounds to nearest: 2 of 3 gives 2001 / 3 = 667, so "66.7%".
  const uint64_t tenths = (part * 1000 + whole / 2) / whole;
  return Fixed(tenths, 1) + "%";
}

std::string RunDate(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  const std::tm tm = platform::CalendarTime(t, true);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
  return buf;
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  AppendHtml(out, text);
  return out;
}

std::string_view BaseName(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace datehunt
