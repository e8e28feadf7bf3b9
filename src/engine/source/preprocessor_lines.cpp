/*
 * Recognises the COBOL program lines that an expansion writes otherwise than as their own text,
 * and builds the lines that stand in for a $SET directive. Words are cut at a position that moves
 * along the text and compared without regard to case. The option and directive tests look at one
 * line alone, while CommentEntries keeps its place in the program between calls, so one object
 * must see a program's lines in order.
 */
#include "engine/source/preprocessor_lines.h"

#include <array>

#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The word of TEXT that begins at AT after any blanks, up to a blank or a period; AT is moved
// past it.
std::string_view NextWord(std::string_view text, size_t& at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  const size_t begin = at;
  while (at < text.size() && !IsBlank(text[at]) && text[at] != '.') ++at;
  return text.substr(begin, at - begin);
}

bool SameUpper(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (AsciiUpper(word[i]) != upper[i]) return false;
  }
  return true;
}

bool IsCommentEntryWord(std::string_view word) {
  static constexpr std::array<std::string_view, 7> kWords = {
      "AUTHOR",        "INSTALLATION", "DATE-WRITTEN", "DATE-COMPILED",
      "DATE-MODIFIED", "SECURITY",     "REMARKS"};
  for (std::string_view w : kWords) {
    if (SameUpper(word, w)) return true;
  }
  return false;
}

// Where the word SET of a "$SET" or ">>SET" directive TEXT ends; npos when TEXT is none.
size_t SetWordEnd(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  if (text.substr(at, 1) == "$") {
    at += 1;
  } else if (text.substr(at, 2) == ">>") {
    at += 2;
  } else {
    return std::string_view::npos;
  }
  if (!SameUpper(text.substr(at, 3), "SET")) return std::string_view::npos;
  at += 3;
  return at == text.size() || IsBlank(text[at]) ? at : std::string_view::npos;
}

}  // namespace

bool CommentEntries::InEntry(std::string_view text, bool fixed) {
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  // A blank line does not end an entry, nor does it use up the first line after a header.
  if (at >= text.size()) return in_entry_;
  constexpr size_t kAreaA = 4;
  // TEXT starts at column 8 here, so four or more blanks mean an empty area A and the entry goes
  // on. In free format an entry is one line.
  if (in_entry_ && fixed && at >= kAreaA) return true;
  const std::string_view first = NextWord(text, at);
  in_entry_ = false;
  if (where_ != Where::kElsewhere && IsCommentEntryWord(first)) {
    in_entry_ = true;
    return true;
  }
  const std::string_view second = NextWord(text, at);
  if (SameUpper(second, "DIVISION")) {
    where_ = SameUpper(first, "IDENTIFICATION") || SameUpper(first, "ID") ? Where::kIdentification
                                                                          : Where::kAfterHeader;
  } else if (where_ == Where::kAfterHeader) {
    // The first line after a header that is neither blank, an entry nor another header ends the
    // place where entries may begin. An entry returns earlier, so several can follow one another.
    where_ = Where::kElsewhere;
  }
  return false;
}

bool IsOptionsLine(std::string_view text) {
  size_t at = 0;
  const std::string_view first = NextWord(text, at);
  return SameUpper(first, "PROCESS") || SameUpper(first, "CBL");
}

bool IsSetDirective(std::string_view text) {
  return SetWordEnd(text) != std::string_view::npos;
}

std::vector<std::string> SetDirectiveLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = SetWordEnd(text);
  if (at == std::string_view::npos) return lines;
  // The items: a name, and the value that follows it: a literal or a parenthesis, with or
  // without blanks before it.
  auto skip_blanks = [&] {
    while (at < text.size() && IsBlank(text[at])) ++at;
  };
  // AT moves only when a value is found; otherwise what follows is read as the next name. The
  // delimiters are kept, and an unclosed value runs to the end of TEXT.
  auto value = [&]() -> std::string_view {
    size_t from = at;
    while (from < text.size() && IsBlank(text[from])) ++from;
    if (from >= text.size()) return {};
    const char open = text[from];
    const char close = open == '(' ? ')' : open;
    if (open != '"' && open != '\'' && open != '(') return {};
    const size_t end = text.find(close, from + 1);
    const size_t stop = end == std::string_view::npos ? text.size() : end + 1;
    at = stop;
    return text.substr(from, stop - from);
  };
  auto word = [&]() -> std::string_view {
    skip_blanks();
    const size_t begin = at;
    while (at < text.size() && !IsBlank(text[at]) && text[at] != '"' && text[at] != '\'' &&
           text[at] != '(') {
      ++at;
    }
    return text.substr(begin, at - begin);
  };
  while (true) {
    skip_blanks();
    if (at >= text.size() || text.substr(at, 2) == "*>") break;
    const std::string_view name = word();
    // A stray quote or parenthesis gives an empty word without moving AT, so going on would loop
    // forever.
    if (name.empty()) break;
    if (SameUpper(name, "CONSTANT")) {
      const std::string_view constant = word();
      std::string_view v = value();
      // The value may also be a bare word: CONSTANT LIMIT 5 gives '#DEFLIT LIMIT 5'.
      if (v.empty()) v = word();
      lines.push_back("#DEFLIT " + std::string(constant) + " " + std::string(v));
      continue;
    }
    const std::string_view v = value();
    // The value is already read, so it is dropped with the name: SOURCEFORMAT"FREE" ANS85 MF(5)
    // gives '#OPTION ANS85' and '#OPTION MF (5)'.
    if (SameUpper(name, "SOURCEFORMAT")) continue;
    std::string line = "#OPTION " + std::string(name);
    if (!v.empty()) line += " " + std::string(v);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace datehunt
