// The shipped quick help as DHHELP shows it: it covers every command of the main window, and
// each of its lines fits the list box.
#include <gtest/gtest.h>

#include "gui/dialogs/dialogs_support.h"
#include "gui/dialogs/help_window.h"

namespace datehunt {
namespace {

TEST(ShippedHelp, CoversEveryCommandAndFitsTheList) {
  const std::filesystem::path shipped = test::SourceDir() / "data" / "dhhelp.txt";
  // Stops the test if the file is not in the source tree; copy_file would otherwise throw.
  ASSERT_TRUE(std::filesystem::exists(shipped));
  test::GuiHome home;
  // The copy has to be in the home before the window is built, since its lines are taken right
  // after construction, without a show.
  std::filesystem::copy_file(shipped, home.File(kHelpFile));
  HelpWindow window(home.context, nullptr);
  const std::vector<std::string> lines = test::Shown(window);
  std::string all;
  for (const std::string& line : lines) {
    // size() counts bytes, so a letter outside ASCII takes up more than one of the 72 in UTF-8.
    EXPECT_LE(line.size(), 72u) << line;
    // The line end keeps two lines apart: a topic broken over both is not found.
    all += line + "\n";
  }
  for (const char* topic : {"Search Terms",
                            "Advanced Search",
                            "Options",
                            "Scan",
                            "Results",
                            "Export",
                            "Statistics",
                            "Cross Reference",
                            "Summarize",
                            "Exit",
                            "Help",
                            "MULTIFILE SCAN",
                            "LOAD DEFAULTS",
                            "MEASURE",
                            "Constrained Search",
                            "75%",
                            "50%",
                            "25%",
                            "BOOLEAN SEARCH",
                            "NOT",
                            "scanprt.txt",
                            "mapprt.txt",
                            "sumprt.txt",
                            "statprt.txt",
                            "DATEHUNT_HOME"}) {
    // The search minds case and accepts parts of words: Scan is not met by MULTIFILE SCAN, but NOT
    // would be met by NOTE.
    EXPECT_NE(all.find(topic), std::string::npos) << topic;
  }
}

}  // namespace
}  // namespace datehunt
