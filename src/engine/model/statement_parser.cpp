// Operands, expressions and conditions of one statement.
#include "engine/model/statement_parser.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace datehunt {

namespace {

using Kind = StatementToken::Kind;

// Functions inside the arguments of functions are followed this deep; deeper ones are not
// understood.
constexpr size_t kMaxNesting = 32;

// Built on the first call and kept; a word listed twice is entered once. Figurative constants and
// FUNCTION are not listed, and could not be without loss: the reader of INSPECT passes over each
// keyword it meets, so it would lose such operands.
const WordSet& Keywords() {
  static const WordSet set{
      "ACCEPT",
      "ADD",
      "ADVANCING",
      "AFTER",
      "ALL",
      "ALLOCATE",
      "ALPHABETIC",
      "ALPHABETIC-LOWER",
      "ALPHABETIC-UPPER",
      "ALPHANUMERIC",
      "ALPHANUMERIC-EDITED",
      "ALSO",
      "ALTER",
      "AND",
      "ANY",
      "AT",
      "BEFORE",
      "BY",
      "CALL",
      "CANCEL",
      "CHARACTERS",
      "CLOSE",
      "COMMIT",
      "COMPUTE",
      "CONTENT",
      "CONTINUE",
      "CONVERTING",
      "CORR",
      "CORRESPONDING",
      "COUNT",
      "DATA",
      "DATE",
      "DAY",
      "DAY-OF-WEEK",
      "DBCS",
      "DEFAULT",
      "DELETE",
      "DELIMITED",
      "DELIMITER",
      "DISPLAY",
      "DIVIDE",
      "DOWN",
      "EGCS",
      "ELSE",
      "END",
      "END-ADD",
      "END-CALL",
      "END-COMPUTE",
      "END-DELETE",
      "END-DIVIDE",
      "END-EVALUATE",
      "END-EXEC",
      "END-IF",
      "END-MULTIPLY",
      "END-OF-PAGE",
      "END-PERFORM",
      "END-READ",
      "END-RETURN",
      "END-REWRITE",
      "END-SEARCH",
      "END-START",
      "END-STRING",
      "END-SUBTRACT",
      "END-UNSTRING",
      "END-WRITE",
      "ENTRY",
      "EOP",
      "EQUAL",
      "EQUALS",
      "ERROR",
      "EVALUATE",
      "EXCEPTION",
      "EXEC",
      "EXIT",
      "FALSE",
      "FILLER",
      "FIRST",
      "FOR",
      "FROM",
      "GIVING",
      "GO",
      "GOBACK",
      "GREATER",
      "IF",
      "IN",
      "INITIAL",
      "INITIALIZE",
      "INSPECT",
      "INTO",
      "INVALID",
      "IS",
      "KEY",
      "LEADING",
      "LESS",
      "LOCK",
      "MOVE",
      "MULTIPLY",
      "NATIONAL",
      "NATIONAL-EDITED",
      "NEGATIVE",
      "NEXT",
      "NO",
      "NOT",
      "NUMERIC",
      "NUMERIC-EDITED",
      "OF",
      "OMITTED",
      "ON",
      "OPEN",
      "OR",
      "OTHER",
      "OVERFLOW",
      "PERFORM",
      "POINTER",
      "POSITIVE",
      "PREVIOUS",
      "READ",
      "RECORD",
      "REFERENCE",
      "RELEASE",
      "REMAINDER",
      "REPLACING",
      "RETURN",
      "RETURNING",
      "REWRITE",
      "ROUNDED",
      "SEARCH",
      "SENTENCE",
      "SET",
      "SIZE",
      "START",
      "STOP",
      "STRING",
      "SUBTRACT",
      "TALLYING",
      "TEST",
      "THAN",
      "THEN",
      "THROUGH",
      "THRU",
      "TIME",
      "TIMES",
      "TO",
      "TRAILING",
      "TRUE",
      "UNSTRING",
      "UNTIL",
      "UP",
      "USING",
      "VALUE",
      "VARYING",
      "WHEN",
      "WITH",
      "WRITE",
      "DEPENDING",
      "UPON",
      "RUN",
      "PROGRAM",
      "SECTION",
      "DIVISION",
      "PROCEDURE",
      "LINE",
      "LINES",
      "PAGE",
      "CHAINING",
      "INDICATOR",
      "THROUGH",
      "UNSTRING",
  };
  return set;
}

const WordSet& Figuratives() {
  static const WordSet set{
      "HIGH-VALUE", "HIGH-VALUES", "LOW-VALUE", "LOW-VALUES", "NULL",   "NULLS", "QUOTE",
      "QUOTES",     "SPACE",       "SPACES",    "ZERO",       "ZEROES", "ZEROS", "ZEROS",
  };
  return set;
}

// The words after IS [NOT] of a class or sign condition.
const WordSet& ClassWords() {
  static const WordSet set{
      "ALPHABETIC", "ALPHABETIC-LOWER", "ALPHABETIC-UPPER", "DBCS", "KANJI",  "NEGATIVE",
      "NUMERIC",    "OMITTED",          "POSITIVE",         "ZERO", "ZEROES", "ZEROS",
  };
  return set;
}

// The words that begin a conditional phrase, NOT before them or not.
const WordSet& PhraseWords() {
  static const WordSet set{
      "AT", "END-OF-PAGE", "EOP", "EXCEPTION", "INVALID", "ON", "OVERFLOW", "SIZE",
  };
  return set;
}

bool Operator(const StatementToken* t, std::string_view op) {
  return t != nullptr && t->kind == Kind::kOperator && t->text == op;
}

bool Arithmetic(const StatementToken* t) {
  return t != nullptr && t->kind == Kind::kOperator &&
         (t->text == "+" || t->text == "-" || t->text == "*" || t->text == "/" || t->text == "**");
}

bool Relational(const StatementToken* t) {
  return t != nullptr && t->kind == Kind::kOperator &&
         (t->text == "=" || t->text == "<" || t->text == ">" || t->text == "<=" ||
          t->text == ">=" || t->text == "<>");
}

bool OperandToken(const StatementToken& t) {
  return t.kind == Kind::kWord || t.kind == Kind::kNumber || t.kind == Kind::kLiteral;
}

// The tokens FROM to TO as text: their words with a blank between them, none inside
// parentheses.
std::string Join(std::span<const StatementToken> tokens, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to; ++i) {
    const StatementToken& t = tokens[i];
    // A ( I + 1 ) comes out as A(I + 1): no blank before either parenthesis or after an opening
    // one.
    const bool tight = text.empty() || text.back() == '(' || t.kind == Kind::kRightParen ||
                       t.kind == Kind::kLeftParen;
    if (!tight) text += ' ';
    text += t.text;
  }
  return text;
}

