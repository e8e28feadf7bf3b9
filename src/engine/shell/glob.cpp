/*
 * Compiles a glob into a list of brace-free alternatives and matches a path by trying them in
 * turn. Compile rejects a pattern with an unclosed class, and the recursive matcher relies on
 * that: it uses the end of a class without testing for npos. ClassEnd is shared by expansion,
 * checking and matching, so all three agree on where a class stops.
 */
#include "engine/shell/glob.h"

namespace datehunt {

namespace {

char Fold(char c, bool fold) {
  return fold && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The end of the class that starts at PATTERN[I] ('['), or npos when it is not closed.
size_t ClassEnd(std::string_view p, size_t i) {
  size_t j = i + 1;
  if (j < p.size() && (p[j] == '!' || p[j] == '^')) ++j;
  if (j < p.size() && p[j] == ']') ++j;  // a leading ']' is a member
  for (; j < p.size(); ++j) {
    if (p[j] == '\\' && j + 1 < p.size()) {
      ++j;
    } else if (p[j] == ']') {
      return j;
    }
  }
  return std::string_view::npos;
}

bool ClassMatches(std::string_view cls, char c, bool fold) {
  // CLS is the text between '[' and ']'.
  bool negated = !cls.empty() && (cls[0] == '!' || cls[0] == '^');
  size_t i = negated ? 1 : 0;
  bool found = false;
  const char fc = Fold(c, fold);
  while (i < cls.size()) {
    char lo = cls[i];
    if (lo == '\\' && i + 1 < cls.size()) lo = cls[++i];
    ++i;
    char hi = lo;
    // A '-' with nothing after it is no range: in "a-" it is read as a member of its own on the
    // next round.
    if (i + 1 < cls.size() && cls[i] == '-') {
      hi = cls[i + 1];
      if (hi == '\\' && i + 2 < cls.size()) {
        hi = cls[i + 2];
        ++i;
      }
      i += 2;
    }
    // With folding, both tests count. [A-Z] takes 'q' only through the folded ends, while [Z-a]
    // folds to the empty range z-a and takes '_' only through the raw ones.
    if ((c >= lo && c <= hi) || (fold && fc >= Fold(lo, true) && fc <= Fold(hi, true))) {
      found = true;
    }
  }
  return found != negated;
}

// Whether '**' at P[I] stands as a whole segment.
bool IsSegmentStars(std::string_view p, size_t i) {
  // The caller has seen both stars, so i + 2 is at most the size and p[i + 2] is read only when it
  // exists.
  return (i == 0 || p[i - 1] == '/') && (i + 2 == p.size() || p[i + 2] == '/');
}

bool MatchAt(std::string_view p, size_t pi, std::string_view s, size_t si, bool fold) {
  while (pi < p.size()) {
    const char c = p[pi];
    if (c == '*') {
      if (pi + 1 < p.size() && p[pi + 1] == '*' && IsSegmentStars(p, pi)) {
        size_t next = pi + 2;
        if (next == p.size()) return true;  // "x/**": everything below
        // "**/" matches no directory or any number of whole ones.
        next += 1;
        if (MatchAt(p, next, s, si, fold)) return true;
        for (size_t k = si; k < s.size(); ++k) {
          if (s[k] == '/' && MatchAt(p, next, s, k + 1, fold)) return true;
        }
        return false;
      }
      while (pi < p.size() && p[pi] == '*') ++pi;
      if (pi == p.size()) return s.find('/', si) == std::string_view::npos;
      for (size_t k = si; k <= s.size(); ++k) {
        if (MatchAt(p, pi, s, k, fold)) return true;
        if (k < s.size() && s[k] == '/') return false;
      }
      return false;
    }
    // From here on each kind of pattern element takes exactly one character of the path.
    if (si >= s.size()) return false;
    if (c == '?') {
      if (s[si] == '/') return false;
      ++pi;
      ++si;
      continue;
    }
    if (c == '[') {
      size_t end = ClassEnd(p, pi);
      if (s[si] == '/' || !ClassMatches(p.substr(pi + 1, end - pi - 1), s[si], fold)) {
        return false;
      }
      pi = end + 1;
      ++si;
      continue;
    }
    char literal = c;
    // A '\' that ends the pattern has nothing to escape and stands for itself.
    if (c == '\\' && pi + 1 < p.size()) literal = p[++pi];
    if (Fold(literal, fold) != Fold(s[si], fold)) return false;
    ++pi;
    ++si;
  }
  return si == s.size();
}

// Expands the first brace group of PATTERN into OUT, recursively; false when one is not closed.
bool ExpandBraces(const std::string& pattern, std::vector<std::string>& out) {
  size_t open = std::string::npos;
  // Escapes and classes are skipped whole, so the brace in "\{" or "[{]" opens no group.
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\') {
      ++i;
    } else if (pattern[i] == '[') {
      size_t end = ClassEnd(pattern, i);
      if (end == std::string::npos) return false;
      i = end;
    } else if (pattern[i] == '{') {
      open = i;
      break;
    } else if (pattern[i] == '}') {
      return false;
    }
  }
  if (open == std::string::npos) {
    out.push_back(pattern);
    return true;
  }
  std::vector<std::string> parts;
  int depth = 0;
  size_t start = open + 1;
  for (size_t i = open + 1; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '\\') {
      ++i;
    } else if (c == '[') {
      size_t end = ClassEnd(pattern, i);
      if (end == std::string::npos) return false;
      i = end;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && depth > 0) {
      --depth;
    } else if ((c == ',' || c == '}') && depth == 0) {
      // Only commas at depth 0 split, so nested groups stay intact: "{a,{b,c}}" gives the parts
      // "a" and "{b,c}".
      parts.push_back(pattern.substr(start, i - start));
      start = i + 1;
      if (c == '}') {
        const std::string head = pattern.substr(0, open);
        const std::string tail = pattern.substr(i + 1);
        // The recursion expands nested groups and those in the tail, so counts multiply:
        // "{a,b}{c,d}" becomes ac, ad, bc, bd.
        for (const std::string& part : parts) {
          if (!ExpandBraces(head + part + tail, out)) return false;
        }
        return true;
      }
    }
  }
  return false;
}

}  // namespace

