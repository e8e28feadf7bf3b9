/*
 * Splits source lines into a kind and the program text they carry, by the rules of fixed or free
 * format, and works out or reads back which format a file has. SourceLines holds the format in
 * force: a directive met by Classify changes it for the lines that follow, so lines must come in
 * file order. Fixed lines with tabs are expanded into a buffer of the object, and ToLineRanges
 * maps positions in that text back to the raw line. DetectSourceFormat judges a file by its first
 * lines instead.
 */
#include "engine/source/source_format.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/formats/scanfmt_layout.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {

constexpr size_t kIndicator = 6;   // column 7, from 0
constexpr size_t kAreaStart = 7;   // column 8
constexpr size_t kAreaWidth = 65;  // columns 8-72
constexpr size_t kCardWidth = 80;

bool IsBlankChar(char c) {
  return c == ' ' || c == '\t';
}

size_t FirstNonBlank(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (!IsBlankChar(s[i])) return i;
  }
  return std::string_view::npos;
}

inline bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::memcmp(s.data(), prefix.data(), prefix.size()) == 0;
}

// Whether TEXT holds "*>" anywhere.
bool HoldsCommentMark(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const void* star = std::memchr(p, '*', static_cast<size_t>(end - p));
    if (star == nullptr) return false;
    p = static_cast<const char*>(star) + 1;
    if (p < end && *p == '>') return true;
  }
  return false;
}

// TEXT up to an inline "*>" comment that stands outside a literal.
std::string_view WithoutInlineComment(std::string_view text) {
  if (!HoldsCommentMark(text)) return text;
  // Only the kind of quote that opened a literal closes it; the other kind inside is plain text. A
  // doubled quote closes and reopens the literal, which comes to the same.
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"' || c == '\'') {
      if (quote == 0) {
        quote = c;
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '*' && quote == 0 && i + 1 < text.size() && text[i + 1] == '>') {
      return text.substr(0, i);
    }
  }
  return text;
}

