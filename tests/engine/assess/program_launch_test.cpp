#include "engine/assess/program_launch.h"

#include <gtest/gtest.h>

namespace datehunt {
namespace {

TEST(LaunchCommandForTest, PassesProgramAndFileWhole) {
  struct Case {
    std::string field;
    std::string file;
    std::optional<LaunchCommand> expected;
  };
  const std::vector<Case> cases = {
      {"xdg-open", "PAY.CBL", LaunchCommand{"xdg-open", {"PAY.CBL"}}},
      {"  /usr/bin/gedit   ", "PAY.CBL" + std::string(113, ' '),
       LaunchCommand{"/usr/bin/gedit", {"PAY.CBL"}}},
      // Blanks and commas stay inside the program and inside the file name.
      {"c:\\program files\\edit,pro\\edit.exe", "c:\\my source\\pay,roll.cbl",
       LaunchCommand{"c:\\program files\\edit,pro\\edit.exe", {"c:\\my source\\pay,roll.cbl"}}},
      {"vi", " lead blank.cbl", LaunchCommand{"vi", {" lead blank.cbl"}}},
      {"", "PAY.CBL", std::nullopt},
      {"   ", "PAY.CBL", std::nullopt},
      {"xdg-open", std::string(120, ' '), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LaunchCommandFor(c.field, c.file), c.expected) << c.field << " | " << c.file;
  }
}

// With a placeholder the field is split into words, double quotes grouping and no shell, and
// {file} and {line} are filled in.
TEST(LaunchCommandForTest, FillsThePlaceholdersOfASplitField) {
  struct Case {
    std::string field;
    std::string line;
    std::optional<LaunchCommand> expected;
  };
  const std::string file = "/src/my pay;roll.cbl";
  const std::vector<Case> cases = {
      {"kate --line {line} {file}", "0000123", LaunchCommand{"kate", {"--line", "123", file}}},
      {"code --goto {file}:{line}", "0000007", LaunchCommand{"code", {"--goto", file + ":7"}}},
      {"\"/opt/my editor/ed\" +{line} \"{file}\"", "0000042",
       LaunchCommand{"/opt/my editor/ed", {"+42", file}}},
      {"vim   -c  \"set ro\"  {file}", "", LaunchCommand{"vim", {"-c", "set ro", file}}},
      // No line known: line 1. Shell characters are plain text in an argument.
      {"ed {file} $(rm -rf x) {line}", "0000000",
       LaunchCommand{"ed", {file, "$(rm", "-rf", "x)", "1"}}},
      {"ed \"\" {file}", "5", LaunchCommand{"ed", {"", file}}},
      {"{line}", "9", LaunchCommand{"9", {}}},
      {"\"\" {file}", "9", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LaunchCommandFor(c.field, file + "   ", c.line), c.expected) << c.field;
  }
}

}  // namespace
}  // namespace datehunt
