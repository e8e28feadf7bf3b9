// The lines that cobc -E writes otherwise than as their program text: the comment entries of
// AUTHOR, INSTALLATION, DATE-WRITTEN and the like, PROCESS and CBL lines, and $SET directives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace datehunt {

// Follows a program's lines, in order across the copybooks it includes, and tells which belong
// to a comment entry, which cobc writes blank: a line whose first word is AUTHOR, INSTALLATION,
// DATE-WRITTEN, DATE-COMPILED, DATE-MODIFIED, SECURITY or REMARKS, and in fixed format the lines
// after it whose area A (columns 8-11) is blank. Such a word begins an entry in the
// identification division (and before any division header) and on the first line after any
// other division header, as cobc takes it; anywhere else it is program text.
class CommentEntries {
 public:
  // Whether the line with program text TEXT (in fixed format from column 8 on) is in a comment
  // entry.
  bool InEntry(std::string_view text, bool fixed);

 private:
  enum class Where { kIdentification, kAfterHeader, kElsewhere };
  Where where_ = Where::kIdentification;
  bool in_entry_ = false;
};

// Whether TEXT, a line's program text, is a PROCESS or CBL line of compiler options, which the
// expansion writes blank.
bool IsOptionsLine(std::string_view text);

// Whether TEXT (blanks before it allowed) is a "$SET" or ">>SET" directive.
bool IsSetDirective(std::string_view text);

// The lines cobc -E writes before the blank line of the $SET or >>SET directive TEXT: one
// '#OPTION NAME' or '#OPTION NAME VALUE' for each option, '#DEFLIT NAME VALUE' for CONSTANT NAME
// VALUE, nothing for SOURCEFORMAT, whose change the format already follows.
std::vector<std::string> SetDirectiveLines(std::string_view text);

}  // namespace datehunt
