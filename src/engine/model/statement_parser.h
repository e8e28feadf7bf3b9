// The reading of one statement's tokens, shared by the verbs' readers: operands (references,
// literals, figurative constants, functions), arithmetic expressions and conditions.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/statement.h"
#include "engine/model/statement_tokens.h"

namespace datehunt {

// A set of words in an open-addressed table, at least four slots a word, hashed on the length
// and three of the letters: a lookup mostly costs one comparison, or none.
class WordSet {
 public:
  WordSet(std::initializer_list<std::string_view> words)
      : WordSet(std::span<const std::string_view>(words.begin(), words.size())) {}
  explicit WordSet(std::span<const std::string_view> words) {
    size_t size = 16;
    while (size < words.size() * 4) size *= 2;
    slots_.resize(size);
    for (std::string_view w : words) {
      if (w.empty() || Has(w)) continue;
      size_t i = Hash(w);
      while (!slots_[i].empty()) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = w;
    }
  }
  bool Has(std::string_view word) const {
    if (word.empty()) return false;
    for (size_t i = Hash(word);; i = (i + 1) & (slots_.size() - 1)) {
      const std::string_view w = slots_[i];
      if (w.empty()) return false;
      if (w.size() == word.size() && w == word) return true;
    }
  }

 private:
  size_t Hash(std::string_view w) const {
    const auto at = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(w[i])); };
    const size_t h = w.size() * 0x9E37 + at(0) * 131 + at(w.size() - 1) * 31 + at(w.size() / 2) * 7;
    return (h ^ (h >> 7)) & (slots_.size() - 1);
  }

  std::vector<std::string_view> slots_;  // empty where no word is
};

// Words that never name data: the keywords of the statements read, the verbs, the scope
// terminators.
bool IsKeyword(std::string_view word);
// ZERO, SPACES, HIGH-VALUE ... (not ALL, which takes a literal after it).
bool IsFigurative(std::string_view word);

// A cursor over the tokens of one statement, which adds what it reads to STATEMENT.
class StatementParser {
 public:
  StatementParser(std::span<const StatementToken> tokens, Statement& statement)
      : tokens_(tokens), statement_(statement) {}

  bool AtEnd() const { return pos_ >= tokens_.size(); }
  const StatementToken* Peek(size_t ahead = 0) const {
    return pos_ + ahead < tokens_.size() ? &tokens_[pos_ + ahead] : nullptr;
  }
  bool PeekWord(std::string_view word, size_t ahead = 0) const {
    const StatementToken* t = Peek(ahead);
    return t != nullptr && t->Is(word);
  }
  // Moves past WORD when it comes next.
  bool Accept(std::string_view word) {
    if (!PeekWord(word)) return false;
    ++pos_;
    return true;
  }
  void Skip() { ++pos_; }
  size_t pos() const { return pos_; }
  void set_pos(size_t pos) { pos_ = pos; }

  // Whether an operand begins here.
  bool AtOperand() const;
  // Whether a conditional phrase (AT END, NOT ON SIZE ERROR, INVALID KEY, ON EXCEPTION ...)
  // begins here, which ends the statement's own text.
  bool AtPhrase() const;

  // Reads one operand into REF; false (the cursor where it was) when none begins here or its
  // parentheses do not close.
  bool ReadReference(Reference& ref);
  // Reads one operand and adds it with ROLE; false when none begins here.
  bool Operand(OperandRole role, std::string_view mode = {});
  // Reads operands while they come, each with ROLE and any ROUNDED after it: how many.
  size_t Operands(OperandRole role);
  // Reads an arithmetic expression, its operands added with ROLE: false when none begins here.
  bool Expression(OperandRole role);
  // Reads a condition up to the first token that cannot continue it, its operands compared and
  // its relations added as comparisons: false when it holds no operand.
  bool Condition();
  // Reads a relational operator (IS NOT GREATER THAN OR EQUAL TO, >=, ...): its symbol, "NOT "
  // before it when negated; nullopt (the cursor where it was) when none is here.
  std::optional<std::string> RelationalOperator();
  // Adds a comparison of the operands from LEFT to RIGHT_BEGIN with those from RIGHT_BEGIN on.
  void Compare(size_t left_begin, size_t left_end, const std::string& op, size_t right_begin,
               size_t right_end);

  Statement& statement() { return statement_; }

 private:
  // Reads the parenthesised part at the cursor: subscripts or a reference modification (when
  // a colon stands in it) into REF, or FUNCTION arguments when ARGUMENTS. False when it does
  // not close.
  bool Parenthesised(Reference& ref, bool arguments);

  std::span<const StatementToken> tokens_;
  Statement& statement_;
  size_t pos_ = 0;
  size_t depth_ = 0;  // how deep in the arguments of functions
};

}  // namespace datehunt
