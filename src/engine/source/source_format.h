// How COBOL reads a source line: in fixed format the program text is columns 8-72 and column 7
// marks comment, debugging and continuation lines; in free format "*>" starts a comment that
// runs to the end of the line; ">>SOURCE" directives switch between the two. The scan matches
// only a line's program text; the whole line is what the reports show.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/source/source_line.h"

namespace datehunt {

enum class SourceFormat {
  kWhole,  // the whole line is matched, as without a format
  kFixed,
  kFree,
  kAuto,  // fixed or free, decided for each file from its first lines
};

// "whole", "fixed", "free", "auto"; nullopt for any other name.
std::optional<SourceFormat> SourceFormatNamed(std::string_view name);
std::string_view NameOf(SourceFormat format);

// How a source file is read and which part of each line is matched: the format of its lines,
// the encoding of its bytes and its record length. The defaults read every file as before.
struct SourceOptions {
  SourceFormat format = SourceFormat::kWhole;
  bool debug_lines_comment = false;  // D lines are debugging code (matched) unless set
  unsigned tab_width = 8;            // a tab advances to the next multiple of this column
  std::string encoding;              // empty: the bytes as they are (Latin-1)
  size_t record_length = 0;          // 0: lines end at line ends
};

inline constexpr unsigned kMaxTabWidth = 80;

enum class LineKind {
  kCode,
  kDebug,         // a debugging line: D or d in column 7, or ">>D" in free format
  kContinuation,  // "-" in column 7: the line continues a literal of the line before
  kComment,       // "*" or "/" in column 7, or a line that is only a "*>" comment
  kDirective,     // a compiler directive line (">>...", "$" in column 7)
};

// One line as COBOL reads it: its kind and its program text, without an inline "*>" comment.
struct LineText {
  LineKind kind = LineKind::kCode;
  std::string_view text;  // valid until the next Classify
};

// Classifies the lines of one file in order, following its ">>SOURCE" directives.
class SourceLines {
 public:
  // START is kFixed or kFree.
  SourceLines(SourceFormat start, const SourceOptions& options);

  LineText Classify(std::string_view line);

  // The text of LINE that the scan matches, or nullopt when no part of it is (comments,
  // directives, and debugging lines when they count as comments).
  std::optional<std::string_view> MatchedText(std::string_view line) {
    LineText t = Classify(line);
    if (t.kind == LineKind::kComment || t.kind == LineKind::kDirective) return std::nullopt;
    if (t.kind == LineKind::kDebug && debug_lines_comment_) return std::nullopt;
    return t.text;
  }

  // Turns WORDS, ranges found in TEXT (the MatchedText of LINE, the last line classified), into
  // byte ranges of LINE: TEXT may stand in a copy of LINE with its tabs expanded.
  void ToLineRanges(std::string_view line, std::string_view text, std::span<WordRange> words) const;

  SourceFormat format() const { return format_; }

 private:
  LineText Fixed(std::string_view line);
  LineText Free(std::string_view line);
  void Directive(std::string_view text);

  SourceFormat format_;
  bool debug_lines_comment_;
  unsigned tab_width_;
  std::string expanded_;
};

// What a scan tells of each file it read: the format its lines were read in and how its bytes
// were read.
struct SourceFacts {
  SourceFormat format = SourceFormat::kWhole;
  bool format_detected = false;     // chosen by kAuto
  std::string encoding = "latin1";  // "(auto)" added when it was recognised
  std::string line_ends = "lf";     // "lf", "nl/lf", "cr" or "records of N"
};

// The format as told: "fixed", "fixed (auto)" when auto detection chose it.
std::string FormatText(const SourceFacts& facts);

// The scanfmt.txt record of file NAME: the format (12 columns), the encoding (20), the line
// ends (16), then the whole name.
std::string ScanFormatRecord(std::string_view name, const SourceFacts& facts);
// One line for a person: "NAME: fixed (auto), ibm037 (auto), records of 80".
std::string DescribeSource(std::string_view name, const SourceFacts& facts);

// How to read file NAME as the last scan read it, from the lines of its scanfmt.txt: the
// encoding (empty for Latin-1), the record length and the format its lines were read in.
// Nullopt when NAME is not listed.
struct ScannedReading {
  std::string encoding;
  size_t record_length = 0;
  SourceFormat format = SourceFormat::kWhole;
};
std::optional<ScannedReading> FindScannedReading(const std::vector<std::string>& scanfmt_lines,
                                                 std::string_view name);

// The format of a file that begins with HEAD_LINES: the one its first >>SOURCE directive names
// before any code; else fixed when at least 90% of its non-blank lines have six digits in
// columns 1-6, whatever column 7 holds; else free when a tenth of its lines do not keep the
// fixed columns (an indicator column holding other than " *-/Dd$", a "*>" or text starting in
// columns 1-6, text past column 80); else fixed.
SourceFormat DetectSourceFormat(const std::vector<std::string>& head_lines, unsigned tab_width);

}  // namespace datehunt
