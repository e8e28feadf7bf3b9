/*
 * Splits program lines into COBOL text words, finds the COPY and REPLACE statements among them,
 * and puts replacement text into lines. Feed passes a line to Scan, which lets ordinary text
 * through and holds everything from a COPY or REPLACE word on. ParseHeld reads the held lines
 * again from their beginning whenever one is added, and says whether the statement is complete,
 * needs more lines or is none. Scan then emits the statement and scans what follows its period, or
 * GiveBack returns the text. The pieces point into containers that the next Feed or Finish clears,
 * so they must be used before that call.
 */
#include "engine/source/copy_statement.h"

#include <cstring>

#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {

bool IsSpaceOrTab(char c) {
  return c == ' ' || c == '\t';
}

// A period, comma or semicolon separates only before a blank or at the end of the line, so "1.5"
// and "1,5" each stay one word.
bool EndsSentence(std::string_view line, size_t i) {
  return i + 1 == line.size() || IsSpaceOrTab(line[i + 1]);
}

// Whether word W, compared in upper case, is KEYWORD (upper case).
bool Is(const TextWord& w, std::string_view keyword) {
  if (w.literal || w.text.size() != keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    if (AsciiUpper(w.text[i]) != keyword[i]) return false;
  }
  return true;
}

bool SameWord(std::string_view a, std::string_view b, bool literal) {
  if (a.size() != b.size()) return false;
  // Literals must agree byte for byte, so "abc" in quotes does not match "ABC"; other words match
  // in any case.
  if (literal) return a == b;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

bool StartsWithWord(std::string_view word, std::string_view part) {
  return word.size() >= part.size() && SameWord(word.substr(0, part.size()), part, false);
}

bool EndsWithWord(std::string_view word, std::string_view part) {
  // The size is compared first because the subtraction below would wrap around for a PART longer
  // than WORD.
  return word.size() >= part.size() &&
         SameWord(word.substr(word.size() - part.size()), part, false);
}

// Whether FROM is a tag of partial-word pseudo-text: one word ":NAME:".
bool IsTag(const std::vector<std::string>& from) {
  if (from.size() != 1) return false;
  const std::string& w = from[0];
  // Three characters at least: a lone ":" would count as both front and back, and "::" has no name
  // between its colons.
  return w.size() >= 3 && w.front() == ':' && w.back() == ':';
}

// Where PART stands in WORD from FROM on, letters compared in upper case; npos when nowhere.
size_t FindPart(std::string_view word, std::string_view part, size_t from) {
  // Written as a sum so that a PART longer than WORD ends the loop at once, where a difference of
  // the sizes would wrap around. An empty PART would be found at FROM itself; the tags passed here
  // have three characters or more.
  for (size_t at = from; at + part.size() <= word.size(); ++at) {
    if (SameWord(word.substr(at, part.size()), part, false)) return at;
  }
  return std::string_view::npos;
}

// Whether the letters of WORD (lower case) stand in TEXT at AT, in any case.
bool LettersAt(std::string_view text, size_t at, std::string_view word) {
  if (at + word.size() > text.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    // Setting bit 0x20 turns an upper-case letter into its lower-case one, and only the two cases
    // of a letter give that letter. This holds because WORD is made of lower-case letters alone.
    if ((text[at + k] | 0x20) != word[k]) return false;
  }
  return true;
}

}  // namespace

// A cheap test that spares most lines the split into words. It may say yes too often, as for
// "COPYBOOK" or a COPY inside a literal; Scan then decides on whole words.
bool CopyParser::MayHoldStatement(std::string_view text, bool replace) {
  // Both words have their P third: only the places of a P need a look.
  for (const char p : {'P', 'p'}) {
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
      at = static_cast<const char*>(std::memchr(at, p, static_cast<size_t>(end - at)));
      if (at == nullptr) break;
      const auto i = static_cast<size_t>(at - text.data());
      // The P is the third letter, so the word would begin at I - 2. With fewer than two
      // characters before it there is no such word, and the subtraction would wrap around.
      if (i >= 2 &&
          (LettersAt(text, i - 2, "copy") || (replace && LettersAt(text, i - 2, "replace")))) {
        return true;
      }
      ++at;
    }
  }
  return false;
}

