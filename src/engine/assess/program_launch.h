// The rule for starting an outside program (the editor, the spreadsheet program) on a file: what
// is started and with which arguments. Starting it is the front end's job; no shell is involved.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace datehunt {

// The editor field's text when editor.txt does not exist yet.
#ifdef _WIN32
inline constexpr std::string_view kDefaultEditor = "c:\\windows\\notepad";
#else
inline constexpr std::string_view kDefaultEditor = "xdg-open";
#endif

struct LaunchCommand {
  std::string program;
  std::vector<std::string> arguments;

  bool operator==(const LaunchCommand&) const = default;
};

// The program to start for the text of a program field and FILE, at line LINE (its digits; may be
// empty when there is none).
// - Without a placeholder, the field without its leading and trailing blanks is the program,
//   whole, so a path with blanks or commas stays one path; FILE without its trailing blanks (the
//   shared items pad it) is the one argument, whole.
// - With {file} or {line} in it (kate --line {line} {file}, code --goto {file}:{line}), the field
//   is split into words at blanks, a double-quoted part keeping its blanks and losing its quotes
//   (no shell, no other escapes); in every word {file} becomes FILE and {line} the line number
//   (1 when none is known). The first word is the program, the others its arguments.
// Nothing when the field, the file or the program word is blank.
std::optional<LaunchCommand> LaunchCommandFor(std::string_view program_field, std::string_view file,
                                              std::string_view line = {});

}  // namespace datehunt
