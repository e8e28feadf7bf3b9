/*
 * Runs PrepareDataDir on a fresh temporary tree for each state a copied file can be in: absent,
 * truncated, edited or intact. DATEHUNT.BMP carries the state under test, while the other shipped
 * names start out absent, so each pass also shows that one kept file does not stop the rest from
 * being copied.
 */
#include "engine/shell/data_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A shipped file that a full disk cut short is copied again; one the user changed stays.
TEST(PrepareDataDir, CopiesShippedFilesThatAreMissingOrCutShort) {
  // 5005 bytes, so the first 4096 are a strict prefix that stops short of END. Being a prefix is
  // what marks a copy as cut short; being shorter is not enough.
  const std::string shipped = "BM" + std::string(5000, '\x7f') + "END";
  struct Case {
    const char* what;
    bool present;
    std::string content;
    bool replaced;
  };
  const Case cases[] = {
      {"missing", false, "", true},
      {"cut short", true, shipped.substr(0, 4096), true},
      {"empty", true, "", true},
      {"changed by the user, shorter", true, "BM my own picture", false},
      {"changed by the user, longer", true, shipped + "more", false},
      {"whole", true, shipped, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::create_directories(dir.path() / "shipped");
    for (std::string_view name : kShippedFiles) WriteFile(dir.path() / "shipped" / name, shipped);
    fs::create_directories(dir.path() / "home");
    // For the missing case nothing is written, and the empty content goes unused.
    if (c.present) WriteFile(dir.path() / "home" / "DATEHUNT.BMP", c.content);
    ASSERT_TRUE(PrepareDataDir(dir.path() / "home", dir.path() / "shipped").ok()) << c.what;
    EXPECT_EQ(ReadFile(dir.path() / "home" / "DATEHUNT.BMP"), c.replaced ? shipped : c.content)
        << c.what;
    EXPECT_EQ(ReadFile(dir.path() / "home" / "criteria.txt"), shipped) << c.what;
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path() / "home")) ++entries;
    EXPECT_EQ(entries, std::size(kShippedFiles)) << c.what;  // no temporary file beside them
  }
}

}  // namespace
}  // namespace datehunt
