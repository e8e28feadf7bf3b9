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

// The program to start for the text of a program field and FILE: the field without its leading
// and trailing blanks is the program, whole, so a path with blanks or commas stays one path; FILE
// without its trailing blanks (the shared items pad it) is the one argument, whole. Nothing when
// the field or the file is blank.
std::optional<LaunchCommand> LaunchCommandFor(std::string_view program_field,
                                              std::string_view file);

}  // namespace datehunt