// LINE with every tab advanced to the next multiple of TAB_WIDTH, into OUT; LINE itself when
// its first LOOK bytes hold no tab (a byte further on stands past column LOOK whatever comes
// before it, so a tab there moves no column up to LOOK).
std::string_view ExpandTabs(std::string_view line, unsigned tab_width, std::string& out,
                            size_t look = std::string_view::npos) {
  if (line.empty() || std::memchr(line.data(), '\t', std::min(line.size(), look)) == nullptr) {
    return line;
  }
  out.clear();
  for (char c : line) {
    if (c == '\t') {
      out.append(tab_width - out.size() % tab_width, ' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The format a ">>SOURCE" or "$SET SOURCEFORMAT" directive names, or nullopt.
std::optional<SourceFormat> DirectiveFormat(std::string_view text) {
  std::string upper = AsciiUpper(text);
  std::string_view u = upper;
  size_t from = std::string_view::npos;
  if (StartsWith(u, ">>")) {
    size_t word = FirstNonBlank(u.substr(2));
    if (word == std::string_view::npos || !StartsWith(u.substr(2 + word), "SOURCE")) {
      return std::nullopt;
    }
    // FORMAT may be joined to SOURCE or stand apart: the search below passes over it, and over IS,
    // until it meets FREE or FIXED.
    from = 2 + word + 6;
  } else if (StartsWith(u, "$")) {
    size_t at = u.find("SOURCEFORMAT");
    if (at == std::string_view::npos) return std::nullopt;
    from = at + 12;
  } else {
    return std::nullopt;
  }
  // The first of FREE and FIXED after the keyword, as a word of its own or quoted.
  for (size_t i = from; i < u.size(); ++i) {
    // A match must begin a word, so the FREE in "CAREFREE" does not count.
    if (i > 0 && std::isalnum(static_cast<unsigned char>(u[i - 1])) != 0) continue;
    std::string_view rest = u.substr(i);
    auto word_ends = [&](size_t n) {
      return rest.size() == n || std::isalnum(static_cast<unsigned char>(rest[n])) == 0;
    };
    if (StartsWith(rest, "FREE") && word_ends(4)) return SourceFormat::kFree;
    if (StartsWith(rest, "FIXED") && word_ends(5)) return SourceFormat::kFixed;
  }
  return std::nullopt;
}

}  // namespace

std::optional<SourceFormat> SourceFormatNamed(std::string_view name) {
  for (SourceFormat f :
       {SourceFormat::kWhole, SourceFormat::kFixed, SourceFormat::kFree, SourceFormat::kAuto}) {
    if (name == NameOf(f)) return f;
  }
  return std::nullopt;
}

std::string_view NameOf(SourceFormat format) {
  switch (format) {
    case SourceFormat::kWhole:
      return "whole";
    case SourceFormat::kFixed:
      return "fixed";
    case SourceFormat::kFree:
      return "free";
    case SourceFormat::kAuto:
      return "auto";
  }
  return "whole";
}

// Whole and auto start as fixed, since lines are read by one of two sets of rules. A tab width of
// 0 becomes 8, as the width is a divisor when tabs are expanded.
SourceLines::SourceLines(SourceFormat start, const SourceOptions& options)
    : format_(start == SourceFormat::kFree ? SourceFormat::kFree : SourceFormat::kFixed),
      debug_lines_comment_(options.debug_lines_comment),
      tab_width_(options.tab_width == 0 ? 8 : options.tab_width) {}

// The format is picked before the line is read, so a directive takes effect from the next line on.
// The text returned may point into the expansion buffer, which a later fixed line with a tab
// overwrites.
LineText SourceLines::Classify(std::string_view line) {
  return format_ == SourceFormat::kFree ? Free(line) : Fixed(line);
}

// Changes WORDS from offsets in TEXT to offsets in LINE. TEXT must come from the latest Classify,
// of this same LINE. Where it points decides the way: inside LINE a shift is enough, otherwise
// each column is traced back through the tabs.
void SourceLines::ToLineRanges(std::string_view line, std::string_view text,
                               std::span<WordRange> words) const {
  const char* at = text.data();
  if (at >= line.data() && at <= line.data() + line.size()) {
    const auto shift = static_cast<uint32_t>(at - line.data());
    for (WordRange& w : words) w.start += shift;
    return;
  }
  // TEXT stands in the tab-expanded copy: a column of the copy is the byte of LINE that covers
  // it, a tab covering every column it advances over.
  const auto shift = static_cast<size_t>(at - expanded_.data());
  // With width 8, a tab and MOVE expand to eight blanks and MOVE, and the text begins at column 7,
  // counted from 0. A word at 1 of length 4 covers columns 8 to 11, which are bytes 1 to 4 of
  // LINE, so it becomes start 1, length 4.
  auto byte_of = [&](size_t column) {
    size_t col = 0;
    for (size_t b = 0; b < line.size(); ++b) {
      size_t next = line[b] == '\t' ? col + (tab_width_ - col % tab_width_) : col + 1;
      if (column < next) return b;
      col = next;
    }
    return line.size();
  };
  for (WordRange& w : words) {
    const size_t begin = byte_of(shift + w.start);
    // The end is one past the byte of the last column, so a word that reaches into a tab's columns
    // takes in the whole tab. An empty word has no last column and stays empty.
    const size_t end = w.length == 0 ? begin : byte_of(shift + w.start + w.length - 1) + 1;
    w.start = static_cast<uint32_t>(begin);
    w.length = static_cast<uint32_t>(end - begin);
  }
}

void SourceLines::Directive(std::string_view text) {
  if (auto f = DirectiveFormat(text)) format_ = *f;
}

LineText SourceLines::Fixed(std::string_view line) {
  const std::string_view l = ExpandTabs(line, tab_width_, expanded_, kAreaStart + kAreaWidth);
  // A line of six bytes or fewer has no indicator column and is read as if it held a blank there.
  const char indicator = l.size() > kIndicator ? l[kIndicator] : ' ';
  const std::string_view area =
      l.size() > kAreaStart ? l.substr(kAreaStart, kAreaWidth) : std::string_view();
  LineText t;
  switch (indicator) {
    case '*':
    case '/':
      t.kind = LineKind::kComment;
      return t;
    case '$':
      t.kind = LineKind::kDirective;
      Directive(l.substr(kIndicator));
      return t;
    case 'D':
    case 'd':
      t.kind = LineKind::kDebug;
      break;
    case '-':
      t.kind = LineKind::kContinuation;
      break;
    case '>':
      if (!area.empty() && area[0] == '>') {
        t.kind = LineKind::kDirective;
        Directive(l.substr(kIndicator));
        return t;
      }
      break;
    default:
      break;
  }
  // Debugging and continuation lines skip these checks, so a ">>" or "*>" at the start of their
  // area does not change their kind.
  if (t.kind == LineKind::kCode) {
    size_t first = FirstNonBlank(area);
    if (first != std::string_view::npos && StartsWith(area.substr(first), ">>")) {
      t.kind = LineKind::kDirective;
      Directive(area.substr(first));
      return t;
    }
    if (first != std::string_view::npos && StartsWith(area.substr(first), "*>")) {
      t.kind = LineKind::kComment;
      return t;
    }
  }
  t.text = WithoutInlineComment(area);
  return t;
}

// Tabs are left as they are, since columns have no meaning in free format; the text is thus a part
// of LINE itself.
LineText SourceLines::Free(std::string_view line) {
  LineText t;
  const size_t first = FirstNonBlank(line);
  if (first == std::string_view::npos) {
    t.text = line;
    return t;
  }
  const std::string_view rest = line.substr(first);
  if (StartsWith(rest, "*>")) {
    t.kind = LineKind::kComment;
    return t;
  }
  if (StartsWith(rest, ">>")) {
    // The D must end the line or stand before a blank, or ">>DEFINE" would be taken for a
    // debugging line.
    if ((rest.size() == 3 || (rest.size() > 3 && IsBlankChar(rest[3]))) &&
        (rest[2] == 'D' || rest[2] == 'd')) {
      t.kind = LineKind::kDebug;
      t.text = WithoutInlineComment(rest.substr(3));
      return t;
    }
    t.kind = LineKind::kDirective;
    Directive(rest);
    return t;
  }
  t.text = WithoutInlineComment(line);
  return t;
}

std::string FormatText(const SourceFacts& facts) {
  return std::string(NameOf(facts.format)) + (facts.format_detected ? " (auto)" : "");
}

// The name comes last and is not fitted to a width, so its length moves no other field.
// FindScannedReading cuts records by the same layout.
std::string ScanFormatRecord(std::string_view name, const SourceFacts& facts) {
  std::string record = Fit(FormatText(facts), scanfmt::kFormatWidth);
  record += ' ';
  record += Fit(facts.encoding, scanfmt::kEncodingWidth);
  record += ' ';
  record += Fit(facts.line_ends, scanfmt::kLineEndsWidth);
  record += ' ';
  record += name;
  return record;
}

std::string DescribeSource(std::string_view name, const SourceFacts& facts) {
  return std::string(name) + ": " + FormatText(facts) + ", " + facts.encoding + ", " +
         facts.line_ends;
}

std::optional<ScannedReading> FindScannedReading(const std::vector<std::string>& scanfmt_lines,
                                                 std::string_view name) {
  using namespace scanfmt;
  for (const std::string& line : scanfmt_lines) {
    const std::string_view record = line;
    // The first record with this name is taken, trailing blanks aside. A record too short to hold
    // a name is passed over, which also keeps the cuts below within the record.
    if (record.size() <= kNameAt || TrimRight(record.substr(kNameAt)) != TrimRight(name)) {
      continue;
    }
    ScannedReading r;
    std::string_view format = record.substr(kFormatAt, kFormatWidth);
    // Cutting at the first blank drops the mark FormatText adds: "fixed (auto)" gives fixed. An
    // unknown name is read as whole.
    r.format = SourceFormatNamed(format.substr(0, format.find(' '))).value_or(SourceFormat::kWhole);
    std::string_view encoding = record.substr(kEncodingAt, kEncodingWidth);
    encoding = encoding.substr(0, encoding.find(' '));
    if (encoding != "latin1") r.encoding = std::string(encoding);
    std::string_view ends = TrimRight(record.substr(kLineEndsAt, kLineEndsWidth));
    constexpr std::string_view kRecords = "records of ";
    // "records of 80" gives 80. At most six digits are accepted, which keeps stoul within its
    // range.
    if (StartsWith(ends, kRecords) && IsAllDigits(ends.substr(kRecords.size())) &&
        ends.size() > kRecords.size() && ends.size() - kRecords.size() <= 6) {
      r.record_length = std::stoul(std::string(ends.substr(kRecords.size())));
    }
    return r;
  }
  return std::nullopt;
}

SourceFormat DetectSourceFormat(const std::vector<std::string>& head_lines, unsigned tab_width) {
  if (tab_width == 0) tab_width = 8;
  std::string expanded;
  size_t lines = 0;
  size_t misfits = 0;
  size_t nonblank = 0;
  size_t numbered = 0;  // lines with six digits in columns 1-6
  for (const std::string& raw : head_lines) {
    const std::string_view l = ExpandTabs(raw, tab_width, expanded);
    const size_t first = FirstNonBlank(l);
    if (first == std::string_view::npos) continue;
    ++nonblank;
    if (l.size() >= kIndicator && IsAllDigits(l.substr(0, kIndicator))) ++numbered;
    const std::string_view rest = l.substr(first);
    if (StartsWith(rest, ">>") || StartsWith(rest, "$")) {
      // A format named before any code is the format of the file.
      if (auto f = DirectiveFormat(rest); f && lines == 0) return *f;
      // A directive from column 7 on fits both formats and is not counted. One further left goes
      // on to the tests below like a line of code.
      if (first >= kIndicator) continue;
    }
    ++lines;
    // Three things speak against fixed format: a "*>" comment before column 7, a column 7 that
    // holds no known indicator, and text past column 80. Text in columns 73 to 80 does not count
    // as a misfit.
    bool misfit = false;
    if (first < kIndicator && StartsWith(rest, "*>")) {
      misfit = true;
    } else if (l.size() > kIndicator && std::strchr(" *-/Dd$", l[kIndicator]) == nullptr) {
      misfit = true;
    } else if (l.size() > kCardWidth && FirstNonBlank(l.substr(kCardWidth)) != std::string::npos) {
      misfit = true;
    }
    // One misfit in 10 lines gives free (10 >= 10), one in 11 gives fixed (10 < 11).
    if (misfit) ++misfits;
  }
  // Sequence numbers are the surest sign of fixed format: a file numbered on nine lines in ten
  // is fixed whatever its indicator column holds (a test suite's marker letters).
  if (nonblank > 0 && numbered * 10 >= nonblank * 9) return SourceFormat::kFixed;
  // A few odd lines do not make a fixed-format file free: at least a tenth must misfit.
  return misfits > 0 && misfits * 10 >= lines ? SourceFormat::kFree : SourceFormat::kFixed;
}

}  // namespace datehunt
