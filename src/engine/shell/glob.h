// Glob patterns over '/'-separated relative paths, as the file selection of a directory walk and
// the ignore files use them.
//
// '*' matches any run of characters but '/', '?' one character but '/', '[...]' one character of
// a class (ranges a-z, negated by a leading '!' or '^'), '\' takes the next character as it is.
// '**' as a whole path segment ("**/x", "x/**", "x/**/y") matches any number of directories,
// none included; elsewhere it is '*'. With braces allowed, '{a,b}' matches either alternative
// (nested braces too); ignore files have no braces.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace datehunt {

struct GlobSyntax {
  bool braces = true;             // '{a,b}' alternatives
  bool case_insensitive = false;  // ASCII letters match in either case
};

class Glob {
 public:
  // The compiled PATTERN, or nothing with ERROR set when a class or a brace is not closed.
  static std::optional<Glob> Compile(std::string_view pattern, GlobSyntax syntax,
                                     std::string* error = nullptr);

  // Whether the whole of PATH matches.
  bool Matches(std::string_view path) const;

  const std::string& pattern() const { return pattern_; }

 private:
  std::string pattern_;
  std::vector<std::string> alternatives_;  // the pattern with its braces expanded
  bool case_insensitive_ = false;
};

}  // namespace datehunt