namespace {

// The words of an identifier as cobc writes them: a blank between words, none after "(" or
// before ")", the colon of a reference modification a word of its own ("A (1 : 2)").
std::string IdentifierText(const std::vector<std::string>& words) {
  // For the words "A", "(", "1:2", ")" the result grows as "A", "A (", "A (1 : 2", "A (1 : 2)".
  // The blank before the colon is left out where a blank or "(" already stands there.
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty() && out.back() != '(' && w != ")") out.push_back(' ');
    // A literal is copied whole, so that a colon inside its quotes gets no blanks around it.
    if (w.front() == '"' || w.front() == '\'') {
      out += w;
      continue;
    }
    for (char c : w) {
      if (c != ':') {
        out.push_back(c);
        continue;
      }
      if (!out.empty() && out.back() != ' ' && out.back() != '(') out.push_back(' ');
      out += ": ";
    }
  }
  return out;
}

}  // namespace

// The words are views of LINE and last only as long as its text. Each round takes at least one
// character, so the loop always ends; blanks and separators are passed over without making a word.
std::vector<TextWord> TextWords(std::string_view line) {
  std::vector<TextWord> words;
  const size_t n = line.size();
  size_t i = 0;
  auto separator = [&](size_t at) {
    char c = line[at];
    return (c == ',' || c == ';') && EndsSentence(line, at);
  };
  while (i < n) {
    const char c = line[i];
    if (IsSpaceOrTab(c) || separator(i)) {
      ++i;
      continue;
    }
    TextWord w;
    w.begin = i;
    size_t end = i + 1;
    if (c == '"' || c == '\'') {
      w.literal = true;
      // A doubled quote stands for a quote inside the literal, so 'IT''S' is one word. A literal
      // that is not closed runs to the end of the line.
      while (end < n) {
        if (line[end] == c) {
          if (end + 1 < n && line[end + 1] == c) {
            end += 2;
            continue;
          }
          ++end;
          break;
        }
        ++end;
      }
    } else if (c == '=' && i + 1 < n && line[i + 1] == '=') {
      end = i + 2;
    } else if (c == '(' || c == ')' || (c == '.' && EndsSentence(line, i))) {
      // a word of one character
    } else {
      // A word runs until a blank, a parenthesis, a quote, a separator, "==" or the period of a
      // sentence. "DATE-X." gives "DATE-X" and ".", while a single "=" stays within its word.
      while (end < n) {
        const char d = line[end];
        if (IsSpaceOrTab(d) || d == '(' || d == ')' || d == '"' || d == '\'' || separator(end) ||
            (d == '=' && end + 1 < n && line[end + 1] == '=') ||
            (d == '.' && EndsSentence(line, end))) {
          break;
        }
        ++end;
      }
    }
    w.text = line.substr(i, end - i);
    words.push_back(w);
    i = end;
  }
  return words;
}

