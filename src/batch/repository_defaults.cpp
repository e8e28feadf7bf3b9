#include "batch/repository_defaults.h"

#include <cstdio>

#include "batch/option_args.h"
#include "batch/option_table.h"
#include "engine/platform/platform.h"
#include "engine/shell/fixed_text.h"

namespace datehunt::batch {

namespace fs = std::filesystem;

// The options of a --config file or .datehunt: one option a line, "--name value" split at its
// first blank; blank lines and lines starting with '#' are left out.
bool ReadConfig(const std::string& path, bool must_exist, std::vector<std::string>& args,
                std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(platform::PathOf(path), ec)) {
    if (!must_exist) return true;
    error = Join({"cannot read the configuration file ", path});
    return false;
  }
  std::string text;
  if (std::FILE* f = platform::OpenRegularFile(path)) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  } else {
    error = Join({"cannot read the configuration file ", path});
    return false;
  }
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    line = std::string(TrimRight(line.substr(first)));
    if (line.rfind("--", 0) != 0 || line.rfind("--config", 0) == 0) {
      error = Join({path, ": each line must be one option other than --config, not '", line, "'"});
      return false;
    }
    size_t blank = line.find_first_of(" \t");
    if (blank != std::string::npos && line.find('=') > blank) {
      args.push_back(line.substr(0, blank));
      args.push_back(line.substr(line.find_first_not_of(" \t", blank)));
    } else {
      args.push_back(line);
    }
  }
  return true;
}

// The .datehunt that holds the defaults of a run from folder START: the first one in START and
// the folders above it, as git finds its repository, up to the top of the git work tree START
// is in (the folder that holds .git) or the root. Its path as from START (START/.datehunt when
// there is none).
std::string FindDatehuntFile(const fs::path& start) {
  std::error_code ec;
  fs::path dir = start;
  for (int depth = 0; depth < 256; ++depth) {
    const fs::path file = dir / ".datehunt";
    if (fs::is_regular_file(file, ec)) return file.string();
    if (fs::exists(fs::symlink_status(dir / ".git", ec))) break;
    const fs::path up = (dir / "..").lexically_normal();
    if (fs::equivalent(dir, up, ec) || ec) break;
    dir = up;
  }
  return (start / ".datehunt").string();
}

// Makes the relative paths that the options of a configuration file name (ARGS, as ReadConfig
// gives them) relative to FOLDER, the folder of the file, instead of the current folder.
void ResolveConfigPaths(std::vector<std::string>& args, const fs::path& folder) {
  if (folder.empty() || folder == ".") return;
  const auto resolve = [&](std::string& value) {
    if (value.empty() || value == "-" || platform::PathOf(value).is_absolute()) return;
    value = (folder / platform::PathOf(value)).lexically_normal().string();
  };
  for (size_t i = 0; i < args.size(); ++i) {
    OptionArg option = SplitOptionArg(args[i]);
    // The options of the table whose value names a file or a folder.
    const OptionRow* row = FindOption(option.name, kScan | kAssess, Fills::kScan);
    if (row == nullptr || (row->kind != ValueKind::kFile && row->kind != ValueKind::kFolder)) {
      continue;
    }
    if (option.inline_value) {
      resolve(option.value);
      args[i] = Join({option.name, "=", option.value});
    } else if (i + 1 < args.size()) {
      resolve(args[++i]);
    }
  }
}

// The value of option NAME in ARGS (before any "--"), or empty.
std::string OptionValue(const std::vector<std::string>& args, std::string_view name) {
  std::string value;
  const std::string with_eq = Join({name, "="});
  for (size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
    if (args[i] == name && i + 1 < args.size()) value = args[i + 1];
    if (args[i].rfind(with_eq, 0) == 0) value = args[i].substr(with_eq.size());
  }
  return value;
}

}  // namespace datehunt::batch
