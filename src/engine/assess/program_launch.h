// The rule for starting an outside program (the editor, the spreadsheet program) on a file: what
// is started and with which arguments. Starting it is the front end's job; no shell is involved.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/platform.h"

namespace datehunt {

// The editor field's text when editor.txt does not exist yet.
#ifdef _WIN32
inline constexpr std::string_view kDefaultEditor = "c:\\windows\\notepad";
#else
inline constexpr std::string_view kDefaultEditor = "xdg-open";
#endif

struct LaunchCommand {
  LaunchCommand() = default;
  LaunchCommand(std::string program_name, std::vector<std::string> program_arguments,
                std::string start_folder = {})
      : program(std::move(program_name)),
        arguments(std::move(program_arguments)),
        folder(std::move(start_folder)) {}

  std::string program;
  std::vector<std::string> arguments;
  std::string folder;  // the folder to start it in; empty: where this program runs

  bool operator==(const LaunchCommand&) const = default;
};

// FILE as a program is handed it, so that it can never be taken for an option: a name without a
// root gets "./" (".\" on Windows) before it, as "-x.cbl" or "+!cmd" would otherwise be an
// option of the editor. A name longer than LONGEST bytes, which the system would not hand on,
// is split at its last separator that leaves a folder of at most LONGEST bytes: FOLDER becomes
// that folder, to start the program in, and the name the rest in it, "./" before it. Nothing
// when even that rest is too long.
std::optional<std::string> LaunchFileName(std::string_view file, std::string& folder,
                                          size_t longest = platform::kLongestSystemName);

// The program to start for the text of a program field and FILE, at line LINE (its digits; may be
// empty when there is none).
// - Without a placeholder, the field without its leading and trailing blanks is the program,
//   whole, so a path with blanks or commas stays one path; FILE without its trailing blanks (the
//   shared items pad it) is the one argument, whole, as LaunchFileName makes it.
// - With {file} or {line} in it (kate --line {line} {file}, code --goto {file}:{line}), the field
//   is split into words at blanks, a double-quoted part keeping its blanks and losing its quotes
//   (no shell, no other escapes); in every word {file} becomes FILE as LaunchFileName makes it
//   and {line} the line number (1 when none is known). The first word is the program, the others
//   its arguments.
// The folder to start in is LaunchFileName's. Nothing when the field, the file or the program
// word is blank, or when LaunchFileName gives no name.
std::optional<LaunchCommand> LaunchCommandFor(std::string_view program_field, std::string_view file,
                                              std::string_view line = {},
                                              size_t longest = platform::kLongestSystemName);

}  // namespace datehunt
