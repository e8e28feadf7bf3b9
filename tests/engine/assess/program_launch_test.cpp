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
      {"xdg-open", "PAY.CBL", LaunchCommand{"xdg-open", {"./PAY.CBL"}}},
      {"  /usr/bin/gedit   ", "PAY.CBL" + std::string(113, ' '),
       LaunchCommand{"/usr/bin/gedit", {"./PAY.CBL"}}},
      // Blanks and commas stay inside the program and inside the file name.
      {"c:\\program files\\edit,pro\\edit.exe", "c:\\my source\\pay,roll.cbl",
       LaunchCommand{"c:\\program files\\edit,pro\\edit.exe", {"./c:\\my source\\pay,roll.cbl"}}},
      {"gedit", "/my source/pay,roll.cbl", LaunchCommand{"gedit", {"/my source/pay,roll.cbl"}}},
      {"vi", " lead blank.cbl", LaunchCommand{"vi", {"./ lead blank.cbl"}}},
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

// A name the report holds as it stands could be an option of the editor: a relative one is handed
// on with "./" before it, in the default launch and in {file} alike, so that "+!cmd" (a shell
// command to vim) or "-c.cbl" is a file; an absolute one is handed on as it is.
TEST(LaunchCommandForTest, ANameIsNeverTakenForAnOption) {
  struct Case {
    std::string field;
    std::string file;
    LaunchCommand expected;
  };
  const std::vector<Case> cases = {
      {"vim", "+!touch pwned", LaunchCommand{"vim", {"./+!touch pwned"}}},
      {"vim", "+42", LaunchCommand{"vim", {"./+42"}}},
      {"vim", "-c.cbl", LaunchCommand{"vim", {"./-c.cbl"}}},
      {"gedit", "--help", LaunchCommand{"gedit", {"./--help"}}},
      {"vim", "src/-x.cbl", LaunchCommand{"vim", {"./src/-x.cbl"}}},
      {"vim", "/src/-x.cbl", LaunchCommand{"vim", {"/src/-x.cbl"}}},
      {"vim {file}", "+!rm -rf x", LaunchCommand{"vim", {"./+!rm -rf x"}}},
      {"vim +{line} {file}", "-R", LaunchCommand{"vim", {"+7", "./-R"}}},
      {"code --goto {file}:{line}", "-x.cbl", LaunchCommand{"code", {"--goto", "./-x.cbl:7"}}},
      {"kate {file}", "/abs/+a.cbl", LaunchCommand{"kate", {"/abs/+a.cbl"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LaunchCommandFor(c.field, c.file, "0000007"), c.expected) << c.field << " " << c.file;
  }
}

// A name longer than the system hands on is split where the folder before it is as long as it
// can be: the program starts in that folder with the rest of the name; a name whose rest is
// still too long gives no command.
TEST(LaunchCommandForTest, ANameTooLongForTheSystemStartsTheProgramInAFolderOfItsPath) {
  struct Case {
    std::string file;
    std::optional<LaunchCommand> expected;
  };
  const std::vector<Case> cases = {
      {"/aaaa/bbbb/cccc/dd", LaunchCommand{"vi", {"/aaaa/bbbb/cccc/dd"}}},
      {"/aaaa/bbbb/cccc/dddd/eeee/f.cbl",
       LaunchCommand{"vi", {"./eeee/f.cbl"}, "/aaaa/bbbb/cccc/dddd"}},
      {"aaaa/bbbb/cccc/dddd/-eee/f.cbl",
       LaunchCommand{"vi", {"./-eee/f.cbl"}, "aaaa/bbbb/cccc/dddd"}},
      {"/aaaa/bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.cbl", std::nullopt},
      {"/" + std::string(30, 'a'), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LaunchCommandFor("vi", c.file, "", 20), c.expected) << c.file;
  }
}

}  // namespace
}  // namespace datehunt
