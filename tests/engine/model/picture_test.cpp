// PICTURE strings read into their class, digits, scale, sign and length, and the bytes an item
// takes for its usage under each dialect.
#include "engine/model/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace datehunt {
namespace {

// Digits are the positions of the number, scale those right of the decimal point, and length the
// characters stored. P counts as a digit but takes no character: 999PPP has 6 digits, length 3 and
// scale -3, while PPP999 has scale 6. S and V add no length. In a floating string the first sign
// is not a digit, so $$$,$$9.99 has 4 + 1 + 2 = 7.
TEST(Picture, EachStringGivesItsClassDigitsScaleSignAndLength) {
  struct Case {
    std::string text;
    PictureClass kind;
    uint32_t digits;
    int32_t scale;
    bool sign;
    uint32_t length;
  };
  const std::vector<Case> cases = {
      {"9(8)", PictureClass::kNumeric, 8, 0, false, 8},
      {"s9(7)v99", PictureClass::kNumeric, 9, 2, true, 9},
      {"S9(3)V9(2)", PictureClass::kNumeric, 5, 2, true, 5},
      {"999PPP", PictureClass::kNumeric, 6, -3, false, 3},
      {"PPP999", PictureClass::kNumeric, 6, 6, false, 3},
      {"X(02)", PictureClass::kAlphanumeric, 0, 0, false, 2},
      {"XX9A", PictureClass::kAlphanumeric, 0, 0, false, 4},
      {"A(5)", PictureClass::kAlphabetic, 0, 0, false, 5},
      {"XXBXX/X0", PictureClass::kAlphanumericEdited, 0, 0, false, 8},
      {"ZZ,ZZ9.99-", PictureClass::kNumericEdited, 7, 2, true, 10},
      {"$$$,$$9.99", PictureClass::kNumericEdited, 7, 2, false, 10},
      {"+++9", PictureClass::kNumericEdited, 3, 0, true, 4},
      {"***9.99CR", PictureClass::kNumericEdited, 6, 2, true, 9},
      {"99/99/99", PictureClass::kNumericEdited, 6, 0, false, 8},
      {"N(5)", PictureClass::kNational, 0, 0, false, 5},
      {"1(8)", PictureClass::kBoolean, 0, 0, false, 8},
  };
  for (const Case& c : cases) {
    const Picture p = ParsePicture(c.text);
    EXPECT_TRUE(p.valid) << c.text;
    // The text is kept as given, so s9(7)v99 stays in lower case.
    EXPECT_EQ(p.text, c.text);
    EXPECT_EQ(p.kind, c.kind) << c.text;
    EXPECT_EQ(p.digits, c.digits) << c.text;
    EXPECT_EQ(p.scale, c.scale) << c.text;
    EXPECT_EQ(p.sign, c.sign) << c.text;
    EXPECT_EQ(p.length, c.length) << c.text;
  }
}

TEST(Picture, DecimalPointIsCommaSwapsThePointAndTheComma) {
  const Picture p = ParsePicture("ZZ.ZZ9,99", true);
  // With the flag set the comma is the decimal point, and two digits follow it.
  EXPECT_EQ(p.kind, PictureClass::kNumericEdited);
  EXPECT_EQ(p.scale, 2);
  EXPECT_EQ(ParsePicture("ZZ.ZZ9,99").scale, 5);  // the point after the first two digits
}

TEST(Picture, StringsItDoesNotTakeAreMarkedNeverCrash) {
  // Covers open, empty, non-numeric and zero repeat counts, one of twenty nines that does not fit
  // in 64 bits, a count with no symbol before it, and symbols that form no picture.
  for (const std::string text :
       {"9(", "9()", "9(X)", "9(99999999999999999999)", "Q9", "", "(5)", "9(0)", "CQ", "D"}) {
    EXPECT_FALSE(ParsePicture(text).valid) << text;
  }
}

TEST(Picture, SizesFollowTheUsageAndTheDialect) {
  struct Case {
    std::string picture;  // empty: none
    std::string usage;
    uint64_t ibm;
    uint64_t gnu;
  };
  // COMP takes 2, 4 or 8 bytes for up to 4, 9 or 18 digits; the default dialect stores 1 or 2
  // digits in 1 byte. COMP-3 takes digits / 2 + 1, rounded down: 9 digits give 5. The PP of
  // S9(4)PP is not stored, so 4 digits give 3. National characters take 2 bytes each.
  const std::vector<Case> cases = {
      {"S9(2)", "COMP", 2, 1},      {"S9(3)", "BINARY", 2, 2},   {"9(4)", "COMP-4", 2, 2},
      {"9(5)", "COMP", 4, 4},       {"S9(9)", "COMP", 4, 4},     {"9(10)", "BINARY", 8, 8},
      {"S9(18)", "COMP", 8, 8},     {"S9(2)", "COMP-5", 1, 1},   {"S9(3)", "COMP-5", 2, 2},
      {"S9(7)V99", "COMP-3", 5, 5}, {"9(4)", "COMP-3", 3, 3},    {"S9(4)PP", "COMP-3", 3, 3},
      {"", "COMP-1", 4, 4},         {"", "COMP-2", 8, 8},        {"", "POINTER", 8, 8},
      {"", "INDEX", 4, 4},          {"", "BINARY-CHAR", 1, 1},   {"", "BINARY-SHORT", 2, 2},
      {"", "BINARY-LONG", 4, 4},    {"", "BINARY-DOUBLE", 8, 8}, {"X(10)", "DISPLAY", 10, 10},
      {"N(5)", "DISPLAY", 10, 10},  {"S9(5)", "DISPLAY", 5, 5},
  };
  for (const Case& c : cases) {
    // UsageNamed can set this for a usage whose size does not depend on a picture, and
    // ElementarySize needs it back. It starts at 0 for each case so that no earlier size carries
    // over.
    uint32_t fixed = 0;
    const auto usage = UsageNamed(c.usage, &fixed);
    // ASSERT, because the optional is dereferenced below.
    ASSERT_TRUE(usage.has_value()) << c.usage;
    const Picture p = c.picture.empty() ? Picture{} : ParsePicture(c.picture);
    EXPECT_EQ(ElementarySize(p, *usage, fixed, false, Dialect::kIbm), c.ibm)
        << c.picture << " " << c.usage;
    EXPECT_EQ(ElementarySize(p, *usage, fixed, false, Dialect::kDefault), c.gnu)
        << c.picture << " " << c.usage;
  }
  // A separate sign takes a byte of its own.
  EXPECT_EQ(ElementarySize(ParsePicture("S9(5)"), Usage::kDisplay, 0, true, Dialect::kIbm), 6u);
  EXPECT_FALSE(UsageNamed("COMP-9").has_value());
}

}  // namespace
}  // namespace datehunt
