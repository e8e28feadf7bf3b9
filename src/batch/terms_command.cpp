// dhbatch terms: keeps user.txt as the search terms window does.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "batch/command_registry.h"
#include "batch/data_dir_access.h"
#include "batch/standard_output.h"
#include "batch/terms_noise.h"
#include "engine/dialogs/entry_checks.h"
#include "engine/platform/platform.h"
#include "engine/scan/term_table.h"
#include "engine/shell/list_file.h"
#include "engine/shell/shipped_files.h"

namespace datehunt::batch {
namespace {

constexpr char kUsage[] =
    "usage: dhbatch [--data-dir DIR] terms list\n"
    "       dhbatch [--data-dir DIR] terms add WORD ...\n"
    "       dhbatch [--data-dir DIR] terms defaults\n"
    "       dhbatch [--data-dir DIR] terms clear\n"
    "       dhbatch [--data-dir DIR] terms noise [--terms FILE] [--fuzzy KIND] [PATH ...]\n\n"
    "Keeps user.txt, the search list of the scan.\n"
    "  list      prints the list\n"
    "  add       appends each WORD (one word of 1 to 30 characters, stored in upper case);\n"
    "            when one is refused nothing is saved; a list past 500 entries is saved\n"
    "            with a warning, as a scan searches only the first 500\n"
    "  defaults  replaces the list with the default terms of the data directory\n"
    "            (criteria.txt) and says whether they are the ones this version ships\n"
    "  clear     empties the list\n"
    "  noise     measures each term's hits on the sources and the share inside longer\n"
    "            words (`dhbatch terms noise --help`)\n";

// Replaces the whole of user.txt with LINES. The result is an exit code rather than a Status, so
// that the callers can return it directly; a failure has already been reported on stderr by then.
int Save(const DataDir& dir, const std::vector<std::string>& lines) {
  Status saved = WriteListFile(dir.File(kUserFile), lines);
  if (!saved) {
    std::fprintf(stderr, "%s\n", saved.error().message.c_str());
    return kExitRunError;
  }
  return kExitOk;
}

// Replaces user.txt with criteria.txt and says which list that was: the one this version ships,
// an earlier version's, or one changed in the data directory.
int LoadDefaults(const DataDir& dir) {
  const std::string criteria = dir.File(kCriteriaFile);
  // Read as raw bytes here and as a list further down: the bytes are for the comparison with the
  // shipped file, the list is what gets saved. Testing for a missing file must come before Save,
  // or user.txt could be overwritten although there are no defaults to load.
  std::optional<std::string> copy = ReadWholeFile(criteria);
  if (!copy) {
    std::fprintf(stderr, "%s is missing; user.txt is unchanged.\n", criteria.c_str());
    return kExitRunError;
  }
  std::vector<std::string> terms = ReadListFile(criteria);
  if (int code = Save(dir, terms); code != kExitOk) return code;
  // Looked up after the save, because it serves only the wording of the message. When no shipped
  // folder is found, shipped stays empty and the terms are loaded all the same.
  const std::filesystem::path shipped_dir = FindShippedDir(CurrentExecutable());
  const std::string shipped_file =
      shipped_dir.empty() ? std::string() : (shipped_dir / kCriteriaFile).string();
  std::optional<std::string> shipped =
      shipped_file.empty() ? std::nullopt : ReadWholeFile(shipped_file);
  // Said separately, because the classification below looks at criteria.txt as it is now and
  // cannot tell that opening the data directory has just replaced it.
  for (const std::string& name : dir.refreshed()) {
    if (name == kCriteriaFile) {
      std::printf("%s was the default list of an earlier version; it is now this version's.\n",
                  criteria.c_str());
    }
  }
  std::string which;
  // The copy is known to be present at this point; the shipped text is passed as a null pointer
  // when it was not found or could not be read.
  switch (ClassifyShippedCopy(kCriteriaFile, &*copy, shipped ? &*shipped : nullptr)) {
    case ShippedCopy::kMissing:
    case ShippedCopy::kCurrent:
      which = "the default list shipped with this version";
      break;
    case ShippedCopy::kEarlier:
      which = "the default list of an earlier version";
      break;
    case ShippedCopy::kChanged:
      which = "a list changed in the data directory, which is kept as it is";
      // The path is added only when there is a shipped folder to point to, so that the user can
      // compare the two lists.
      if (!shipped_file.empty()) which += " (this version ships " + shipped_file + ")";
      break;
  }
  std::printf("user.txt now holds the %zu terms of %s: %s.\n", terms.size(), criteria.c_str(),
              which.c_str());
  return kExitOk;
}

// Checks the action and its number of arguments before opening the data directory, so that a
// mistyped command has no effect on it. Past those checks, list, clear and defaults return early
// and the rest of the function is the add action.
int RunTerms(const GlobalOptions& global, const std::vector<std::string>& args) {
  if (args.empty()) return UsageError("terms needs list, add, defaults, clear or noise", kUsage);
  const std::string& action = args[0];
  if (action == "--help" || action == "-h") {
    PrintCommandHelp(kUsage);
    return kExitOk;
  }
  // Handed over before the checks below, as noise takes options and paths of its own and
  // RunTermsNoise opens the data directory itself.
  if (action == "noise") return RunTermsNoise(global, {args.begin() + 1, args.end()});
  if (action != "list" && action != "add" && action != "defaults" && action != "clear") {
    return UsageError("unknown terms action " + action, kUsage);
  }
  // args[0] is the action, so fewer than two arguments means that no WORD was given.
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
      WriteStandardOutputLine(line);
    }
    return kExitOk;
  }
  // Saving an empty list empties the file; the file is not deleted.
  if (action == "clear") return Save(*dir, {});
  if (action == "defaults") return LoadDefaults(*dir);
  // Read and written back under the data directory's lock, so that no other run's entry is lost.
  Result<std::vector<std::string>> loaded = LoadListFile(dir->File(kUserFile));
  // A failed read must end the command here. Going on with an empty list would make the save below
  // replace the user's terms with only the new words.
  if (!loaded.ok()) {
    std::fprintf(stderr, "%s. Nothing saved.\n", loaded.error().message.c_str());
    return kExitRunError;
  }
  std::vector<std::string> lines = std::move(*loaded);
  // The words are added to the list in memory and written in one go after the loop. With three
  // words of which the second is refused, the first is already in lines but never reaches
  // user.txt.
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
    // Stores the entry as CheckTerm returned it, not the argument as typed.
    lines.push_back(check.entry);
  }
  if (int code = Save(*dir, lines); code != kExitOk) return code;
  // Stored all the same, as the search terms window takes every entry: the user may trim the
  // list later, but must not find out from a scan that missed terms.
  const std::string warning = SearchLimitWarning(kUserFile, CountSearchEntries(lines));
  if (!warning.empty()) std::fprintf(stderr, "dhbatch: warning: %s\n", warning.c_str());
  return kExitOk;
}

const CommandRegistrar kTerms{{"terms", "keep user.txt, the search terms", RunTerms, 30}};

}  // namespace
}  // namespace datehunt::batch
