/*
 * Recovers full path names from report fields in which they were cut to a width or padded with
 * spaces. Resolve starts from a file number and accepts that file's name only if the field could
 * have been cut from it. Find has just the field text, so a cut shared by several files needs a
 * candidate to settle it. When no name fits, both fall back to the field text without its trailing
 * spaces.
 */
#include "engine/formats/whole_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace datehunt {
namespace {

TEST(WholeNames, FindTheWholeNameBehindACutField) {
  // The prefix before the last slash is 96 characters long, so cutting at 80 leaves the two names
  // identical.
  const std::string a = "/deep/" + std::string(90, 'a') + "/ONE.cbl";
  const std::string b = "/deep/" + std::string(90, 'a') + "/TWO.cbl";
  const std::string c = "/short/C.cbl";
  // c is listed twice on purpose: equal names are one file, so Find must not take them for an
  // ambiguous cut.
  const WholeNames names({a, b, c, c});
  struct Case {
    const char* what;
    size_t number;  // for Resolve; SIZE_MAX: Find
    std::string cut;
    size_t width;
    std::string candidate;
    std::string expected;
  };
  // The field is 120 characters long but its name part only 80, so the width has to be passed
  // separately.
  const std::string a80 = a.substr(0, 80) + std::string(40, ' ');
  const std::vector<Case> cases = {
      {"the numbered file, cut", 0, a80, 80, "", a},
      {"the other numbered file of the same cut", 1, a80, 80, "", b},
      {"a short name stands whole", 2, c, 120, "", c},
      {"a number whose name the field was not cut from", 2, a80, 80, "", a.substr(0, 80)},
      {"a number beyond the names", 9, a80, 80, "", a.substr(0, 80)},
      {"a field shared by two files, without a candidate", SIZE_MAX, a80, 80, "", a.substr(0, 80)},
      {"a field shared by two files, with a candidate", SIZE_MAX, a80, 80, b, b},
      {"a candidate that is no scanned file", SIZE_MAX, a80, 80, "/deep/other", a.substr(0, 80)},
      {"a candidate that the field was not cut from", SIZE_MAX, a80, 80, c, a.substr(0, 80)},
      {"one file, listed twice", SIZE_MAX, c, 50, "", c},
      {"no file of that name", SIZE_MAX, "/elsewhere/X.cbl  ", 50, "", "/elsewhere/X.cbl"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string_view got = k.number == SIZE_MAX ? names.Find(k.cut, k.width, k.candidate)
                                                      : names.Resolve(k.number, k.cut, k.width);
    EXPECT_EQ(got, k.expected);
  }
}

TEST(WholeNames, AMissingFileGivesNoNames) {
  test::TempDir dir;
  // A directory without scannames.txt gives an empty list rather than an error.
  EXPECT_EQ(WholeNames::Load(dir.path().string()).size(), 0u);
  test::WriteFile(dir / "scannames.txt", "/a/B.cbl\r\n/c/D.cbl\n");
  const WholeNames names = WholeNames::Load(dir.path().string());
  ASSERT_EQ(names.size(), 2u);
  // Numbers count from 0 in the order of the lines, so 1 is the second name.
  EXPECT_EQ(names.Resolve(1, "/c/D.cbl", 120), "/c/D.cbl");
}

}  // namespace
}  // namespace datehunt