std::optional<uint64_t> WholeNumber(const std::string& text) {
  // 18 digits stay below 10 to the 18th, well within 64 bits, so the sum below cannot overflow. A
  // name, a sign or an expression gives nullopt.
  if (text.empty() || text.size() > 18) return std::nullopt;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

}  // namespace

bool IsKeyword(std::string_view word) {
  return Keywords().Has(word);
}
bool IsFigurative(std::string_view word) {
  return Figuratives().Has(word);
}

// nullopt covers two cases: no reference modification, and a start that is computed, as in REC(N +
// 1:4).
std::optional<uint64_t> Reference::first_byte() const {
  if (!modified) return std::nullopt;
  return WholeNumber(start);
}

std::optional<uint64_t> Reference::byte_count() const {
  if (!modified) return std::nullopt;
  // REC(5:) has no length and means up to the end of the item; 0 tells it from a length that is
  // computed.
  if (length.empty()) return 0;
  return WholeNumber(length);
}

std::string_view NameOf(OperandRole role) {
  switch (role) {
    case OperandRole::kSource:
      return "source";
    case OperandRole::kTarget:
      return "target";
    case OperandRole::kSourceTarget:
      return "source-target";
    case OperandRole::kCompared:
      return "compared";
    case OperandRole::kArgument:
      return "argument";
    case OperandRole::kParameter:
      return "parameter";
    case OperandRole::kDelimiter:
      return "delimiter";
    case OperandRole::kFile:
      return "file";
    case OperandRole::kProgram:
      return "program";
  }
  return "source";
}

// Looks ahead without moving the cursor. The order counts: ALL is a keyword and would be refused
// by the last test, so it is settled before that, and it begins an operand only before a literal,
// a number or a figurative constant, as in ALL "*" but not in ALL TO VALUE.
bool StatementParser::AtOperand() const {
  const StatementToken* t = Peek();
  if (t == nullptr) return false;
  if (t->kind == Kind::kNumber || t->kind == Kind::kLiteral || t->kind == Kind::kHostVariable) {
    return true;
  }
  if (t->kind != Kind::kWord) return false;
  if (t->text == "FUNCTION" || IsFigurative(t->text)) return true;
  if (t->text == "ALL") {
    const StatementToken* n = Peek(1);
    return n != nullptr && (n->kind == Kind::kLiteral || n->kind == Kind::kNumber ||
                            (n->kind == Kind::kWord && IsFigurative(n->text)));
  }
  if ((t->text == "LENGTH" || t->text == "ADDRESS") && PeekWord("OF", 1)) return true;
  return !IsKeyword(t->text);
}

