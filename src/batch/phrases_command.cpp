// dhbatch phrases: appends boolean phrases to user.txt as the advanced search window does.
#include <cstdio>

#include "batch/command_registry.h"
#include "batch/data_dir_access.h"
#include "engine/dialogs/entry_checks.h"
#include "engine/shell/list_file.h"

namespace datehunt::batch {
namespace {

constexpr char kUsage[] =
    "usage: dhbatch [--data-dir DIR] phrases add PHRASE ...\n\n"
    "Appends each PHRASE (up to 5 search words of 1 to 30 characters joined by AND, OR or\n"
    "NOT, e.g. \"DATE AND YEAR\") to user.txt, stored in upper case. Each run first appends the\n"
    "line BOOLEAN SEARCH, which makes the scan read the list as phrases. When one phrase is\n"
    "refused nothing is saved.\n";

int RunPhrases(const GlobalOptions& global, const std::vector<std::string>& args) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    PrintCommandHelp(kUsage);
    return kExitOk;
  }
  if (args.empty() || args[0] != "add") return UsageError("phrases needs add", kUsage);
  if (args.size() < 2) return UsageError("phrases add needs a PHRASE", kUsage);
  Result<DataDir> dir = OpenDataDir(global);
  if (!dir.ok()) {
    std::fprintf(stderr, "%s\n", dir.error().message.c_str());
    return kExitRunError;
  }
  // Read and written back under the data directory's lock, so that no other run's entry is lost.
  Result<std::vector<std::string>> loaded = LoadListFile(dir->File(kUserFile));
  if (!loaded.ok()) {
    std::fprintf(stderr, "%s. Nothing saved.\n", loaded.error().message.c_str());
    return kExitRunError;
  }
  std::vector<std::string> lines = std::move(*loaded);
  // One dhbatch run is one program run: its first phrase appends the marker first.
  HeaderPending header;
  for (size_t i = 1; i < args.size(); ++i) {
    if (header.TakeMarker()) lines.emplace_back(kBooleanMarker);
    EntryCheck check = CheckPhrase(args[i]);
    // A line end inside a phrase would store it as two lines of user.txt.
    if (args[i].find_first_of("\r\n") != std::string::npos) {
      check = EntryCheck{false, {}, std::string(kPhraseReenterText)};
    }
    if (!check.valid) {
      std::fprintf(stderr, "%s: %s\n", args[i].c_str(), check.field_text.c_str());
      return kExitRunError;
    }
    lines.push_back(check.entry);
  }
  Status saved = WriteListFile(dir->File(kUserFile), lines);
  if (!saved.ok()) {
    std::fprintf(stderr, "%s\n", saved.error().message.c_str());
    return kExitRunError;
  }
  return kExitOk;
}

const CommandRegistrar kPhrases{{"phrases", "append boolean phrases to user.txt", RunPhrases, 35}};

}  // namespace
}  // namespace datehunt::batch
