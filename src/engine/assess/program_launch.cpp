#include "engine/assess/program_launch.h"

#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<LaunchCommand> LaunchCommandFor(std::string_view program_field,
                                              std::string_view file) {
  const std::string_view program = TrimBlanks(program_field);
  const std::string_view name = TrimRight(file);
  if (program.empty() || IsBlank(name)) return std::nullopt;
  return LaunchCommand{std::string(program), {std::string(name)}};
}

}  // namespace datehunt
