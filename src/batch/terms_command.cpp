// dhbatch terms: keeps user.txt as the search terms window does.
#include <cstdio>

#include "batch/batch_support.h"
#include "batch/command_registry.h"
#include "engine/dialogs/entry_checks.h"
#include "engine/shell/list_file.h"

namespace datehunt::batch {
namespace {

constexpr char kUsage[] =
    "usage: dhbatch [--data-dir DIR] terms list\n"
    "       dhbatch [--data-dir DIR] terms add WORD ...\n"
    "       dhbatch [--data-dir DIR] terms defaults\n"
    "       dhbatch [--data-dir DIR] terms clear\n\n"
    "Keeps user.txt, the search list of the scan.\n"
    "  list      prints the list\n"
    "  add       appends each WORD (one word of 1 to 30 characters, stored in upper case);\n"
    "            when one is refused nothing is saved\n"
    "  defaults  replaces the list with the shipped default terms (criteria.txt)\n"
    "  clear     empties the list\n";

int Save(const DataDir& dir, const std::vector<std::string>& lines) {
  Status saved = WriteListFile(dir.File(kUserFile), lines);
  if (!saved) {
    std::fprintf(stderr, "%s\n", saved.error().message.c_str());
    return kExitRunError;
  }
  return kExitOk;
}

int RunTerms(const GlobalOptions& global, const std::vector<std::string>& args) {
  if (args.empty()) return UsageError("terms needs list, add, defaults or clear", kUsage);
  const std::string& action = args[0];
  if (action == "--help" || action == "-h") {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (action != "list" && action != "add" && action != "defaults" && action != "clear") {
    return UsageError("unknown terms action " + action, kUsage);
  }
  if (action == "add" && args.size() < 2) return UsageError("terms add needs a WORD", kUsage);
  if (action != "add" && args.size() > 1) {
    return UsageError("terms " + action + " takes no arguments", kUsage);
  }
  auto dir = OpenDataDir(global);
  if (!dir) {
    std::fprintf(stderr, "%s\n", dir.error().message.c_str());
    return kExitRunError;
  }
  if (action == "list") {
    for (const std::string& line : ReadListFile(dir->File(kUserFile))) {
      std::printf("%s\n", line.c_str());
    }
    return kExitOk;
  }
  if (action == "clear") return Save(*dir, {});
  if (action == "defaults") {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(dir->File(kCriteriaFile), ec)) {
      std::fprintf(stderr, "%s is missing; user.txt is unchanged.\n",
                   dir->File(kCriteriaFile).c_str());
      return kExitRunError;
    }
    return Save(*dir, ReadListFile(dir->File(kCriteriaFile)));
  }
  // Read and written back under the data directory's lock, so that no other run's entry is lost.
  Result<std::vector<std::string>> loaded = LoadListFile(dir->File(kUserFile));
  if (!loaded.ok()) {
    std::fprintf(stderr, "%s. Nothing saved.\n", loaded.error().message.c_str());
    return kExitRunError;
  }
  std::vector<std::string> lines = std::move(*loaded);
  for (size_t i = 1; i < args.size(); ++i) {
    EntryCheck check = CheckTerm(args[i]);
    // A line end inside a word would store it as two lines of user.txt.
    if (args[i].find_first_of("\r\n") != std::string::npos) {
      check = EntryCheck{false, {}, std::string(kTermReenterText)};
    }
    if (!check.valid) {
      std::fprintf(stderr, "%s: %s\n", args[i].c_str(), check.field_text.c_str());
      return kExitRunError;
    }
    lines.push_back(check.entry);
  }
  return Save(*dir, lines);
}

const CommandRegistrar kTerms{{"terms", "keep user.txt, the search terms", RunTerms, 30}};

}  // namespace
}  // namespace datehunt::batch
