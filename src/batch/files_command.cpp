// dhbatch files: keeps scan.txt, the list of files that a scan without PATHs reads.
#include <cstdio>
#include <filesystem>

#include "batch/batch_support.h"
#include "batch/command_registry.h"
#include "batch/data_dir_access.h"
#include "batch/standard_output.h"
#include "engine/platform/platform.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/list_file.h"
#include "engine/shell/listed_names.h"
#include "engine/shell/open_failure.h"

namespace datehunt::batch {
namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] =
    "usage: dhbatch [--data-dir DIR] files add [SELECTION OPTIONS] PATH ...\n"
    "       dhbatch [--data-dir DIR] files list\n"
    "       dhbatch [--data-dir DIR] files clear\n\n"
    "Keeps scan.txt, the files that `dhbatch scan` without PATHs and the main window's\n"
    "multifile scan read: native absolute paths, one per line.\n"
    "  add    appends the files named; a directory adds its regular files, walked\n"
    "         recursively in sorted order and selected as by `dhbatch scan` (--include,\n"
    "         --iinclude, --exclude, --type, --no-ignore, --hidden, --binary); a file\n"
    "         listed already is not added again, and the count of those is told\n"
    "  list   prints the list\n"
    "  clear  empties the list\n";

// The path the system resolves for FILE: LINK/../NAME names NAME beside the link's target, which
// the lexically normal form would take for NAME beside the link. Of a name longer than the system
// resolves whole, the part past the longest start it takes is added as it stands, normalized.
fs::path Resolved(const std::string& file, std::error_code& ec) {
  const fs::path absolute = fs::absolute(platform::PathOf(file), ec);
  if (ec) return {};
  fs::path head;
  fs::path tail;
  for (const fs::path& part : absolute) {
    if (tail.empty() && (head / part).string().size() <= platform::kLongestSystemName) {
      head /= part;
    } else {
      tail /= part;
    }
  }
  fs::path resolved = fs::weakly_canonical(head, ec);
  return tail.empty() ? resolved : resolved / tail.lexically_normal();
}

int Add(const DataDir& dir, const std::vector<std::string>& args) {
  ScanOptions options;
  std::vector<std::string> paths;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) == 0) {
      std::string error;
      OptionParse parse = ParseScanOption(args, i, kFilesAdd, options, error);
      if (parse == OptionParse::kError) return UsageError(error, kUsage);
      if (parse == OptionParse::kTaken) continue;
    }
    if (!a.empty() && a[0] == '-') {
      return UsageError("unknown option " + a, kUsage);
    } else {
      paths.push_back(a);
    }
  }
  if (paths.empty()) return UsageError("files add needs a PATH", kUsage);
  for (const std::string& p : paths) {
    if (int err = platform::CheckName(p); err != 0) {
      std::fprintf(stderr, "%s. Nothing added.\n", OpenFailureText(p, err).c_str());
      return kExitRunError;
    }
  }
  // Read and written back under the data directory's lock, so that no other run's entry is lost.
  Result<std::vector<std::string>> loaded = LoadListFile(dir.File(kScanListFile));
  if (!loaded.ok()) {
    std::fprintf(stderr, "%s. Nothing saved.\n", loaded.error().message.c_str());
    return kExitRunError;
  }
  std::vector<std::string> lines = std::move(*loaded);
  // A folder that cannot be read is named and the others are added; the command then fails.
  bool complete = true;
  GlobUse globs;
  options.walk.use = &globs;
  const std::vector<std::string> files =
      ExpandPaths(paths, options.walk, [&complete](const WalkedFile& folder) {
        std::fprintf(stderr, "%s; its files are not added.\n",
                     OpenFailureText(folder.name, folder.folder_error, true).c_str());
        complete = false;
      });
  options.walk.use = nullptr;
  WarnOfGlobsThatMatchedNothing(options, globs);
  ListedNames listed(lines);
  size_t skipped = 0;
  for (const std::string& file : files) {
    std::error_code ec;
    const fs::path resolved = Resolved(file, ec);
    const int err = ec ? ec.value() : platform::CheckName(resolved.string());
    if (err != 0) {
      std::fprintf(stderr, "%s. Nothing added.\n", OpenFailureText(file, err).c_str());
      return kExitRunError;
    }
    std::string name = resolved.string();
    // One name per line, trailing spaces without meaning: such a name cannot be kept whole.
    if (name.find_first_of("\r\n") != std::string::npos || TrimRight(name).size() != name.size()) {
      std::fprintf(stderr, "Cannot keep this name in scan.txt: %s. Nothing added.\n", name.c_str());
      return kExitRunError;
    }
    // A file listed already, or named twice here, is listed once.
    if (!listed.Add(name)) {
      ++skipped;
      continue;
    }
    lines.push_back(std::move(name));
  }
  Status saved = WriteListFile(dir.File(kScanListFile), lines);
  if (!saved) {
    std::fprintf(stderr, "%s\n", saved.error().message.c_str());
    return kExitRunError;
  }
  if (skipped > 0) {
    std::printf("%zu %s listed already, not added again.\n", skipped,
                skipped == 1 ? "file was" : "files were");
  }
  return complete ? kExitOk : kExitRunError;
}

int RunFiles(const GlobalOptions& global, const std::vector<std::string>& args) {
  if (args.empty()) return UsageError("files needs add, list or clear", kUsage);
  const std::string& action = args[0];
  if (action == "--help" || action == "-h") {
    PrintCommandHelp(kUsage);
    return kExitOk;
  }
  if (action != "add" && action != "list" && action != "clear") {
    return UsageError("unknown files action " + action, kUsage);
  }
  if (action != "add" && args.size() > 1)
    return UsageError("files " + action + " takes no arguments", kUsage);
  auto dir = OpenDataDir(global);
  if (!dir) {
    std::fprintf(stderr, "%s\n", dir.error().message.c_str());
    return kExitRunError;
  }
  if (action == "add") return Add(*dir, {args.begin() + 1, args.end()});
  if (action == "list") {
    for (const std::string& line : ReadListFile(dir->File(kScanListFile))) {
      WriteStandardOutputLine(line);
    }
    return kExitOk;
  }
  Status saved = WriteListFile(dir->File(kScanListFile), {});
  if (!saved) {
    std::fprintf(stderr, "%s\n", saved.error().message.c_str());
    return kExitRunError;
  }
  return kExitOk;
}

const CommandRegistrar kFiles{{"files", "keep scan.txt, the list of files to scan", RunFiles, 20}};

}  // namespace
}  // namespace datehunt::batch
