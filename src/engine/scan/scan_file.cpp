#include "engine/scan/scan_file.h"

#include <algorithm>
#include <optional>

#include "engine/scan/term_table.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/open_failure.h"
#include "engine/source/source_format.h"

namespace datehunt {

namespace {

// Whether WORD (upper case) occurs in LINE with its letters compared in upper case.
bool ContainsUpper(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (size_t i = 0; i + word.size() <= line.size(); ++i) {
    size_t k = 0;
    while (k < word.size() && AsciiUpper(line[i + k]) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

// TEXT with the LEVELS of a ReplacingWork applied in order, in BUFFERS.
std::string_view ReplacedByLevels(std::string_view text,
                                  const std::vector<std::vector<Replacement>>& levels,
                                  std::vector<std::string>& buffers) {
  buffers.resize(levels.size());
  for (size_t k = 0; k < levels.size(); ++k) text = ApplyReplacing(text, levels[k], buffers[k]);
  return text;
}

// Moves the word ranges of HIT, found in the text that REPLACE made of a line's text, to that
// text: SPANS are those of each set applied, in the order applied.
void ToTextRanges(const std::vector<std::vector<ReplacedSpan>>& spans, Hit& hit) {
  for (uint32_t i = 0; i < hit.word_count; ++i) {
    WordRange& w = hit.words[i];
    size_t begin = w.start;
    size_t end = size_t{w.start} + w.length;
    for (size_t k = spans.size(); k-- > 0;) {
      begin = OffsetBefore(spans[k], begin, false);
      end = std::max(begin, OffsetBefore(spans[k], end, true));
    }
    w.start = static_cast<uint32_t>(begin);
    w.length = static_cast<uint32_t>(end - begin);
  }
}

}  // namespace

RunSettings SettingsOf(const ScanRequest& request, const TermTable& table) {
  RunSettings s;
  s.table = &table;
  for (const std::string& entry : table.entries) s.hit_entries.push_back(MakeHitEntry(entry));
  s.boxes = request.fuzzy;
  s.comment_column = request.comment_column;
  s.comment_code = request.comment_code;
  // A blank code would make every line with a space at the column a comment line.
  if (s.comment_code[0] == ' ' && s.comment_code[1] == ' ') s.comment_column = 0;
  s.from_environment_division = request.from_environment_division;
  s.source = request.source;
  s.reports = request.reports;
  s.stream = request.hit_stream;
  s.cancel = request.cancel;
  return s;
}

FileScan ScanFile(const std::string& name, const RunSettings& s, LineMatcher& matcher,
                  const CopyWork* work, FileSink& sink, const std::function<size_t()>& flush,
                  const ChunkLines* chunk, const FeedMarks& marks) {
  FileScan result;
  const bool copybook = work != nullptr && work->copybook;
  const int folder_error = marks.folder_error != 0 ? marks.folder_error
                           : work != nullptr       ? work->folder_error
                                                   : 0;
  std::optional<SourceReader> reader;
  int open_error = folder_error;
  if (folder_error != 0) {
  } else if (name.find('\n') != std::string::npos) {
    // A name with a line end in it would break the line-per-record outputs: such a file is
    // listed as one that cannot be opened.
    open_error = kErrorNameHoldsLineEnd;
  } else {
    reader.emplace(name, *s.reading, marks.test_binary);
    open_error = reader->open_error();
  }
  if (!reader || !reader->ok()) {
    result.open_failure = OpenFailureText(name, open_error, folder_error != 0);
    sink.Unreadable(result.open_failure);
    return result;
  }
  if (reader->binary()) {
    result.binary = true;
    return result;
  }
  result.opened = true;
  result.stamp = StampOf(reader->size_at_open(), reader->modified_at_open());
  if (chunk != nullptr && !reader->LimitTo(chunk->offset, chunk->length)) {
    result.read_error = reader->ErrorText(name);
    return result;
  }
  const uint64_t lines_before = chunk != nullptr ? chunk->lines_before : 0;
  SourceFacts& facts = result.facts;
  facts.format = copybook ? work->start.format : s.source.format;
  if (s.source.format == SourceFormat::kAuto && !copybook) {
    facts.format = DetectSourceFormat(reader->HeadLines(kFormatHeadLines), s.source.tab_width);
    facts.format_detected = true;
  }
  facts.encoding = reader->EncodingText();
  facts.line_ends = reader->LinesText();
  const bool formatted = facts.format != SourceFormat::kWhole;
  sink.Begin(facts);
  bool lines_wanted = sink.WantsLines();
  SourceLines source_lines(facts.format, s.source);
  bool environment_seen = copybook && work->start.environment_seen;
  bool division_seen = copybook && work->start.division_seen;
  std::vector<Hit> hits;
  std::vector<Hit> replaced_hits;
  std::vector<std::string> replaced_text;
  // Where the lines are read as COBOL, the REPLACE statements apply to the lines after them.
  CopyParser copies(formatted);
  ReplaceStack replace;
  std::vector<std::string> replace_buffers;
  std::vector<std::vector<ReplacedSpan>> replace_spans;
  // Feeds TEXT, the program text of line LINE_NUMBER, to COPIES: its COPY statements go to the
  // result, its REPLACE statements into REPLACE. True when the line is part of a statement.
  auto statements = [&](uint64_t line_number, std::string_view text) {
    if (!copies.pending() && !CopyParser::MayHoldStatement(text, formatted)) return false;
    bool statement = copies.pending();
    for (const CopyParser::Piece& piece : copies.Feed(line_number, text)) {
      if (piece.replace != nullptr) {
        replace.Apply(*piece.replace);
        statement = true;
      }
      if (piece.copy == nullptr) continue;
      statement = true;
      if (work == nullptr) continue;
      result.copies.push_back({*piece.copy,
                               {formatted ? source_lines.format() : SourceFormat::kWhole,
                                environment_seen, division_seen},
                               replace.sets()});
    }
    return statement || copies.pending();
  };
  std::string_view line;
  const bool matcher_empty = matcher.empty();
  size_t flush_at = kFlushBytes;
  while (reader->Next(line, kMaxSourceLine)) {
    if (Cancelled(s.cancel)) {
      result.cancelled = true;
      return result;
    }
    uint64_t line_number = lines_before + ++result.lines;
    if (reader->cut()) {
      if (result.cut_lines++ == 0) result.first_cut_line = line_number;
    }
    if (lines_wanted) lines_wanted = sink.Line(line);
    // Lines before the gate are not matched, but a COPY among them is followed.
    bool gated = false;
    if (s.from_environment_division && !(environment_seen && division_seen)) {
      if (!environment_seen) environment_seen = ContainsUpper(line, "ENVIRONMENT");
      if (!division_seen) division_seen = ContainsUpper(line, "DIVISION");
      if (!(environment_seen && division_seen)) {
        if (work == nullptr) {
          // Not matched, but still read in its format: a >>SOURCE directive before the gate
          // sets the format of the lines after it, a REPLACE statement the text after it.
          if (formatted) {
            std::optional<std::string_view> program_text = source_lines.MatchedText(line);
            if (program_text && !(s.comment_column > 0 && IsCommentLine(line, s))) {
              (void)statements(line_number, *program_text);
            }
          }
          continue;
        }
        gated = true;
      }
    }
    if (s.comment_column > 0 && IsCommentLine(line, s)) continue;
    if (matcher_empty && work == nullptr) continue;
    std::string_view text = line;
    if (formatted) {
      std::optional<std::string_view> program_text = source_lines.MatchedText(line);
      if (!program_text) continue;
      text = *program_text;
    }
    // The lines of a statement are matched as written; the others as the REPLACE statements in
    // force make them.
    std::string_view matched = text;
    if (work != nullptr || formatted) {
      const bool statement = statements(line_number, text);
      if (work != nullptr && (gated || matcher_empty)) continue;
      if (!statement && !replace.empty()) {
        matched = replace.Replaced(text, replace_buffers, &replace_spans);
      }
    }
    matcher.Match(matched, hits);
    if (matched.data() != text.data()) {
      for (Hit& hit : hits) ToTextRanges(replace_spans, hit);
    }
    if (work != nullptr) {
      for (const Hit& hit : hits) result.hit_lines.push_back({line_number, hit.entry});
      for (const ReplacingWork& r : work->replacing) {
        std::string_view replaced = ReplacedByLevels(text, r.levels, replaced_text);
        if (replaced.data() == text.data()) continue;
        matcher.Match(replaced, replaced_hits);
        for (const Hit& h : replaced_hits) {
          bool before = false;
          for (const Hit& o : hits) before = before || o.entry == h.entry;
          if (!before) {
            result.replaced.push_back(
                {r.inclusion, line_number, h.entry, std::string(replaced), h});
          }
        }
        for (const Hit& o : hits) {
          bool after = false;
          for (const Hit& h : replaced_hits) after = after || o.entry == h.entry;
          if (!after) result.deleted.push_back({r.inclusion, line_number, o.entry});
        }
      }
    }
    if (hits.empty()) continue;
    const std::string_view raw = reader->utf8() ? reader->raw_line() : std::string_view();
    for (Hit& hit : hits) {
      if (formatted) source_lines.ToLineRanges(line, text, {hit.words.data(), hit.word_count});
      sink.AddHit(line_number, hit, line, raw);
    }
    result.hits += hits.size();
    if (sink.held() > flush_at) flush_at = flush();
  }
  if (reader->error() != 0) {
    result.read_error = reader->ErrorText(name);
    return result;
  }
  if (reader->ChangedWhileRead() || (chunk != nullptr && !SameStamp(chunk->stamp, result.stamp))) {
    result.read_error = ChangedError(name);
    return result;
  }
  if (work != nullptr) {
    // A COPY ... REPLACING still open at the end of the file is told.
    for (const CopyParser::Piece& piece : copies.Finish()) {
      if (piece.copy != nullptr) result.copies.push_back({*piece.copy, {}, {}});
    }
  }
  sink.End(result.lines);
  return result;
}

}  // namespace datehunt
