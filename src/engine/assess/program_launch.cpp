/*
 * Turns the text of a program field and a file name into a program, its arguments and a start
 * folder, without starting anything. LaunchCommandFor trims both inputs, has LaunchFileName make
 * the name fit to hand on, and then takes one of two paths: the whole field as the program, or the
 * field split into words whose placeholders are filled in. Any step that finds nothing usable ends
 * in an empty optional. The helpers keep no state between calls.
 */
#include "engine/assess/program_launch.h"

#include <iterator>

#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Replaced moves on by the placeholder's length, so a placeholder must not be empty or its loop
// would not advance.
constexpr std::string_view kFilePlaceholder = "{file}";
constexpr std::string_view kLinePlaceholder = "{line}";

// The words of FIELD: blanks separate them, and a double-quoted part (quotes dropped) keeps its
// blanks inside its word; an unclosed quote runs to the end. "" stands for an empty word.
std::vector<std::string> SplitWords(std::string_view field) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (const char c : field) {
    // A quote switches the mode without ending the word, so a"b c"d is the one word ab cd. Setting
    // in_word here is what lets "" come out as an empty word.
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) words.push_back(std::move(word));
      // The string was moved from, so it is cleared to a known state before it collects the next
      // word.
      word.clear();
      in_word = false;
    } else {
      word.push_back(c);
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

// TEXT with every PLACEHOLDER replaced by VALUE; a value is never searched again.
std::string Replaced(std::string_view text, std::string_view placeholder, std::string_view value) {
  std::string out;
  size_t at = 0;
  for (size_t found; (found = text.find(placeholder, at)) != std::string_view::npos;
       at = found + placeholder.size()) {
    out.append(text.substr(at, found - at)).append(value);
  }
  out.append(text.substr(at));
  return out;
}

// The line number of LINE's digits without leading zeros; 1 when it holds none or only zeros.
std::string LineNumberText(std::string_view line) {
  // " 00120 " gives "120"; "12a", "000" and an empty text give "1".
  const std::string_view digits = TrimBlanks(line);
  if (digits.empty() || !IsAllDigits(digits)) return "1";
  const size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? "1" : std::string(digits.substr(first));
}

#ifdef _WIN32
constexpr std::string_view kSeparators = "\\/";
constexpr std::string_view kHere = ".\\";
#else
constexpr std::string_view kSeparators = "/";
constexpr std::string_view kHere = "./";
#endif

}  // namespace

std::optional<std::string> LaunchFileName(std::string_view file, std::string& folder,
                                          size_t longest) {
  folder.clear();
  std::string_view name = file;
  if (name.size() > longest) {
    // The search starts at index LONGEST itself, as a separator there still leaves a folder of
    // exactly LONGEST bytes.
    const size_t cut = name.find_last_of(kSeparators, longest);
    if (cut == std::string_view::npos) return std::nullopt;
    // The root itself when the cut is at its separator.
    folder = std::string(name.substr(0, cut == 0 ? 1 : cut));
    name.remove_prefix(cut + 1);
    // The "./" counts towards the limit too. The folder is emptied on failure so that no half
    // result stays with the caller.
    if (name.size() + kHere.size() > longest) {
      folder.clear();
      return std::nullopt;
    }
    return std::string(kHere) + std::string(name);
  }
  if (platform::PathOf(std::string(name)).has_root_path()) return std::string(name);
  return std::string(kHere) + std::string(name);
}

std::optional<LaunchCommand> LaunchCommandFor(std::string_view program_field, std::string_view file,
                                              std::string_view line, size_t longest) {
  const std::string_view program = TrimBlanks(program_field);
  const std::string_view whole_name = TrimRight(file);
  if (program.empty() || IsBlank(whole_name)) return std::nullopt;
  std::string folder;
  const std::optional<std::string> name = LaunchFileName(whole_name, folder, longest);
  if (!name) return std::nullopt;
  if (program.find(kFilePlaceholder) == std::string_view::npos &&
      program.find(kLinePlaceholder) == std::string_view::npos) {
    return LaunchCommand{std::string(program), {*name}, folder};
  }
  const std::string number = LineNumberText(line);
  // Splitting comes before the placeholders are filled in, so a file name with blanks stays inside
  // one argument.
  std::vector<std::string> words = SplitWords(program);
  for (std::string& word : words) {
    word = Replaced(Replaced(word, kFilePlaceholder, *name), kLinePlaceholder, number);
  }
  // A field that starts with "" has an empty first word, which names no program.
  if (words.empty() || IsBlank(words.front())) return std::nullopt;
  LaunchCommand command{std::move(words.front()), {}, folder};
  command.arguments.assign(std::make_move_iterator(words.begin() + 1),
                           std::make_move_iterator(words.end()));
  return command;
}

}  // namespace datehunt
