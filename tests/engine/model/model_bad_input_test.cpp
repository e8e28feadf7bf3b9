// Inputs built to hurt the data-division reader: each is modelled, or named as not understood,
// and the reader goes on. The sizes are large enough that a reader slower than linear would hit
// the test's time limit; nothing here is timed.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/model/model_reader.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

constexpr char kHead[] =
    "       IDENTIFICATION DIVISION.\n"
    "       PROGRAM-ID. BAD.\n"
    "       DATA DIVISION.\n"
    "       WORKING-STORAGE SECTION.\n";

class ModelBadInputTest : public ::testing::Test {
 protected:
  // Writes TEXT to BAD.cbl, models it and hands back the single program expected. The checks are
  // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value; if no
  // program was collected an empty model comes back, so programs[0] is not touched.
  ProgramModel Model(const std::string& text) {
    test::WriteFile(dir_.path() / "BAD.cbl", text);
    ModelOptions options;
    options.source.format = SourceFormat::kFixed;
    CopybookFinder finder(CopybookOptions{});
    std::vector<ProgramModel> programs;
    Status s = ModelFile(dir_ / "BAD.cbl", options, finder,
                         [&](ProgramModel&& p) { programs.push_back(std::move(p)); });
    EXPECT_TRUE(s.ok());
    EXPECT_EQ(programs.size(), 1u);
    return programs.empty() ? ProgramModel{} : std::move(programs[0]);
  }

  test::TempDir dir_;
};

TEST_F(ModelBadInputTest, TenThousandItemsInOneRecord) {
  std::string text = kHead;
  text += "       01  BIG.\n";
  for (int i = 0; i < 10000; ++i) text += "           05  F" + std::to_string(i) + " PIC X(3).\n";
  const ProgramModel p = Model(text);
  ASSERT_EQ(p.items.size(), 10001u);
  // 10,000 fields of 3 bytes. The last one starts after 9,999 of them, at 29,997.
  EXPECT_EQ(p.items[0].size, 30000u);
  EXPECT_EQ(p.items.back().offset, 29997u);
  EXPECT_EQ(p.items_not_understood, 0u);
}

TEST_F(ModelBadInputTest, OccursNestedSevenDeepAndAsDeepAsLevelsGo) {
  std::string text = kHead;
  text += "       01  T0.\n";
  // T1 to T7 take levels 2 to 8, each a table inside the one before. A table's size is that of one
  // occurrence, so T7 is CELL's 2 bytes and T6 is 2 x 9,999. By T2 the product is 2 x 9,999^5,
  // about 2 x 10^20 and past 64 bits; the test asserts no value for those outer sizes.
  for (int d = 1; d <= 7; ++d) {
    text += std::string(8 + d, ' ') + std::to_string(d + 1) + " T" + std::to_string(d) +
            " OCCURS 9999.\n";
  }
  text += "                   49 CELL PIC X(2).\n";
  // Levels 2 to 48 each inside the one before, under a record of their own.
  text += "       01  DEEP.\n";
  for (int l = 2; l <= 48; ++l)
    text += "           " + std::to_string(l) + " D" + std::to_string(l) + ".\n";
  text += "           49 D49 PIC X.\n";
  const ProgramModel p = Model(text);
  ASSERT_EQ(p.items.size(), 9u + 49u);
  EXPECT_EQ(p.items[7].name, "T7");
  EXPECT_EQ(p.items[7].size, 2u);
  EXPECT_EQ(p.items[6].size, 2u * 9999u);
  // D49 lies under D2 to D48 and DEEP, 47 + 1 names. Its one byte is also the whole size of DEEP,
  // which is items[9] because T0 to T7 and CELL fill the first nine places.
  EXPECT_EQ(p.items.back().qualifiers.size(), 48u);
  EXPECT_EQ(p.items.back().offset, 0u);
  EXPECT_EQ(p.items[9].size, 1u);
}

TEST_F(ModelBadInputTest, ARedefinesOfAMissingItemAndALevel88WithAThousandValues) {
  std::string text = kHead;
  text +=
      "       01  R.\n"
      "           05  A PIC X(4).\n"
      "           05  B REDEFINES NOWHERE PIC X(4).\n"
      "           05  C PIC 9(4).\n"
      "               88  MANY VALUES\n";
  for (int i = 0; i < 1000; ++i) text += "                   " + std::to_string(i) + "\n";
  text += "                   .\n";
  const ProgramModel p = Model(text);
  ASSERT_EQ(p.items.size(), 5u);
  // A REDEFINES that finds no target does not lay B over A: B follows at 4 with 4 bytes of its
  // own, C comes at 8, and R ends at 12.
  EXPECT_EQ(p.items[2].offset, 4u);
  EXPECT_NE(p.items[2].not_understood.find("REDEFINES"), std::string::npos);
  EXPECT_EQ(p.items[4].values.size(), 1000u);
  EXPECT_EQ(p.items[4].values[999].from, "999");
  EXPECT_EQ(p.items[0].size, 12u);
}

TEST_F(ModelBadInputTest, BinaryBytesAndPeriodsMissingForFiftyThousandLines) {
  // A fixed seed gives the same bytes on each run, because the standard defines mt19937's output
  // exactly.
  std::mt19937 random(28);
  std::string text = kHead;
  for (int i = 0; i < 200000; ++i) text += static_cast<char>(random() & 0xff);
  // The leading newline ends the last random line, so this entry starts on a fresh one.
  text += "\n       01  AFTER-BYTES PIC X.\n";
  // A VALUE list, then words without a level number, that run 50,000 lines without a period.
  text += "       01  LONG-VALUE PIC X(10) VALUE\n";
  for (int i = 0; i < 50000; ++i) text += "           'ABC'\n";
  text += "           .\n";
  for (int i = 0; i < 50000; ++i) text += "           SOME WORDS AND MORE\n";
  text += "           .\n       01  LAST-ONE PIC X.\n";
  const ProgramModel p = Model(text);
  ASSERT_FALSE(p.items.empty());
  // Being last, this item shows that the reader found its footing again after both long runs.
  EXPECT_EQ(p.items.back().name, "LAST-ONE");
  EXPECT_GE(p.items_not_understood, 1u);
  bool long_value = false;
  for (const DataItem& item : p.items) long_value = long_value || item.name == "LONG-VALUE";
  EXPECT_TRUE(long_value);
  EXPECT_LE(p.not_understood.size(), kMaxNotUnderstoodKept);
}

TEST_F(ModelBadInputTest, AProgramOfAMillionLines) {
  std::string text = kHead;
  text += "       01  REC.\n";
  for (int i = 0; i < 100000; ++i)
    text += "           05  F" + std::to_string(i) + " PIC 9(4) COMP.\n";
  text += "       PROCEDURE DIVISION.\n";
  for (int i = 0; i < 900000; ++i) text += "           MOVE F1 TO F2.\n";
  const ProgramModel p = Model(text);
  ASSERT_EQ(p.items.size(), 100001u);
  EXPECT_EQ(p.items[0].size, 200000u);
  EXPECT_EQ(p.items.back().defined.line, 100005u);
}

}  // namespace
}  // namespace datehunt
