// The data items of a small program written in a test, read by the model reader: the items the
// date-field functions are given in a run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/model_reader.h"
#include "support/test_support.h"

namespace datehunt::test {

// The items of the program whose WORKING-STORAGE entries are ENTRIES (fixed format, each line
// from column 8), or none when it cannot be read.
inline std::vector<DataItem> ItemsOf(const std::vector<std::string>& entries) {
  TempDir dir;
  std::string text =
      "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. T.\n"
      "       DATA DIVISION.\n       WORKING-STORAGE SECTION.\n";
  for (const std::string& e : entries) text += "       " + e + "\n";
  text += "       PROCEDURE DIVISION.\n           GOBACK.\n";
  WriteFile(dir.path() / "T.cbl", text);
  ModelOptions options;
  CopybookOptions copybooks;
  CopybookFinder finder(copybooks);
  std::vector<DataItem> items;
  Status s = ModelFile(dir / "T.cbl", options, finder,
                       [&](ProgramModel&& p) { items = std::move(p.items); });
  EXPECT_TRUE(s.ok()) << s.error().message;
  return items;
}

// The index of the item named NAME in ITEMS; fails the test when there is none.
inline size_t IndexOf(const std::vector<DataItem>& items, const std::string& name) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].name == name) return i;
  }
  ADD_FAILURE() << "no item " << name;
  return 0;
}

}  // namespace datehunt::test
