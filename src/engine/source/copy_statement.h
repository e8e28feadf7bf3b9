// COPY statements in program text: "COPY name [OF|IN library] [SUPPRESS] [REPLACING ...] ."
// found in the text of a file's lines as they come (a statement may run over several lines),
// and the REPLACING of one inclusion applied to a copybook's lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace datehunt {

// One text word of COBOL as COPY and REPLACING compare them: a word, a literal with its quotes,
// a parenthesis, a period that ends a sentence, or "==".
struct TextWord {
  std::string_view text;
  size_t begin = 0;  // offset in the line
  bool literal = false;
};

// The text words of LINE; separator commas and semicolons are not words.
std::vector<TextWord> TextWords(std::string_view line);

// One "a BY b" of a REPLACING phrase. FROM is text words as written; TO the text put in their
// place, as cobc writes it: pseudo-text as written between its "==" (one blank where it runs
// over lines), an identifier with blanks between its words ("DATE-TBL (1)", "A IN B").
struct Replacement {
  enum class Part { kWhole, kLeading, kTrailing };
  Part part = Part::kWhole;
  std::vector<std::string> from;  // never empty
  std::string to;                 // empty: the text is removed
};

struct CopyStatement {
  std::string name;     // the copybook's name, without its quotes when it had them
  std::string library;  // after OF or IN; empty without
  bool quoted = false;  // the name was a literal
  std::vector<Replacement> replacing;
  uint64_t line = 0;      // line of the word COPY
  uint64_t end_line = 0;  // line of the period that ends the statement
  // A COPY ... REPLACING whose REPLACING cannot be read (or that never ends): it is not
  // followed, and its text is given back; NAME and LINE say which it was.
  bool unreadable = false;
};

// A REPLACE statement: "REPLACE [ALSO] a BY b ... .", "REPLACE LAST OFF." or "REPLACE OFF.".
struct ReplaceStatement {
  enum class Kind { kReplace, kAlso, kLastOff, kOff };
  Kind kind = Kind::kReplace;
  std::vector<Replacement> replacing;  // of kReplace and kAlso
  uint64_t line = 0;                   // line of the word REPLACE
  uint64_t end_line = 0;               // line of the period that ends the statement
};

// Where a replacement put its text: OUT_BEGIN to OUT_END of the replaced line stand for
// IN_BEGIN to IN_END of the line before.
struct ReplacedSpan {
  size_t out_begin = 0;
  size_t out_end = 0;
  size_t in_begin = 0;
  size_t in_end = 0;
};

// LINE with REPLACING applied, words compared without regard to case, literals as written; a
// replaced text stands within one line. Pseudo-text of one word ":TAG:" replaces the tag
// wherever it stands in a word outside literals (":PFX:-STAMP" into "DATE-STAMP"). Returns LINE
// itself when nothing was replaced, else a view of OUT; SPANS, when given, gets the places of
// the replacements, in order.
std::string_view ApplyReplacing(std::string_view line, const std::vector<Replacement>& replacing,
                                std::string& out, std::vector<ReplacedSpan>* spans = nullptr);

// The offset in the line before a replacement that offset AT of the replaced line stands for:
// within a replaced text its beginning, or with END its end.
size_t OffsetBefore(const std::vector<ReplacedSpan>& spans, size_t at, bool end);

// The REPLACE statements in force, as cobc keeps them: REPLACE starts a new set, ALSO stacks one
// on those in force, LAST OFF takes the last off, OFF ends them all. The last set is applied
// first, then the one under it, and so on.
class ReplaceStack {
 public:
  void Apply(const ReplaceStatement& statement);
  // TEXT with the sets applied, in BUFFERS (one for each set); TEXT itself when none replaced
  // anything. SPANS, when given, gets for each set (the last first) its spans.
  std::string_view Replaced(std::string_view text, std::vector<std::string>& buffers,
                            std::vector<std::vector<ReplacedSpan>>* spans = nullptr) const;
  bool empty() const { return sets_.empty(); }
  // The sets in force, the first first.
  const std::vector<std::vector<Replacement>>& sets() const { return sets_; }

 private:
  std::vector<std::vector<Replacement>> sets_;
};

// Finds the COPY statements (and, when asked, the REPLACE statements) in the program text of a
// file's lines, fed in order. Text that only looks like the start of a statement ("copy of the
// licence", a name without a period after it) is given back as text; when a COPY got as far as
// REPLACING, an unreadable statement comes before that text, to be told.
class CopyParser {
 public:
  explicit CopyParser(bool replace_statements = false) : replace_(replace_statements) {}

  // A piece of a line: text outside any statement, a COPY or REPLACE statement that ended on
  // LINE, or (copy->unreadable) a COPY that begins on LINE and is not followed.
  struct Piece {
    uint64_t line = 0;
    std::string_view text;
    const CopyStatement* copy = nullptr;
    const ReplaceStatement* replace = nullptr;
  };

  // Feeds the program text of line LINE_NUMBER and returns the pieces now known, in order,
  // valid until the next call. Text held back because a statement may start in it comes back
  // with its own line number when the statement turns out to be none.
  const std::vector<Piece>& Feed(uint64_t line_number, std::string_view text);
  // The end of the file: text still held back, as pieces.
  const std::vector<Piece>& Finish();

  // True while a statement has begun and not yet ended.
  bool pending() const { return !held_.empty(); }

  // Whether TEXT holds the letters COPY in any case, or with REPLACE the letters REPLACE: a line
  // without them, fed while nothing is pending, gives its text back and nothing else.
  static bool MayHoldStatement(std::string_view text, bool replace);

 private:
  struct Held {
    uint64_t line;
    std::string text;
  };
  enum class Parse { kComplete, kMore, kNone };
  void Scan(uint64_t line_number, std::string_view text);
  // Reads the statement held from the word COPY or REPLACE on.
  Parse ParseHeld();
  void GiveBack();
  // Puts an unreadable statement among the pieces for the held statement that got as far as
  // REPLACING.
  void TellUnreadable();
  std::string_view Keep(std::string_view text);

  bool replace_;
  std::vector<Held> held_;  // the lines from the word COPY on, while its statement is open
  std::vector<Piece> pieces_;
  std::deque<std::string> kept_;          // text of the pieces that is no longer in a fed line
  std::deque<CopyStatement> statements_;  // the statements of the pieces
  std::deque<ReplaceStatement> replaces_;
  std::string held_name_;           // while held: the name, once REPLACING is read
  size_t held_word_ = 0;            // while held: the length of the word COPY or REPLACE
  bool completed_replace_ = false;  // after kComplete: the statement was a REPLACE
  size_t rest_line_ = 0;            // after kComplete: the held line and offset where the
  size_t rest_at_ = 0;              // text after the period begins
};

// Lines a COPY or REPLACE statement may span before it is taken as none.
inline constexpr size_t kMaxCopyStatementLines = 200;

}  // namespace datehunt