std::optional<Glob> Glob::Compile(std::string_view pattern, GlobSyntax syntax, std::string* error) {
  Glob glob;
  glob.pattern_ = std::string(pattern);
  glob.case_insensitive_ = syntax.case_insensitive;
  bool ok = true;
  if (syntax.braces) {
    ok = ExpandBraces(glob.pattern_, glob.alternatives_);
  } else {
    glob.alternatives_.push_back(glob.pattern_);
  }
  // With braces off, this is the only check that classes are closed.
  for (const std::string& alternative : glob.alternatives_) {
    for (size_t i = 0; ok && i < alternative.size(); ++i) {
      if (alternative[i] == '\\') {
        ++i;
      } else if (alternative[i] == '[') {
        size_t end = ClassEnd(alternative, i);
        if (end == std::string::npos) ok = false;
        // On failure i is npos and the loop's ++i wraps it to 0, so it is the test of ok that ends
        // the loop.
        i = end;
      }
    }
  }
  if (!ok) {
    if (error != nullptr) *error = "unclosed '[' or '{' in the pattern '" + glob.pattern_ + "'";
    return std::nullopt;
  }
  return glob;
}

// A Glob that did not come from Compile has no alternatives and matches nothing, not even an empty
// path.
bool Glob::Matches(std::string_view path) const {
  for (const std::string& alternative : alternatives_) {
    if (MatchAt(alternative, 0, path, 0, case_insensitive_)) return true;
  }
  return false;
}

}  // namespace datehunt
