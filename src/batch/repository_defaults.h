// The default options of a repository: a --config file or the .datehunt found from the source
// root, read as one option a line.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace datehunt::batch {

// The options of a --config file or .datehunt at PATH, each line split into option and value as
// the command line holds them. A missing file is no error unless MUST_EXIST.
bool ReadConfig(const std::string& path, bool must_exist, std::vector<std::string>& args,
                std::string& error);
// The .datehunt that holds the defaults of a run from folder START: the first one in START and
// the folders above it, as git finds its repository, up to the top of the git work tree START
// is in (the folder that holds .git) or the root. Its path as from START (START/.datehunt when
// there is none).
std::string FindDatehuntFile(const std::filesystem::path& start);
// Makes the relative paths that the options of a configuration file name (ARGS, as ReadConfig
// gives them) relative to FOLDER, the folder of the file, instead of the current folder.
void ResolveConfigPaths(std::vector<std::string>& args, const std::filesystem::path& folder);
// The value of option NAME in ARGS (before any "--"), or empty.
std::string OptionValue(const std::vector<std::string>& args, std::string_view name);

}  // namespace datehunt::batch