// Goes through the words once. At each word the pairs are tried in their order and the first that
// fits wins; the text it puts in is not compared again as words of the line. LINE must not be a
// view of OUT, since the first replacement clears OUT.
std::string_view ApplyReplacing(std::string_view line, const std::vector<Replacement>& replacing,
                                std::string& out, std::vector<ReplacedSpan>* spans) {
  if (spans != nullptr) spans->clear();
  if (replacing.empty()) return line;
  const std::vector<TextWord> words = TextWords(line);
  bool replaced = false;
  size_t copied = 0;  // LINE up to here is in OUT
  // Puts TEXT in place of LINE from BEGIN to END.
  auto put = [&](size_t begin, size_t end, std::string_view text) {
    if (!replaced) out.clear();
    replaced = true;
    // The text since the last replacement is copied as it stands, blanks and separators included.
    // The span is taken before TEXT is appended: with A replaced by DATE-A in "MOVE A TO B", it is
    // 5 to 11 in OUT for 5 to 6 in LINE.
    out.append(line.substr(copied, begin - copied));
    if (spans != nullptr) spans->push_back({out.size(), out.size() + text.size(), begin, end});
    out.append(text);
    copied = end;
  };
  std::string word;
  size_t i = 0;
  while (i < words.size()) {
    size_t taken = 0;
    for (const Replacement& r : replacing) {
      // Empty pseudo-text gives a FROM without words. It would fit everywhere, and the index of
      // its last word, I + 0 - 1, would lie before word I.
      if (r.from.empty()) continue;
      const TextWord& w = words[i];
      const size_t w_end = w.begin + w.text.size();
      if (r.part != Replacement::Part::kWhole) {
        const bool leading = r.part == Replacement::Part::kLeading;
        if (w.literal ||
            !(leading ? StartsWithWord(w.text, r.from[0]) : EndsWithWord(w.text, r.from[0]))) {
          continue;
        }
        // Only the matching end of the word changes: LEADING OLD BY NEW makes "NEW-DATE" of
        // "OLD-DATE", with "-DATE" as the part kept.
        std::string_view kept = leading ? w.text.substr(r.from[0].size())
                                        : w.text.substr(0, w.text.size() - r.from[0].size());
        word = leading ? r.to + std::string(kept) : std::string(kept) + r.to;
        put(w.begin, w_end, word);
        taken = 1;
        break;
      }
      if (IsTag(r.from)) {
        // ==:TAG:== replaces the tag wherever it stands in a word, as cobc does, and the tags
        // after it in the phrase then replace theirs in what it made.
        if (w.literal || FindPart(w.text, r.from[0], 0) == std::string_view::npos) continue;
        word = w.text;
        // Starts at the pair that matched. The pairs before it were already tried on this word
        // without success and are not tried on the text put in here.
        for (const Replacement* t = &r; t != replacing.data() + replacing.size(); ++t) {
          if (t->part != Replacement::Part::kWhole || !IsTag(t->from)) continue;
          std::string made;
          size_t from = 0;
          for (size_t at; (at = FindPart(word, t->from[0], from)) != std::string_view::npos;) {
            made.append(word, from, at - from);
            made += t->to;
            // The search goes on after the tag in the old word, while the new text collects in
            // MADE. A replacement that holds its own tag is therefore not replaced again by the
            // same pair, and the loop ends.
            from = at + t->from[0].size();
          }
          made.append(word, from);
          word = std::move(made);
        }
        put(w.begin, w_end, word);
        taken = 1;
        break;
      }
      // The words left in the line are fewer than FROM has, so this pair cannot fit here.
      if (i + r.from.size() > words.size()) continue;
      bool same = true;
      for (size_t k = 0; same && k < r.from.size(); ++k) {
        const TextWord& x = words[i + k];
        const bool literal = x.literal;
        same = SameWord(x.text, r.from[k], literal);
      }
      if (!same) continue;
      const TextWord& last = words[i + r.from.size() - 1];
      // Replaces from the start of the first matched word to the end of the last, so blanks and
      // separators between the matched words go too.
      put(w.begin, last.begin + last.text.size(), r.to);
      taken = r.from.size();
      break;
    }
    // Steps over all the words matched, so that none of them is matched a second time as part of
    // another phrase.
    i += taken == 0 ? 1 : taken;
  }
  if (!replaced) return line;
  out.append(line.substr(copied));
  return out;
}

// With the span 5 to 11 for 5 to 6, offset 12 lies after the replacement and gives 12 - 11 + 6 =
// 7. Offset 8 lies within it and gives 5, or 6 with END. The spans must be in order, as
// ApplyReplacing leaves them.
size_t OffsetBefore(const std::vector<ReplacedSpan>& spans, size_t at, bool end) {
  size_t shift_out = 0;  // the end of the last span before AT, in both lines
  size_t shift_in = 0;
  for (const ReplacedSpan& s : spans) {
    // An end offset equal to OUT_BEGIN closes the text before the span, while a beginning offset
    // there opens the span. The test for OUT_END differs in the same way.
    if (end ? at <= s.out_begin : at < s.out_begin) break;
    if (end ? at <= s.out_end : at < s.out_end) return end ? s.in_end : s.in_begin;
    shift_out = s.out_end;
    shift_in = s.in_end;
  }
  return at - shift_out + shift_in;
}

void ReplaceStack::Apply(const ReplaceStatement& statement) {
  switch (statement.kind) {
    case ReplaceStatement::Kind::kReplace:
      sets_.clear();
      sets_.push_back(statement.replacing);
      break;
    case ReplaceStatement::Kind::kAlso:
      sets_.push_back(statement.replacing);
      break;
    case ReplaceStatement::Kind::kLastOff:
      // LAST OFF with no set in force changes nothing; pop_back on an empty vector would be
      // undefined.
      if (!sets_.empty()) sets_.pop_back();
      break;
    case ReplaceStatement::Kind::kOff:
      sets_.clear();
      break;
  }
}

