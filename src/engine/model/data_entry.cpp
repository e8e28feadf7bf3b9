/*
 * Turns the words of one data division entry into a ParsedEntry. EntryWords::Add collects the
 * words, raising plain words to upper case so that later comparisons can be exact. ParseDataEntry
 * then runs a Parser over them: Run reads the level number and the name, and calls Clause until
 * the words end or the entry turns out to declare no item. The methods of Parser share one cursor,
 * i_, and write straight into the entry that is returned. Words that no clause takes are noted in
 * the item and do not stop the parse.
 */
#include "engine/model/data_entry.h"

#include <array>

#include "engine/model/picture.h"

namespace datehunt {
namespace {

// Changes a to z only, whatever the locale, so every other byte passes through as it is.
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The words that begin a clause of a data description entry (beside the usage words).
constexpr std::array<std::string_view, 30> kClauseWords{{
    "PIC",         "PICTURE",  "USAGE",        "VALUE",     "VALUES",     "REDEFINES",
    "OCCURS",      "SIGN",     "LEADING",      "TRAILING",  "JUST",       "JUSTIFIED",
    "BLANK",       "SYNC",     "SYNCHRONIZED", "EXTERNAL",  "GLOBAL",     "IS",
    "RENAMES",     "BASED",    "INDEXED",      "DEPENDING", "ANY",        "TYPEDEF",
    "GROUP-USAGE", "CONSTANT", "SEPARATE",     "ASCENDING", "DESCENDING", "KEY",
}};

// Shows that a name is missing: in "05 PIC X(3)" the word after the level begins a clause, so Run
// keeps the name FILLER.
bool IsClauseWord(std::string_view word) {
  for (std::string_view w : kClauseWords) {
    if (w == word) return true;
  }
  return UsageNamed(word).has_value();
}

// The figurative constants, which stand in VALUE clauses as literals do.
constexpr std::array<std::string_view, 16> kFigurative{{
    "ZERO",
    "ZEROS",
    "ZEROES",
    "SPACE",
    "SPACES",
    "HIGH-VALUE",
    "HIGH-VALUES",
    "LOW-VALUE",
    "LOW-VALUES",
    "QUOTE",
    "QUOTES",
    "NULL",
    "NULLS",
    "TRUE",
    "FALSE",
    "ALL",
}};

// A loose test: signs, points, commas and E are accepted, but one digit is required, so "-1.5E3"
// passes and "-" alone does not.
bool IsNumber(std::string_view w) {
  if (w.empty()) return false;
  size_t i = (w[0] == '+' || w[0] == '-') ? 1 : 0;
  bool digit = false;
  for (; i < w.size(); ++i) {
    if (w[i] >= '0' && w[i] <= '9') {
      digit = true;
    } else if (w[i] != '.' && w[i] != ',' && w[i] != 'E' && w[i] != '+' && w[i] != '-') {
      return false;
    }
  }
  return digit;
}

// At most nine digits are accepted, so the largest result, 999999999, fits a uint32_t. When *ok
// comes back false the returned number has no meaning.
uint32_t Count(std::string_view w, bool* ok) {
  uint64_t n = 0;
  *ok = !w.empty() && w.size() <= 9;
  for (char c : w) {
    if (c < '0' || c > '9') {
      *ok = false;
      break;
    }
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return static_cast<uint32_t>(n);
}

// Reads one entry from left to right; the cursor i_ never moves back. It keeps references to the
// words and to the result, so both must outlive it.
class Parser {
 public:
  Parser(const EntryWords& words, bool decimal_comma, ParsedEntry& out)
      : w_(words), decimal_comma_(decimal_comma), out_(out) {}

  // Needs at least one word, because text(0) is read without a check; ParseDataEntry turns an
  // empty entry away first.
  void Run() {
    DataItem& item = out_.item;
    const std::string_view first = w_.text(0);
    if (first == "FD" || first == "SD" || first == "RD" || first == "CD") {
      out_.kind = ParsedEntry::Kind::kFile;
      return;
    }
    uint32_t level = 0;
    if (w_.kind(0) != CobolWord::Kind::kWord || !IsLevelNumber(first, &level)) {
      NotUnderstood("no level number");
      return;
    }
    item.level = level;
    i_ = 1;
    item.name = "FILLER";
    if (i_ < w_.size() && w_.kind(i_) == CobolWord::Kind::kWord && !IsClauseWord(w_.text(i_))) {
      item.name = std::string(w_.text(i_));
      ++i_;
    }
    if (level == 78) {
      out_.kind = ParsedEntry::Kind::kNoStorage;
      return;
    }
    while (i_ < w_.size()) {
      const size_t before = i_;
      Clause();
      if (out_.kind != ParsedEntry::Kind::kItem) return;
      // A clause that takes nothing would hold this loop on the same word for ever, so the word is
      // noted and skipped here.
      if (i_ == before) {
        Note(w_.text(i_));
        ++i_;
      }
    }
    if (level == 66 && item.renames.empty()) NotUnderstood("a level 66 without RENAMES");
  }

 private:
  bool At(std::string_view word) const {
    return i_ < w_.size() && w_.kind(i_) == CobolWord::Kind::kWord && w_.text(i_) == word;
  }
  // Moves on only when the word matches, so an optional word such as IS can be tried and the
  // result ignored.
  bool Take(std::string_view word) {
    if (!At(word)) return false;
    ++i_;
    return true;
  }
  bool AtName() const {
    return i_ < w_.size() && w_.kind(i_) == CobolWord::Kind::kWord && !IsClauseWord(w_.text(i_));
  }
  // A data name with its qualifiers as written ("N OF GRP").
  std::string QualifiedName() {
    std::string name(w_.text(i_++));
    // OF is taken together with the word after it or not at all, so a trailing OF cannot lead to a
    // read past the last word.
    while ((At("OF") || At("IN")) && i_ + 1 < w_.size()) {
      name += ' ';
      name += w_.text(i_++);
      name += ' ';
      name += w_.text(i_++);
    }
    return name;
  }
  bool AtLiteral() const {
    if (i_ >= w_.size()) return false;
    if (w_.kind(i_) == CobolWord::Kind::kLiteral) return true;
    const std::string_view t = w_.text(i_);
    if (IsNumber(t)) return true;
    for (std::string_view f : kFigurative) {
      if (f == t) return true;
    }
    return false;
  }
  // A literal, "ALL literal" as one.
  std::string Literal() {
    std::string value(w_.text(i_++));
    if (value == "ALL" && i_ < w_.size() && w_.kind(i_) != CobolWord::Kind::kPeriod) {
      value += ' ';
      value += w_.text(i_++);
    }
    return value;
  }
  // Collects what was not read. Nothing is added once the text is longer than 200 characters, and
  // a word gives at most 60, so it never passes 200 + 1 + 60 = 261.
  void Note(std::string_view word) {
    DataItem& item = out_.item;
    if (item.not_understood.empty()) {
      item.not_understood = "not understood: ";
    } else if (item.not_understood.size() > 200) {
      return;
    } else {
      item.not_understood += ' ';
    }
    item.not_understood.append(word.substr(0, 60));
  }
  void NotUnderstood(std::string_view reason) {
    out_.kind = ParsedEntry::Kind::kNotUnderstood;
    out_.reason = std::string(reason);
  }

  // Reads one clause, or a part of one, at the cursor. Leaving i_ unmoved tells Run that the word
  // was not understood. WORD views the entry's buffer, so it still names the first word after Take
  // has moved on, which the LEADING test relies on.
  void Clause() {
    DataItem& item = out_.item;
    const std::string_view word = w_.text(i_);
    if (w_.kind(i_) != CobolWord::Kind::kWord) return;
    if (Take("IS")) return;
    if (Take("REDEFINES")) {
      if (AtName()) item.redefines = std::string(w_.text(i_++));
      return;
    }
    if (Take("PIC") || Take("PICTURE")) {
      Take("IS");
      if (i_ < w_.size() && w_.kind(i_) != CobolWord::Kind::kPeriod) {
        item.picture = ParsePicture(w_.text(i_++), decimal_comma_);
        // A picture that is not valid stays in the item and is noted as well.
        if (!item.picture.valid) Note("PICTURE " + item.picture.text);
      }
      return;
    }
    if (Take("USAGE")) {
      Take("IS");
      // A word that names no usage stays at the cursor, and the next round of Run deals with it.
      if (i_ < w_.size()) ReadUsage(w_.text(i_));
      return;
    }
    if (UsageNamed(word)) {
      ReadUsage(word);
      return;
    }
    if (Take("OCCURS")) {
      Occurs();
      return;
    }
    if (Take("VALUE") || Take("VALUES")) {
      Take("IS");
      Take("ARE");
      Values();
      return;
    }
    // Only records that a sign clause was given. The LEADING or TRAILING after it is read by the
    // next call, which also serves entries that leave out the word SIGN.
    if (Take("SIGN")) {
      Take("IS");
      out_.sign_given = true;
      return;
    }
    if (Take("LEADING") || Take("TRAILING")) {
      out_.sign_given = true;
      item.sign_leading = word == "LEADING";
      if (Take("SEPARATE")) {
        item.sign_separate = true;
        Take("CHARACTER");
      }
      return;
    }
    if (Take("JUST") || Take("JUSTIFIED")) {
      item.justified = true;
      Take("RIGHT");
      return;
    }
    if (Take("BLANK")) {
      Take("WHEN");
      if (Take("ZERO") || Take("ZEROS") || Take("ZEROES")) item.blank_when_zero = true;
      return;
    }
    if (Take("SYNC") || Take("SYNCHRONIZED")) {
      if (!Take("LEFT")) Take("RIGHT");
      return;
    }
    if (Take("EXTERNAL")) {
      item.external = true;
      if (Take("AS") && i_ < w_.size()) ++i_;
      return;
    }
    if (Take("GLOBAL")) {
      item.global = true;
      return;
    }
    if (Take("BASED")) return;
    if (Take("ANY")) {
      Take("LENGTH");
      return;
    }
    if (Take("RENAMES")) {
      // Only the bare name is kept: for "A OF REC" it is "A". The qualifiers are skipped so that
      // they are not noted as unread.
      if (AtName()) item.renames = std::string(w_.text(i_++));
      while ((At("OF") || At("IN")) && i_ + 1 < w_.size()) i_ += 2;
      if (Take("THRU") || Take("THROUGH")) {
        if (AtName()) item.renames_thru = std::string(w_.text(i_++));
        while ((At("OF") || At("IN")) && i_ + 1 < w_.size()) i_ += 2;
      }
      return;
    }
    if (Take("CONSTANT")) {
      out_.kind = ParsedEntry::Kind::kNoStorage;
      return;
    }
  }

  void ReadUsage(std::string_view word) {
    uint32_t bytes = 0;
    auto usage = UsageNamed(word, &bytes);
    if (!usage) return;  // left to the caller, who notes it
    ++i_;
    out_.item.usage = *usage;
    out_.item.usage_text = std::string(word);
    out_.fixed_bytes = bytes;
    out_.usage_given = true;
    if (!Take("SIGNED")) Take("UNSIGNED");
  }

  void Occurs() {
    OccursClause& occurs = out_.item.occurs;
    bool ok = false;
    if (i_ >= w_.size()) return;
    uint32_t n = Count(w_.text(i_), &ok);
    if (!ok) {
      if (Take("UNBOUNDED")) {
        n = 0;
      } else {
        // The count stays at the cursor, so Run notes what follows too: "OCCURS MAX-ROWS TIMES"
        // ends up whole in the note.
        Note("OCCURS");
        return;
      }
    } else {
      ++i_;
    }
    occurs.min = n;
    occurs.max = n;
    if (Take("TO")) {
      if (i_ < w_.size()) {
        const uint32_t m = Count(w_.text(i_), &ok);
        if (ok) {
          occurs.max = m;
          ++i_;
        } else if (Take("UNBOUNDED")) {
          occurs.max = n;
        }
      }
    }
    // A max of 0 would say that the item does not occur, so it is raised: 0 TO UNBOUNDED gives min
    // 0 and max 1, 3 TO UNBOUNDED gives 3 and 3.
    if (occurs.max == 0) occurs.max = occurs.min == 0 ? 1 : occurs.min;
    Take("TIMES");
    while (i_ < w_.size()) {
      if (Take("DEPENDING")) {
        Take("ON");
        if (AtName()) occurs.depending = QualifiedName();
        continue;
      }
      // The key names are read and dropped, which keeps them out of the note.
      if (Take("ASCENDING") || Take("DESCENDING")) {
        Take("KEY");
        Take("IS");
        while (AtName()) QualifiedName();
        continue;
      }
      if (Take("INDEXED")) {
        Take("BY");
        while (AtName()) occurs.indexed_by.emplace_back(w_.text(i_++));
        continue;
      }
      break;
    }
  }

  // For a level 88, "1 5 THRU 9" gives two values, 1 alone and 5 to 9. At other levels the
  // literals are joined with spaces into one text.
  void Values() {
    DataItem& item = out_.item;
    const bool condition = item.level == 88;
    while (AtLiteral()) {
      ItemValue v;
      v.from = Literal();
      if ((Take("THRU") || Take("THROUGH")) && AtLiteral()) v.thru = Literal();
      if (condition) {
        item.values.push_back(std::move(v));
      } else {
        if (!item.value.empty()) item.value += ' ';
        item.value += v.from;
      }
    }
    if (condition && Take("WHEN")) {
      // WHEN SET TO FALSE IS literal: the value SET ... TO FALSE gives.
      Take("SET");
      Take("TO");
      // FALSE also counts as a figurative constant, so it must be taken before AtLiteral looks for
      // the value.
      Take("FALSE");
      Take("IS");
      if (AtLiteral()) Literal();
    }
  }

  const EntryWords& w_;
  bool decimal_comma_;
  ParsedEntry& out_;
  size_t i_ = 0;
};

}  // namespace

// Stores offsets, not pointers, because the buffer may move as it grows. A word that would take
// the buffer past kMaxChars is dropped whole, which keeps the offsets within uint32_t. Views from
// text() do not survive a later Add.
void EntryWords::Add(const CobolWord& word) {
  constexpr size_t kMaxChars = UINT32_MAX / 2;
  if (chars_.size() + word.text.size() > kMaxChars) return;
  const auto begin = static_cast<uint32_t>(chars_.size());
  if (word.kind == CobolWord::Kind::kWord) {
    for (char c : word.text) chars_.push_back(Upper(c));
  } else {
    chars_.append(word.text);
  }
  words_.push_back({word.kind, begin, static_cast<uint32_t>(word.text.size())});
}

// "1" and "01" both give 1, while "00" and "50" are refused. *level is written only on success.
bool IsLevelNumber(std::string_view text, uint32_t* level) {
  if (text.empty() || text.size() > 2) return false;
  uint32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  if (!((n >= 1 && n <= 49) || n == 66 || n == 77 || n == 78 || n == 88)) return false;
  if (level != nullptr) *level = n;
  return true;
}

ParsedEntry ParseDataEntry(const EntryWords& words, bool decimal_comma) {
  ParsedEntry out;
  if (words.empty()) {
    out.kind = ParsedEntry::Kind::kNotUnderstood;
    out.reason = "an empty entry";
    return out;
  }
  Parser(words, decimal_comma, out).Run();
  return out;
}

}  // namespace datehunt