bool StatementParser::AtPhrase() const {
  const StatementToken* t = Peek();
  if (t == nullptr || t->kind != Kind::kWord) return false;
  // NOT alone decides nothing: NOT ON and NOT AT begin a phrase, NOT = continues a condition.
  if (t->text == "NOT") t = Peek(1);
  return t != nullptr && t->kind == Kind::kWord && PhraseWords().Has(t->text);
}

// The cursor must stand on the opening parenthesis; it moves past the closing one on success
// alone. The match is found first, with any colon directly inside this pair, so that A(B(1:2)) is
// taken for a subscript and A(1:2) for a reference modification. X(I)(2:3) takes two calls, one
// for each pair.
bool StatementParser::Parenthesised(Reference& ref, bool arguments) {
  size_t depth = 0;
  size_t colon = std::string::npos;
  size_t close = pos_;
  for (; close < tokens_.size(); ++close) {
    const Kind k = tokens_[close].kind;
    if (k == Kind::kLeftParen) {
      ++depth;
    } else if (k == Kind::kRightParen) {
      if (--depth == 0) break;
    } else if (k == Kind::kColon && depth == 1 && colon == std::string::npos) {
      colon = close;
    }
  }
  if (close >= tokens_.size()) return false;
  const size_t open = pos_;
  if (colon != std::string::npos) {
    // A reference holds one modification, so a second is refused. (5:N - 1) gives start 5 and
    // length N - 1.
    if (ref.modified) return false;
    ref.modified = true;
    ref.start = Join(tokens_, open + 1, colon);
    ref.length = Join(tokens_, colon + 1, close);
  } else if (arguments) {
    // Each level of arguments recurses through Expression, Operand and ReadReference back to here;
    // the limit bounds the stack that a long chain of nested functions takes.
    if (depth_ >= kMaxNesting) return false;
    // Arguments collect in a statement of their own, so they do not mix with the operands of the
    // outer one; their references are then moved into REF.
    Statement inner;
    StatementParser sub(tokens_.subspan(open + 1, close - open - 1), inner);
    sub.depth_ = depth_ + 1;
    while (!sub.AtEnd()) {
      if (sub.Expression(OperandRole::kArgument)) continue;
      // A function too deep, or parentheses that do not close, make the whole not understood;
      // a keyword is passed over (TRIM (X LEADING)).
      if (sub.PeekWord("FUNCTION") || sub.Peek()->kind == Kind::kLeftParen) return false;
      sub.Skip();
    }
    for (datehunt::Operand& o : inner.operands) ref.arguments.push_back(std::move(o.ref));
  } else {
    // Subscripts belong to a plain name and come before any modification; a function's second pair
    // of parentheses must therefore hold a colon.
    if (ref.modified || ref.kind != Reference::Kind::kName) return false;
    // Subscripts stand one after another; an operator or OF/IN joins words into one.
    size_t piece = open + 1;
    size_t inner_depth = 0;
    for (size_t i = open + 1; i <= close; ++i) {
      const StatementToken& t = tokens_[i];
      bool split = i == close;
      // For (I + 1 J) the 1 follows an operator and stays with I, while J follows a number and
      // starts the second subscript: I + 1 and J. Words inside inner parentheses do not split.
      if (!split && inner_depth == 0 && i > piece && OperandToken(t)) {
        const StatementToken& before = tokens_[i - 1];
        const bool joined = t.Is("OF") || t.Is("IN") || before.Is("OF") || before.Is("IN") ||
                            before.Is("FUNCTION") || before.kind == Kind::kOperator;
        split = !joined && (OperandToken(before) || before.kind == Kind::kRightParen);
      }
      if (split) {
        if (i > piece) ref.subscripts.push_back(Join(tokens_, piece, i));
        piece = i;
      }
      if (t.kind == Kind::kLeftParen) ++inner_depth;
      // The last round sees this pair's own closing parenthesis at depth 0, where an unsigned
      // decrement would wrap.
      if (t.kind == Kind::kRightParen && inner_depth > 0) --inner_depth;
    }
  }
  pos_ = close + 1;
  return true;
}

