#include "engine/shell/glob_match.h"

#include <cctype>
#include <cstddef>

namespace datehunt {

namespace {

bool InClass(std::string_view name, unsigned char c) {
  if (name == "alnum") return std::isalnum(c) != 0;
  if (name == "alpha") return std::isalpha(c) != 0;
  if (name == "blank") return c == ' ' || c == '\t';
  if (name == "cntrl") return std::iscntrl(c) != 0;
  if (name == "digit") return std::isdigit(c) != 0;
  if (name == "graph") return std::isgraph(c) != 0;
  if (name == "lower") return std::islower(c) != 0;
  if (name == "print") return std::isprint(c) != 0;
  if (name == "punct") return std::ispunct(c) != 0;
  if (name == "space") return std::isspace(c) != 0;
  if (name == "upper") return std::isupper(c) != 0;
  if (name == "xdigit") return std::isxdigit(c) != 0;
  return false;
}

enum class SetMatch { kYes, kNo, kNotASet };

// Matches C against the set that starts at PATTERN[P] (just after '['). On kYes and kNo, P is
// moved past the closing ']'. kNotASet: there is no closing ']', so the '[' is an ordinary
// character.
SetMatch MatchSet(std::string_view pattern, size_t& p, unsigned char c) {
  size_t i = p;
  bool negate = false;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    negate = true;
    ++i;
  }
  bool matched = false;
  bool first = true;
  while (i < pattern.size() && (first || pattern[i] != ']')) {
    first = false;
    if (pattern[i] == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
      size_t end = pattern.find(":]", i + 2);
      if (end != std::string_view::npos) {
        if (InClass(pattern.substr(i + 2, end - i - 2), c)) matched = true;
        i = end + 2;
        continue;
      }
    }
    unsigned char low = static_cast<unsigned char>(pattern[i]);
    if (low == '\\' && i + 1 < pattern.size()) low = static_cast<unsigned char>(pattern[++i]);
    ++i;
    unsigned char high = low;
    if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
      high = static_cast<unsigned char>(pattern[i + 1]);
      i += 2;
      if (high == '\\' && i < pattern.size()) high = static_cast<unsigned char>(pattern[i++]);
    }
    if (low <= c && c <= high) matched = true;
  }
  if (i >= pattern.size()) return SetMatch::kNotASet;
  p = i + 1;
  return matched != negate ? SetMatch::kYes : SetMatch::kNo;
}

}  // namespace

bool GlobMatch(std::string_view pattern, std::string_view text, bool pathname) {
  size_t p = 0;
  size_t t = 0;
  // Where to go on after a mismatch: the pattern just past the last '*', and the text position
  // that '*' takes next.
  size_t star_p = std::string_view::npos;
  size_t star_t = 0;
  while (t < text.size() || p < pattern.size()) {
    if (p < pattern.size()) {
      const char pc = pattern[p];
      const unsigned char tc = t < text.size() ? static_cast<unsigned char>(text[t]) : 0;
      const bool separator = pathname && t < text.size() && tc == '/';
      if (pc == '*') {
        star_p = ++p;
        star_t = t;
        continue;
      }
      if (t < text.size()) {
        if (pc == '?') {
          if (!separator) {
            ++p;
            ++t;
            continue;
          }
        } else if (pc == '[') {
          size_t q = p + 1;
          SetMatch m = MatchSet(pattern, q, tc);
          if (m == SetMatch::kYes && !separator) {
            p = q;
            ++t;
            continue;
          }
          if (m == SetMatch::kNotASet && tc == '[') {
            ++p;
            ++t;
            continue;
          }
        } else {
          // A '\\' at the very end escapes nothing and matches nothing.
          size_t q = p;
          if (pc == '\\') ++q;
          if (q < pattern.size() && static_cast<unsigned char>(pattern[q]) == tc) {
            p = q + 1;
            ++t;
            continue;
          }
        }
      }
    }
    // A mismatch: let the last '*' take one more character, unless that would cross a '/'.
    if (star_p == std::string_view::npos || star_t >= text.size() ||
        (pathname && text[star_t] == '/')) {
      return false;
    }
    p = star_p;
    t = ++star_t;
  }
  return true;
}

}  // namespace datehunt
