// The words of a line of COBOL program text (after COPY and REPLACING): words, literals with
// their quotes, and the periods that end sentences, without the separators between them.
#pragma once

#include <string_view>
#include <vector>

namespace datehunt {

struct CobolWord {
  enum class Kind {
    kWord,     // a name, a keyword, a number, a picture string: a run of characters
    kLiteral,  // holds a quoted part: "ABC", X'0F', N"..." (as written, quotes included)
    kPeriod,   // a period followed by a blank or the end of the line
  };
  Kind kind = Kind::kWord;
  std::string_view text;  // in the line
};

// Appends the words of LINE to OUT. Blanks, control bytes and the commas and semicolons that
// a blank follows separate words; a period that a blank or the line's end follows ends a
// sentence, so that "X(10)." is the word "X(10)" and a period, and "9.99" one word. A literal
// runs to its closing quote (a doubled quote stands for one) or, when that is missing, to the
// end of the line.
void SplitCobolWords(std::string_view line, std::vector<CobolWord>& out);

// Whether WORD equals UPPER (upper case), letters of WORD in either case.
bool WordIs(std::string_view word, std::string_view upper);

}  // namespace datehunt
