/*
 * Finds the installer and its information file beside the running program, copies them with a
 * library and a help file into a temporary directory, and starts the copy. RunStarter drives the
 * sequence and reaches files, environment and messages through SetupSystem alone, while progress
 * goes to the TextSink. Both required files are looked up before the temporary directory is
 * chosen, so a missing one ends the run with nothing created.
 */
#include "setup/setup_starter.h"

#include <cctype>

#include "setup/setup_strings.h"

namespace datehunt::setup {

namespace {

constexpr std::string_view kProgressIndent = "         ";

void ShowMissing(SetupSystem& system, std::string_view name) {
  std::string message(SetupString(kCannotFindString));
  message += ' ';
  message += name;
  system.ShowError(message, SetupString(kErrorTitleString));
}

char UsableTemporaryDrive(SetupSystem& system) {
  char drive =
      static_cast<char>(std::toupper(static_cast<unsigned char>(system.TemporaryDrive('C'))));
  // A and B are the floppy drives by convention, so they give way to C, as does an empty answer. A
  // lower-case 'd' has already become 'D'.
  if (drive == '\0' || drive == ' ' || drive == 'A' || drive == 'B') return 'C';
  return drive;
}

std::optional<std::string> NonEmptyVariable(SetupSystem& system, std::string_view name) {
  std::optional<std::string> value = system.Environment(name);
  // A variable set to nothing counts as unset, so an empty TEMP lets TMP be tried.
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

std::vector<std::string> InstallerCandidates(std::string_view own_name) {
  // The order matters: RunStarter takes the first name that exists, so the compressed file is
  // preferred, and it names the last one in its error message.
  if (own_name == kInstallerName) return {"INSTALL2.EX_", "INSTALL2.EXE"};
  return {"INSTALL.EX_", "INSTALL.EXE"};
}

std::optional<std::string> FindDirectory(SetupSystem& system, std::string_view path) {
  std::string trimmed = TrimPath(path);
  if (trimmed.empty()) return std::nullopt;
  if (std::optional<std::string> found = system.FindDirectory(trimmed)) return found;
  // A drive-relative path gets a second try from the root: C:TEMP is looked up again as C:\TEMP.
  // The size test guards the access to the third character.
  if (system.Style() == PathStyle::kDrive && trimmed.size() > 2 && trimmed[1] == ':' &&
      !IsSeparator(trimmed[2], PathStyle::kDrive)) {
    return system.FindDirectory(trimmed.substr(0, 2) + "\\" + trimmed.substr(2));
  }
  return std::nullopt;
}

std::string TemporaryDirectory(SetupSystem& system) {
  const PathStyle style = system.Style();
  const char drive = UsableTemporaryDrive(system);
  std::optional<std::string> value = NonEmptyVariable(system, "TEMP");
  if (!value) value = NonEmptyVariable(system, "TMP");
  std::string directory = value ? *value : DriveTempDirectory(drive, style);
  // Creation is tried only when the directory is not found, and a failure of both leads to the
  // fallback for the path style.
  if (!FindDirectory(system, directory) && !system.CreateDirectory(TrimPath(directory))) {
    if (style == PathStyle::kPosix) {
      // Everyone may write into the root of a POSIX system's temporary area, and a file put
      // there could be swapped before the installer starts.
      std::optional<std::string> made = system.MakePrivateDirectory();
      // An empty result stands for failure alone, because the normal return ends in a separator.
      if (!made) return {};
      directory = *made;
    } else {
      directory = DriveRoot(drive, style);
    }
  }
  // Replaces the name by its full form, so the installer is given a path that does not depend on
  // the current directory.
  if (std::optional<std::string> full = FindDirectory(system, directory)) directory = *full;
  return WithTrailingSeparator(directory, style);
}

StarterOutcome RunStarter(SetupSystem& system, TextSink& console) {
  console.EndLine();
  console.EndLine();
  console.Write(kProgressIndent);
  console.Write(SetupString(kProgressString));
  console.EndLine();

  const PathStyle style = system.Style();
  const std::string module = system.ModuleFileName();
  const std::string source_directory = DirectoryPart(module, style);

  const std::vector<std::string> candidates = InstallerCandidates(FileNamePart(module, style));
  std::optional<std::string> installer;
  for (const std::string& name : candidates) {
    installer = system.FindFile(JoinPath(source_directory, name, style));
    if (installer) break;
  }
  if (!installer) {
    ShowMissing(system, candidates.back());
    return StarterOutcome::kInstallerMissing;
  }
  std::optional<std::string> information =
      system.FindFile(JoinPath(source_directory, kInformationName, style));
  if (!information) {
    ShowMissing(system, kInformationName);
    return StarterOutcome::kInformationMissing;
  }
  // These two are not looked up first: if their copies fail, the installer is started all the
  // same.
  std::string library = JoinPath(source_directory, SetupString(kLibraryNameString), style);
  std::string help = JoinPath(source_directory, kHelpName, style);

  const std::string temporary = TemporaryDirectory(system);
  if (temporary.empty()) {
    system.ShowError(std::string(SetupString(kCannotStartString)), SetupString(kErrorTitleString));
    return StarterOutcome::kStartFailed;
  }
  struct Item {
    std::string* path;
    bool executable;
    bool copied = false;
  };
  // The items point at the variables themselves, so after the loop installer and information hold
  // the paths of the copies, which Start then uses.
  Item items[] = {{&*installer, true}, {&*information, false}, {&library, false}, {&help, false}};
  for (Item& item : items) {
    // A compressed INSTALL.EX_ that stores 'E' is copied as INSTALL.EXE; a file without a stored
    // name keeps its own.
    std::string name = system.StoredName(*item.path).value_or(FileNamePart(*item.path, style));
    std::string target = JoinPath(temporary, name, style);
    // The result is only noted here, so one failed copy does not stop the remaining files from
    // being tried.
    item.copied = system.Copy(*item.path, target, item.executable);
    *item.path = target;
  }

  // An installer or information file left over from an earlier run is never started in place
  // of one that failed to copy.
  if (!items[0].copied || !items[1].copied ||
      !system.Start(*installer, {*information, source_directory})) {
    system.ShowError(std::string(SetupString(kCannotStartString)), SetupString(kErrorTitleString));
    return StarterOutcome::kStartFailed;
  }
  return StarterOutcome::kStarted;
}

}  // namespace datehunt::setup
