// Tokens of procedure-division text.
#include "engine/model/statement_tokens.h"

#include <cstddef>

namespace datehunt {

namespace {

// The bytes of COBOL words (letters, digits, - _ # $ @), one flag a byte.
// The separators between tokens (blank, tab, comma, semicolon, CR, FF) likewise.
struct WordBytes {
  bool is[256] = {};
  bool separator[256] = {};
  constexpr WordBytes() {
    for (int c = 0; c < 256; ++c) {
      is[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '#' || c == '$' || c == '@';
      separator[c] = c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\f';
    }
  }
};
constexpr WordBytes kWordBytes;

bool WordChar(unsigned char c) {
  return kWordBytes.is[c];
}

bool Digit(unsigned char c) {
  return c >= '0' && c <= '9';
}

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperText(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = Upper(c);
  return s;
}

// Whether WORD may stand before a quote as the prefix of a literal (X"F0", N'..', Z"..").
bool LiteralPrefix(std::string_view word) {
  return word == "X" || word == "N" || word == "Z" || word == "G" || word == "B" || word == "NX" ||
         word == "BX" || word == "U";
}

// The end of the literal whose opening quote is at BEGIN: past its closing quote, a doubled
// quote standing for one; the end of TEXT when it has none.
size_t LiteralEnd(std::string_view text, size_t begin) {
  const char quote = text[begin];
  size_t i = begin + 1;
  while (i < text.size()) {
    if (text[i] == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return text.size();
}

}  // namespace

void StatementTokenizer::Line(std::string_view text, uint32_t file, uint64_t line,
                              std::vector<StatementToken>& out) {
  using Kind = StatementToken::Kind;
  auto push = [&](Kind kind, std::string s) { out.push_back({kind, std::move(s), file, line}); };
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (kWordBytes.separator[c]) {
      ++i;
      continue;
    }
    if (c == '"' || c == '\'') {
      const size_t end = LiteralEnd(text, i);
      push(Kind::kLiteral, std::string(text.substr(i, end - i)));
      i = end;
      continue;
    }
    if (exec_ && c == '-' && i + 1 < n && text[i + 1] == '-') break;  // an SQL comment
    if (exec_ && c == ':' && i + 1 < n && WordChar(static_cast<unsigned char>(text[i + 1]))) {
      // A host variable; SQL may qualify it with periods (":REC.FIELD").
      size_t end = i + 1;
      while (end < n && (WordChar(static_cast<unsigned char>(text[end])) ||
                         (text[end] == '.' && end + 1 < n &&
                          WordChar(static_cast<unsigned char>(text[end + 1]))))) {
        ++end;
      }
      push(Kind::kHostVariable, UpperText(text.substr(i + 1, end - i - 1)));
      i = end;
      continue;
    }
    const bool sign =
        (c == '+' || c == '-') && i + 1 < n &&
        (Digit(static_cast<unsigned char>(text[i + 1])) ||
         (text[i + 1] == '.' && i + 2 < n && Digit(static_cast<unsigned char>(text[i + 2]))));
    if ((WordChar(c) && c != '-') || sign ||
        (c == '.' && i + 1 < n && Digit(static_cast<unsigned char>(text[i + 1])))) {
      size_t end = i + (sign ? 1 : 0);
      bool all_digits = true;  // of the word after its sign
      bool lower = false;
      while (end < n && WordChar(static_cast<unsigned char>(text[end]))) {
        const char d = text[end];
        all_digits = all_digits && Digit(static_cast<unsigned char>(d));
        lower = lower || (d >= 'a' && d <= 'z');
        ++end;
      }
      std::string_view word = text.substr(i, end - i);
      const bool digits_only = all_digits && end > i + (sign ? 1 : 0);
      // A decimal point (or comma) inside a number belongs to it.
      if (all_digits && end + 1 < n && (text[end] == '.' || text[end] == ',') &&
          Digit(static_cast<unsigned char>(text[end + 1]))) {
        end += 1;
        while (end < n && Digit(static_cast<unsigned char>(text[end]))) ++end;
        word = text.substr(i, end - i);
        push(Kind::kNumber, std::string(word));
        i = end;
        continue;
      }
      if (sign || digits_only) {
        push(Kind::kNumber, std::string(word));
        i = end;
        continue;
      }
      std::string upper = lower ? UpperText(word) : std::string(word);
      if (end < n && (text[end] == '"' || text[end] == '\'') && LiteralPrefix(upper)) {
        const size_t literal_end = LiteralEnd(text, end);
        push(Kind::kLiteral, upper + std::string(text.substr(end, literal_end - end)));
        i = literal_end;
        continue;
      }
      if (upper == "EXEC" || upper == "EXECUTE") exec_ = true;
      if (upper == "END-EXEC") exec_ = false;
      push(Kind::kWord, std::move(upper));
      i = end;
      continue;
    }
    if (c == '.' && exec_ && !out.empty() && i + 1 < n &&
        WordChar(static_cast<unsigned char>(text[i + 1])) && out.back().kind == Kind::kWord) {
      // SQL's qualified names (SCHEMA.TABLE) stay one word.
      size_t end = i + 1;
      while (end < n && (WordChar(static_cast<unsigned char>(text[end])) || text[end] == '.'))
        ++end;
      out.back().text += UpperText(text.substr(i, end - i));
      i = end;
      continue;
    }
    if (c == '.') {
      // A period ends the sentence, and an EXEC that lacks its END-EXEC with it.
      exec_ = false;
      push(Kind::kPeriod, ".");
      ++i;
      continue;
    }
    if (c == '(') {
      push(Kind::kLeftParen, "(");
      ++i;
      continue;
    }
    if (c == ')') {
      push(Kind::kRightParen, ")");
      ++i;
      continue;
    }
    if (c == ':') {
      push(Kind::kColon, ":");
      ++i;
      continue;
    }
    if (c == '*' || c == '<' || c == '>') {
      const bool two =
          i + 1 < n && ((c == '*' && text[i + 1] == '*') ||
                        (c != '*' && (text[i + 1] == '=' || (c == '<' && text[i + 1] == '>'))));
      push(Kind::kOperator, std::string(text.substr(i, two ? 2 : 1)));
      i += two ? 2 : 1;
      continue;
    }
    if (c == '+' || c == '-' || c == '/' || c == '=' || c == '&') {
      push(Kind::kOperator, std::string(1, static_cast<char>(c)));
      ++i;
      continue;
    }
    // Bytes that make no word, taken together as one token.
    size_t end = i + 1;
    while (end < n) {
      const auto d = static_cast<unsigned char>(text[end]);
      if (WordChar(d) || d == ' ' || d == '"' || d == '\'' || d == '.' || d == '(' || d == ')' ||
          d == ':' || d == ',' || d == ';' || d == '*' || d == '<' || d == '>' || d == '+' ||
          d == '-' || d == '/' || d == '=' || d == '&' || d == '\t') {
        break;
      }
      ++end;
    }
    push(Kind::kOther, std::string(text.substr(i, end - i)));
    i = end;
  }
}

}  // namespace datehunt