// Tries the forms in a fixed order: literal, host variable, ALL, figurative constant, FUNCTION,
// LENGTH OF or ADDRESS OF, and last a name. REF is reset before that and may hold a partial
// reading after a false return, although the cursor is back where it was.
bool StatementParser::ReadReference(Reference& ref) {
  const StatementToken* t = Peek();
  if (t == nullptr) return false;
  const size_t save = pos_;
  ref = Reference{};
  if (t->kind == Kind::kNumber || t->kind == Kind::kLiteral) {
    ref.kind = Reference::Kind::kLiteral;
    ref.name = t->text;
    ++pos_;
    return true;
  }
  if (t->kind == Kind::kHostVariable) {
    // REC.FIELD names FIELD OF REC.
    std::string_view text = t->text;
    // A.B.C is taken apart from the right: name C, then qualifiers B and A, innermost first as OF
    // would give them.
    size_t dot = text.rfind('.');
    ref.name = std::string(dot == std::string_view::npos ? text : text.substr(dot + 1));
    while (dot != std::string_view::npos) {
      text = text.substr(0, dot);
      dot = text.rfind('.');
      ref.qualifiers.emplace_back(dot == std::string_view::npos ? text : text.substr(dot + 1));
    }
    ++pos_;
    return true;
  }
  if (t->kind != Kind::kWord) return false;
  if (t->text == "ALL" && AtOperand()) {
    ref.kind = Reference::Kind::kFigurative;
    ref.name = "ALL " + Peek(1)->text;
    pos_ += 2;
    return true;
  }
  if (IsFigurative(t->text)) {
    ref.kind = Reference::Kind::kFigurative;
    ref.name = t->text;
    ++pos_;
    return true;
  }
  if (t->text == "FUNCTION") {
    const StatementToken* name = Peek(1);
    if (name == nullptr || name->kind != Kind::kWord) return false;
    ref.kind = Reference::Kind::kFunction;
    ref.name = name->text;
    pos_ += 2;
    // Only the first pair can hold arguments. A colon wins over that, so in FUNCTION
    // CURRENT-DATE(1:8) the first pair is read as a modification.
    bool first = true;
    while (Peek() != nullptr && Peek()->kind == Kind::kLeftParen) {
      if (!Parenthesised(ref, first)) {
        pos_ = save;
        return false;
      }
      first = false;
    }
    return true;
  }
  if ((t->text == "LENGTH" || t->text == "ADDRESS") && PeekWord("OF", 1)) {
    // The name that follows is read like any other, with qualifiers and subscripts; a literal
    // after LENGTH OF is refused.
    ref.register_of = t->text;
    pos_ += 2;
    t = Peek();
    if (t == nullptr || t->kind != Kind::kWord || IsKeyword(t->text)) {
      pos_ = save;
      return false;
    }
  }
  if (IsKeyword(t->text)) {
    pos_ = save;
    return false;
  }
  ref.name = t->text;
  ++pos_;
  // The word after OF or IN is checked before either is taken, so an OF or IN with no name behind
  // it stays for the caller.
  while ((PeekWord("OF") || PeekWord("IN")) && Peek(1) != nullptr && Peek(1)->kind == Kind::kWord &&
         !IsKeyword(Peek(1)->text)) {
    ref.qualifiers.push_back(Peek(1)->text);
    pos_ += 2;
  }
  while (Peek() != nullptr && Peek()->kind == Kind::kLeftParen) {
    if (!Parenthesised(ref, false)) {
      pos_ = save;
      return false;
    }
  }
  return true;
}

bool StatementParser::Operand(OperandRole role, std::string_view mode) {
  if (!AtOperand()) return false;
  // Read in place: a Reference is large, and moving one costs its every member.
  std::vector<datehunt::Operand>& operands = statement_.operands;
  // This reference into the vector stays valid because ReadReference adds nothing to this
  // statement's operands: function arguments go to a statement of their own.
  datehunt::Operand& operand = operands.emplace_back();
  operand.role = role;
  operand.line = Peek()->line;
  if (!ReadReference(operand.ref)) {
    operands.pop_back();
    return false;
  }
  operand.mode = mode;
  return true;
}

size_t StatementParser::Operands(OperandRole role) {
  size_t n = 0;
  while (!AtPhrase() && Operand(role)) {
    ++n;
    // ROUNDED [MODE [IS] NEAREST-EVEN ...]
    if (Accept("ROUNDED") && Accept("MODE")) {
      Accept("IS");
      if (Peek() != nullptr && Peek()->kind == Kind::kWord) ++pos_;
    }
  }
  return n;
}