// The result is a view of TEXT or of one of BUFFERS, so both must outlive its use. With no set in
// force, BUFFERS and SPANS are left as they were.
std::string_view ReplaceStack::Replaced(std::string_view text, std::vector<std::string>& buffers,
                                        std::vector<std::vector<ReplacedSpan>>* spans) const {
  if (sets_.empty()) return text;
  // Each set has its own buffer because the text it reads may be a view of the buffer the set
  // before it filled.
  buffers.resize(sets_.size());
  if (spans != nullptr) spans->resize(sets_.size());
  for (size_t k = sets_.size(); k-- > 0;) {
    // The lists follow the order of application: with three sets, set 2 fills list 0 and set 0
    // fills list 2. An offset in the result is traced back from the last list to the first.
    text = ApplyReplacing(text, sets_[k], buffers[k],
                          spans != nullptr ? &(*spans)[sets_.size() - 1 - k] : nullptr);
  }
  return text;
}

// Gives a piece text that lives until the next Feed or Finish. KEPT_ is a deque because adding to
// it does not move the strings already there, so earlier views stay good.
std::string_view CopyParser::Keep(std::string_view text) {
  kept_.emplace_back(text);
  return kept_.back();
}

// Clears the results of the call before but not HELD_, which carries an open statement from line
// to line. A piece may be a view of TEXT itself, so the caller must keep TEXT while it uses the
// pieces.
const std::vector<CopyParser::Piece>& CopyParser::Feed(uint64_t line_number,
                                                       std::string_view text) {
  pieces_.clear();
  kept_.clear();
  statements_.clear();
  replaces_.clear();
  Scan(line_number, text);
  return pieces_;
}

const std::vector<CopyParser::Piece>& CopyParser::Finish() {
  pieces_.clear();
  kept_.clear();
  statements_.clear();
  replaces_.clear();
  // Must come before HELD_ is emptied, since it takes the line of the statement from there, and
  // before the text, so that the warning precedes the text it is about.
  if (!held_.empty()) TellUnreadable();
  for (const Held& h : held_) pieces_.push_back({h.line, Keep(h.text), nullptr});
  held_.clear();
  return pieces_;
}

// HELD_NAME_ is set only once ParseHeld has reached REPLACING, so other false starts go back to
// text silently. It is cleared here so that one statement is told once.
void CopyParser::TellUnreadable() {
  if (held_name_.empty()) return;
  CopyStatement s;
  s.name = std::move(held_name_);
  s.line = s.end_line = held_[0].line;
  s.unreadable = true;
  held_name_.clear();
  statements_.push_back(std::move(s));
  pieces_.push_back({statements_.back().line, {}, &statements_.back()});
}

void CopyParser::Scan(uint64_t line_number, std::string_view text) {
  if (!held_.empty()) {
    held_.push_back({line_number, std::string(text)});
  } else {
    // Lines that fail the quick test pass through as a view, without a copy or a split into words.
    if (!MayHoldStatement(text, replace_)) {
      if (!text.empty()) pieces_.push_back({line_number, text, nullptr});
      return;
    }
    size_t at = std::string_view::npos;
    for (const TextWord& w : TextWords(text)) {
      if (Is(w, "COPY") || (replace_ && Is(w, "REPLACE"))) {
        at = w.begin;
        held_word_ = w.text.size();
        break;
      }
    }
    if (at == std::string_view::npos) {
      if (!text.empty()) pieces_.push_back({line_number, text, nullptr});
      return;
    }
    // The text before the keyword belongs to no statement whatever follows, so it goes out now and
    // only the rest is held.
    if (at > 0) pieces_.push_back({line_number, text.substr(0, at), nullptr});
    held_.push_back({line_number, std::string(text.substr(at))});
  }
  switch (ParseHeld()) {
    case Parse::kMore:
      if (held_.size() > kMaxCopyStatementLines) GiveBack();
      return;
    case Parse::kNone:
      GiveBack();
      return;
    case Parse::kComplete: {
      if (completed_replace_) {
        pieces_.push_back({replaces_.back().end_line, {}, nullptr, &replaces_.back()});
      } else {
        pieces_.push_back({statements_.back().end_line, {}, &statements_.back()});
      }
      // Moved out before HELD_ is cleared, because the text after the period is still needed. That
      // text is scanned in turn, so "COPY A. COPY B." yields two statements; Keep copies it
      // because LAST ends with this block.
      const Held last = std::move(held_[rest_line_]);
      held_.clear();
      Scan(last.line, Keep(std::string_view(last.text).substr(rest_at_)));
      return;
    }
  }
}

