// Globs of the file selection and of ignore files: segments, '**', classes, braces, case.
#include "engine/shell/glob.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace datehunt {
namespace {

// Compiles glob patterns and matches them against paths, with the expected answers held in tables.
// Each test hands rows of pattern, path and verdict to one helper together with the syntax
// options, and an empty options value means that braces are on and case counts. Patterns that must
// not compile go round the helper, since it requires each of its patterns to compile.
struct Case {
  const char* pattern;
  const char* path;
  bool matches;
};

void Check(const std::vector<Case>& cases, GlobSyntax syntax) {
  for (const Case& c : cases) {
    auto glob = Glob::Compile(c.pattern, syntax);
    // A pattern that does not compile ends this table only, as ASSERT returns from the helper and
    // the calling test goes on.
    ASSERT_TRUE(glob.has_value()) << c.pattern;
    EXPECT_EQ(glob->Matches(c.path), c.matches) << c.pattern << " on " << c.path;
  }
}

TEST(Glob, StarsStayInsideASegmentAndDoubleStarsCrossThem) {
  Check({{"*.cbl", "a.cbl", true},
         {"*.cbl", "sub/a.cbl", false},
         {"*.cbl", ".cbl", true},
         {"a?c", "abc", true},
         {"a?c", "a/c", false},
         {"**/*.cbl", "a.cbl", true},
         {"**/*.cbl", "x/y/a.cbl", true},
         {"**/*.cbl", "x/y/a.cpy", false},
         {"src/**", "src/a/b.cbl", true},
         {"src/**", "src", false},
         {"src/**/a.cbl", "src/a.cbl", true},
         {"src/**/a.cbl", "src/x/y/a.cbl", true},
         {"src/**/a.cbl", "srcx/a.cbl", false},
         {"a**b", "axxb", true},  // not a whole segment: one star
         {"a**b", "ax/xb", false},
         {"*", "", true},
         {"", "", true},
         {"", "a", false}},
        {});
}

TEST(Glob, ClassesRangesNegationAndEscapes) {
  Check({{"[abc].cbl", "b.cbl", true},
         {"[abc].cbl", "d.cbl", false},
         {"[a-c]x", "cx", true},
         {"[!a-c]x", "cx", false},
         {"[!a-c]x", "dx", true},
         {"[^a]x", "bx", true},
         {"[]]x", "]x", true},
         {"[!/]x", "/x", false},
         {"\\*.cbl", "*.cbl", true},
         {"\\*.cbl", "a.cbl", false},
         {"a\\[b", "a[b", true}},
        {});
}

TEST(Glob, BracesAlternativesNestedAndLeftAloneInIgnoreFiles) {
  Check({{"*.{cbl,CBL}", "a.CBL", true},
         {"*.{cbl,CBL}", "a.cbl", true},
         {"*.{cbl,CBL}", "a.Cbl", false},
         {"{src,lib}/**/*.c{bl,py}", "lib/x/a.cpy", true},
         {"{src,lib}/**/*.c{bl,py}", "bin/a.cbl", false},
         {"a{b,{c,d}}e", "ade", true},
         {"a{,x}b", "ab", true}},
        {});
  // With braces off, the braces and the comma are ordinary characters, so the pattern matches only
  // a path that spells them out.
  Check({{"*.{cbl,CBL}", "a.cbl", false}, {"*.{cbl,CBL}", "a.{cbl,CBL}", true}}, {.braces = false});
}

TEST(Glob, CaseInsensitiveFoldsAsciiLetters) {
  Check({{"*.cbl", "A.CBL", true}, {"[a-c]*", "B1", true}, {"*.cbl", "a.cpy", false}},
        {.braces = true, .case_insensitive = true});
  Check({{"*.cbl", "A.CBL", false}}, {});
}

TEST(Glob, UnclosedClassesAndBracesAreRefused) {
  // In "{[}]" the closing brace is a member of the class, so the outer brace stays open.
  for (const char* bad : {"[abc", "*.{cbl", "a}b", "{[}]"}) {
    std::string error;
    EXPECT_FALSE(Glob::Compile(bad, {}, &error).has_value()) << bad;
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace datehunt
