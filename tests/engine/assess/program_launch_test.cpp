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

}  // namespace
}  // namespace datehunt
