// The words of procedure-division text as the statement reader takes them: COBOL words in upper
// case, literals as written, separators, and inside EXEC ... END-EXEC the host variables of SQL.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace datehunt {

struct StatementToken {
  enum class Kind {
    kWord,     // a COBOL word in upper case
    kNumber,   // a numeric literal: digits, a sign, a decimal point
    kLiteral,  // an alphanumeric, national or hexadecimal literal with its quotes
    kPeriod,   // a period that ends a sentence
    kLeftParen,
    kRightParen,
    kColon,
    kOperator,      // + - * / ** = < > <= >= <> &
    kHostVariable,  // inside EXEC: ":NAME", the name in upper case without the colon
    kOther,         // bytes that make no COBOL word
  };
  Kind kind = Kind::kOther;
  std::string text;
  uint32_t file = 0;
  uint64_t line = 0;

  bool Is(std::string_view word) const { return kind == Kind::kWord && text == word; }
};

// Cuts lines into tokens. Between the words EXEC and END-EXEC (or a period that ends the
// sentence) text is read as SQL or CICS: a colon before a name makes a host variable, "--"
// starts a comment to the end of the line, a period between two words joins them (SCHEMA.T).
class StatementTokenizer {
 public:
  // Appends the tokens of TEXT, the program text of line LINE of file FILE, to OUT.
  void Line(std::string_view text, uint32_t file, uint64_t line, std::vector<StatementToken>& out);

 private:
  bool exec_ = false;  // between EXEC and END-EXEC
};

}  // namespace datehunt