// Flattens the expression: operands are recorded, operators and parentheses are not. (A + B) * 2 >
// C adds A, B and 2 and stops at >.
bool StatementParser::Expression(OperandRole role) {
  const size_t save = pos_;
  const size_t operands = statement_.operands.size();
  size_t depth = 0;
  bool got = false;
  while (true) {
    while (Peek() != nullptr &&
           (Operator(Peek(), "+") || Operator(Peek(), "-") || Peek()->kind == Kind::kLeftParen)) {
      if (Peek()->kind == Kind::kLeftParen) ++depth;
      ++pos_;
    }
    if (!Operand(role)) break;
    got = true;
    // Closes just the parentheses opened in this expression; one that belongs to an enclosing
    // condition is left to the caller.
    while (depth > 0 && Peek() != nullptr && Peek()->kind == Kind::kRightParen) {
      --depth;
      ++pos_;
    }
    if (!Arithmetic(Peek())) break;
    ++pos_;
  }
  if (!got) {
    pos_ = save;
    statement_.operands.resize(operands);
  }
  return got;
}

std::optional<std::string> StatementParser::RelationalOperator() {
  // IS and NOT may belong to a class condition such as IS NOT NUMERIC, so the cursor goes back
  // over both when no operator follows.
  const size_t save = pos_;
  Accept("IS");
  const bool negated = Accept("NOT");
  std::string op;
  if (Relational(Peek())) {
    op = Peek()->text;
    ++pos_;
  } else if (Accept("EQUAL") || Accept("EQUALS")) {
    Accept("TO");
    op = "=";
  } else if (PeekWord("GREATER") || PeekWord("LESS")) {
    op = Peek()->text == "GREATER" ? ">" : "<";
    ++pos_;
    Accept("THAN");
    if (PeekWord("OR") && PeekWord("EQUAL", 1)) {
      pos_ += 2;
      Accept("TO");
      op += "=";
    }
  } else {
    pos_ = save;
    return std::nullopt;
  }
  return negated ? "NOT " + op : op;
}

// Each side is a half-open range of indexes into the statement's operands; indexes stay right
// while the vector grows.
void StatementParser::Compare(size_t left_begin, size_t left_end, const std::string& op,
                              size_t right_begin, size_t right_end) {
  statement_.comparisons.push_back({left_begin, left_end, op, right_begin, right_end});
}

// Runs as a small state machine. The subject is the operand range last found before an operator,
// and each operator compares it with the expression that follows. In A = B OR C, A becomes the
// subject, = B gives the first comparison, and C, which comes after a connector and has no
// operator of its own, is compared by the last one: A = B and A = C. The AND and OR themselves are
// not recorded.
bool StatementParser::Condition() {
  auto& ops = statement_.operands;
  bool any = false;
  bool have_subject = false;
  size_t subject_begin = 0;
  size_t subject_end = 0;
  std::string last_op;
  bool connector = false;
  while (!AtEnd() && !AtPhrase()) {
    const StatementToken* t = Peek();
    if (t->kind == Kind::kLeftParen || t->kind == Kind::kRightParen) {
      ++pos_;
      continue;
    }
    if (t->Is("AND") || t->Is("OR")) {
      ++pos_;
      connector = true;
      continue;
    }
    if (std::optional<std::string> op = RelationalOperator()) {
      const size_t begin = ops.size();
      if (!Expression(OperandRole::kCompared)) break;
      if (have_subject) Compare(subject_begin, subject_end, *op, begin, ops.size());
      last_op = *op;
      connector = false;
      continue;
    }
    // RelationalOperator has already taken a NOT that negates an operator, so this one stands
    // before an operand and is dropped.
    if (Accept("NOT")) continue;
    if (!AtOperand() && !Operator(t, "+") && !Operator(t, "-")) break;
    const size_t begin = ops.size();
    if (!Expression(OperandRole::kCompared)) break;
    any = true;
    const size_t end = ops.size();
    while (Peek() != nullptr && Peek()->kind == Kind::kRightParen) ++pos_;
    const size_t after = pos_;
    // The operator is only tried here and then given back: the next round reads it, with this
    // range as the subject.
    if (RelationalOperator()) {
      pos_ = after;
      have_subject = true;
      subject_begin = begin;
      subject_end = end;
      connector = false;
      continue;
    }
    // A class or sign condition: IS [NOT] NUMERIC, POSITIVE, a class name.
    Accept("IS");
    Accept("NOT");
    const StatementToken* c = Peek();
    // NUMERIC and the like need no IS; a class name of the program's own counts only after IS or
    // NOT, since otherwise any plain word behind the operand would be swallowed.
    if (c != nullptr && c->kind == Kind::kWord &&
        (ClassWords().Has(c->text) || (pos_ != after && !IsKeyword(c->text)))) {
      ++pos_;
      connector = false;
      continue;
    }
    pos_ = after;
    if (connector && have_subject && !last_op.empty()) {
      Compare(subject_begin, subject_end, last_op, begin, end);
    }
    connector = false;
  }
  return any;
}

}  // namespace datehunt
