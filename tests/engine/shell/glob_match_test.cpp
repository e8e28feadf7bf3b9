/*
 * Holds GlobMatch to a table of patterns and texts, and holds the C library's fnmatch to the same
 * expected answers. A row therefore fails if either matcher departs from the table, which keeps
 * the table itself honest. A new row must be one on which both agree.
 */
#include "engine/shell/glob_match.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <string>

namespace datehunt {
namespace {

// One question to the matcher and its answer; the whole text has to match, so *.cbl refuses
// a.cbl.bak.
struct Case {
  const char* pattern;
  const char* text;
  // When set, a slash is matched only by a slash written in the pattern, not by *, ? or a bracket:
  // *.cbl takes dir/x.cbl without it and refuses it with it.
  bool pathname;
  bool matches;
};

// Each row is also checked against the C library's fnmatch, whose reading --include kept before
// it had a matcher of its own that Windows has too.
constexpr Case kCases[] = {
    {"*.cbl", "AGECALC.cbl", false, true},
    {"*.cbl", "AGECALC.CBL", false, false},
    {"*.cbl", ".cbl", false, true},
    {"*.cbl", "a.cbl.bak", false, false},
    {"*", "", false, true},
    {"", "", false, true},
    {"", "a", false, false},
    {"a", "", false, false},
    {"?", "", false, false},
    {"??.cbl", "AB.cbl", false, true},
    {"??.cbl", "A.cbl", false, false},
    {"A*B*C", "AxxBxxC", false, true},
    {"A*B*C", "AxxBxxCx", false, false},
    {"A*B*C", "ABBBC", false, true},
    {"*AB", "AAB", false, true},
    {"**x", "ax", false, true},
    {"[AB]*", "BILL", false, true},
    {"[AB]*", "CALC", false, false},
    {"[!AB]*", "CALC", false, true},
    {"[^AB]*", "ALPHA", false, false},
    {"[A-C]X", "BX", false, true},
    {"[A-C]X", "DX", false, false},
    {"[]]", "]", false, true},
    {"[!]]", "]", false, false},
    {"[a-]", "-", false, true},
    {"[[:digit:]]*", "7UP", false, true},
    {"[[:digit:]]*", "UP7", false, false},
    {"[[:upper:][:digit:]]", "q", false, false},
    {"[[:alpha:]]", "q", false, true},
    {"[", "[", false, true},
    {"[ab", "[ab", false, true},
    {"\\*", "*", false, true},
    {"\\*", "a", false, false},
    {"\\[a]", "[a]", false, true},
    {"a\\", "a\\", false, false},
    {"*\\", "a\\", false, false},
    {"*.cbl", "dir/x.cbl", false, true},
    {"*.cbl", "dir/x.cbl", true, false},
    {"*/*.cbl", "dir/x.cbl", true, true},
    {"*/*.cbl", "a/b/x.cbl", true, false},
    {"dir/*", "dir/sub/x", true, false},
    {"dir?x", "dir/x", true, false},
    {"dir?x", "dir/x", false, true},
    {"dir[/]x", "dir/x", true, false},
    {"src/*/*.cbl", "src/a/b.cbl", true, true},
    {"*x*", "a/x/b", true, false},
    {"*x*", "a/x/b", false, true},
    {"My Program.cbl", "My Program.cbl", false, true},
    {"\xe9*", "\xe9t\xe9", false, true},
};

TEST(GlobMatch, ReadsPatternsAsFnmatchDoes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text + (c.pathname ? " (pathname)" : ""));
    EXPECT_EQ(GlobMatch(c.pattern, c.text, c.pathname), c.matches);
    // fnmatch returns 0 for a match. FNM_PERIOD is not passed, so a leading dot is an ordinary
    // character and *.cbl matches .cbl.
    EXPECT_EQ(fnmatch(c.pattern, c.text, c.pathname ? FNM_PATHNAME : 0) == 0, c.matches);
  }
}

}  // namespace
}  // namespace datehunt