void CopyParser::GiveBack() {
  TellUnreadable();
  // The lines move to a local first, since the calls to Scan below may begin a new statement and
  // fill HELD_ again.
  std::vector<Held> held = std::move(held_);
  held_.clear();
  // The word COPY or REPLACE is text; what follows it may hold a statement of its own.
  const size_t word = held_word_;
  pieces_.push_back({held[0].line, Keep(std::string_view(held[0].text).substr(0, word))});
  // Each time text is given back, one keyword leaves it as plain text, so the repeated scanning
  // comes to an end.
  Scan(held[0].line, Keep(std::string_view(held[0].text).substr(word)));
  for (size_t k = 1; k < held.size(); ++k) Scan(held[k].line, Keep(held[k].text));
}

// Returns kMore when the words run out where the statement could go on, and kNone at a word that
// cannot stand there. A statement is stored only on kComplete, and its strings are copies, because
// HELD_ is cleared afterwards.
CopyParser::Parse CopyParser::ParseHeld() {
  struct Word {
    TextWord w;
    size_t held;
  };
  std::vector<Word> words;
  for (size_t k = 0; k < held_.size(); ++k) {
    for (const TextWord& w : TextWords(held_[k].text)) words.push_back({w, k});
  }
  CopyStatement s;
  s.line = held_[0].line;
  // Clears what an earlier attempt on fewer lines left, so that the name tells only how far this
  // attempt got.
  held_name_.clear();
  completed_replace_ = false;
  size_t i = 1;  // words[0] is COPY or REPLACE
  auto at_end = [&] { return i >= words.size(); };
  auto is = [&](std::string_view keyword) { return !at_end() && Is(words[i].w, keyword); };
  auto is_period = [&] { return !at_end() && words[i].w.text == "."; };
  // A literal keeps its quotes in its text, so a quoted "." or "(" counts as a name here.
  auto is_name = [&] {
    if (at_end()) return false;
    std::string_view t = words[i].w.text;
    return t != "." && t != "(" && t != ")" && t != "==";
  };
  // NAME := a word or a literal; the quotes of a literal are not part of it.
  auto take_name = [&](bool& quoted) {
    const TextWord& w = words[i++].w;
    quoted = w.literal;
    if (!w.literal) return std::string(w.text);
    std::string_view t = w.text.substr(1);
    // The closing quote is dropped only when it is there, as the literal may run unclosed to the
    // end of its line.
    if (!t.empty() && t.back() == w.text[0]) t.remove_suffix(1);
    return std::string(t);
  };
  // An operand of REPLACING: pseudo-text between "==" and "==", or a literal, or a word with
  // its qualifiers and subscripts ("A IN B", "DATE-TBL (1)", "A OF B (I + 1)"). Its words go to
  // OUT; PSEUDO tells which form it was.
  auto take_operand = [&](std::vector<Word>& out, bool& pseudo) -> Parse {
    if (at_end()) return Parse::kMore;
    pseudo = words[i].w.text == "==";
    if (pseudo) {
      ++i;
      while (!at_end() && words[i].w.text != "==") out.push_back(words[i++]);
      if (at_end()) return Parse::kMore;
      ++i;
      return Parse::kComplete;
    }
    if (!is_name()) return Parse::kNone;
    const bool literal = words[i].w.literal;
    out.push_back(words[i++]);
    if (literal) return Parse::kComplete;
    while (!at_end()) {
      if (is("IN") || is("OF")) {
        // The name after IN or OF may stand on the next line.
        if (i + 1 >= words.size()) return Parse::kMore;
        out.push_back(words[i++]);
        if (!is_name()) return Parse::kNone;
        out.push_back(words[i++]);
      } else if (words[i].w.text == "(") {
        out.push_back(words[i++]);
        while (!at_end() && words[i].w.text != ")") {
          if (!is_name()) return Parse::kNone;
          out.push_back(words[i++]);
        }
        if (at_end()) return Parse::kMore;
        out.push_back(words[i++]);
      } else {
        // Another word, such as BY, the next operand or the period, ends the identifier and is
        // left for the caller.
        break;
      }
    }
    return Parse::kComplete;
  };
  auto texts = [](const std::vector<Word>& operand) {
    std::vector<std::string> out;
    for (const Word& w : operand) out.emplace_back(w.w.text);
    return out;
  };
  // The text that replaces: pseudo-text as written, its separators blanks, one blank between
  // its lines; an identifier as IdentifierText.
  auto replacing_text = [&](const std::vector<Word>& operand, bool pseudo) {
    if (!pseudo) return IdentifierText(texts(operand));
    std::string out;
    for (size_t k = 0; k < operand.size(); ++k) {
      const Word& w = operand[k];
      if (k > 0) {
        const Word& before = operand[k - 1];
        // Between words of one line the text is kept as written, except that "A, B" becomes "A  B"
        // with two blanks, one of them for the comma. Blanks before the first word and after the
        // last are not kept.
        if (before.held != w.held) {
          out.push_back(' ');
        } else {
          const size_t end = before.w.begin + before.w.text.size();
          for (char c : std::string_view(held_[w.held].text).substr(end, w.w.begin - end)) {
            out.push_back(c == ',' || c == ';' ? ' ' : c);
          }
        }
      }
      out.append(w.w.text);
    }
    return out;
  };

  // "[LEADING|TRAILING] a BY b", once or more, up to the period.
  auto take_pairs = [&](std::vector<Replacement>& pairs) -> Parse {
    do {
      Replacement r;
      if (is("LEADING") || is("TRAILING")) {
        r.part = is("LEADING") ? Replacement::Part::kLeading : Replacement::Part::kTrailing;
        ++i;
      }
      std::vector<Word> from;
      std::vector<Word> to;
      bool pseudo = false;
      if (Parse p = take_operand(from, pseudo); p != Parse::kComplete) return p;
      if (!is("BY")) return at_end() ? Parse::kMore : Parse::kNone;
      ++i;
      if (Parse p = take_operand(to, pseudo); p != Parse::kComplete) return p;
      // A part of a word is replaced by a part of a word: one word each.
      if (r.part != Replacement::Part::kWhole && (from.size() != 1 || to.size() > 1)) {
        return Parse::kNone;
      }
      r.from = texts(from);
      r.to = replacing_text(to, pseudo);
      pairs.push_back(std::move(r));
    } while (!is_period() && !at_end());
    // The loop also ends when the words run out after a pair. take_period then asks for more, and
    // the next line may bring a longer operand, another pair or the period.
    return Parse::kComplete;
  };
  // The period that ends the statement, and where the text after it begins.
  auto take_period = [&]() -> Parse {
    if (at_end()) return Parse::kMore;
    if (!is_period()) return Parse::kNone;
    rest_line_ = words[i].held;
    // In "COPY A. MOVE" the period is at 6, so the rest begins at 7.
    rest_at_ = words[i].w.begin + 1;
    return Parse::kComplete;
  };

  if (Is(words[0].w, "REPLACE")) {
    ReplaceStatement r;
    r.line = held_[0].line;
    if (is("OFF")) {
      r.kind = ReplaceStatement::Kind::kOff;
      ++i;
    } else if (is("LAST")) {
      ++i;
      if (!is("OFF")) return at_end() ? Parse::kMore : Parse::kNone;
      r.kind = ReplaceStatement::Kind::kLastOff;
      ++i;
    } else {
      if (is("ALSO")) {
        r.kind = ReplaceStatement::Kind::kAlso;
        ++i;
      }
      if (Parse p = take_pairs(r.replacing); p != Parse::kComplete) return p;
    }
    if (Parse p = take_period(); p != Parse::kComplete) return p;
    r.end_line = held_[rest_line_].line;
    // Stored only after the period was read, so an attempt that needs more lines leaves no
    // half-read statement behind.
    replaces_.push_back(std::move(r));
    completed_replace_ = true;
    return Parse::kComplete;
  }

  if (!is_name()) return at_end() ? Parse::kMore : Parse::kNone;
  s.name = take_name(s.quoted);
  if (is("OF") || is("IN")) {
    ++i;
    if (!is_name()) return at_end() ? Parse::kMore : Parse::kNone;
    bool quoted = false;
    s.library = take_name(quoted);
  }
  if (is("SUPPRESS")) {
    // SUPPRESS PRINTING is read over and leaves no trace in the statement.
    ++i;
    if (is("PRINTING")) ++i;
  }
  if (is("REPLACING")) {
    held_name_ = s.name;
    ++i;
    if (Parse p = take_pairs(s.replacing); p != Parse::kComplete) return p;
  }
  // Most prose that begins with the word ends here: in "copy of the licence" the name is "of", and
  // "the" is no period, so the result is kNone.
  if (Parse p = take_period(); p != Parse::kComplete) return p;
  s.end_line = held_[rest_line_].line;
  statements_.push_back(std::move(s));
  return Parse::kComplete;
}

}  // namespace datehunt
