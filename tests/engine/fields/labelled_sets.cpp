// What the tests that score against the labelled sets share.
#include "engine/fields/labelled_sets.h"

#include <gtest/gtest.h>

#include "engine/shell/list_file.h"

namespace datehunt::test {

namespace fs = std::filesystem;

std::string JsonText(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    // Plain char may be signed, and without the cast the bytes of non-ASCII UTF-8 text would be
    // negative and turn into spaces.
    if (static_cast<unsigned char>(c) < 0x20) {
      out += ' ';
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string QualifiedName(const DataItem& item) {
  std::string name = item.name;
  for (const std::string& q : item.qualifiers) name += " OF " + q;
  return name;
}

std::vector<std::string> LabelledFiles(const fs::path& folder) {
  std::vector<std::string> files;
  std::set<std::string> seen;
  for (const std::string& line : ReadListFile((folder / "items.tsv").string())) {
    if (line.empty() || line[0] == '#') continue;
    // A line without a tab is taken whole, because find then gives npos.
    const std::string file = line.substr(0, line.find('\t'));
    // A file has a line for each labelled item, so repeats are dropped; the vector keeps the order
    // of first appearance, which the set alone would lose.
    if (seen.insert(file).second) files.push_back(file);
  }
  return files;
}

void ModelInWrappers(const std::map<std::string, std::string>& labelled,
                     const std::set<std::string>& modelled, const ModelOptions& options,
                     const TempDir& work, const std::function<void(ProgramModel&&)>& take) {
  int wrapper = 0;
  for (const auto& [path, name] : labelled) {
    // Looked up on each pass because TAKE may have added this copybook while an earlier wrapper
    // was modelled.
    if (modelled.count(path) != 0) continue;
    const fs::path copybook(path);
    // The number gives each wrapper its own file in WORK. Inside, the 01 record gives a copybook
    // that starts at a lower level, such as 05, a group to belong to.
    const fs::path program = work.path() / ("WRAP" + std::to_string(++wrapper) + ".cbl");
    WriteFile(program,
              "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. WRAP.\n"
              "       DATA DIVISION.\n       WORKING-STORAGE SECTION.\n"
              "       01  WRAP-RECORD.\n       COPY " +
                  copybook.stem().string() + ".\n       PROCEDURE DIVISION.\n           GOBACK.\n");
    CopybookOptions copybooks;
    // COPY names only the file's stem, so the finder is pointed at the copybook's own folder.
    copybooks.folders = {copybook.parent_path().string()};
    CopybookFinder finder(copybooks);
    Status s = ModelFile(program.string(), options, finder, take);
    EXPECT_TRUE(s.ok()) << s.error().message;
  }
}

}  // namespace datehunt::test
