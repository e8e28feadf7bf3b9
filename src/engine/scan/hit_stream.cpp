#include "engine/scan/hit_stream.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "engine/formats/json_writer.h"
#include "engine/scan/term_table.h"
#include "engine/shell/csv_field.h"
#include "engine/shell/utf8.h"
#include "engine/source/source_reader.h"

namespace datehunt {

namespace {

void AppendNumber(std::string& out, uint64_t n) {
  // to_chars: the digits of %llu without the locale and the format string of snprintf, which
  // cost more than the rest of a record's numbers.
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// A hit's word ranges as byte offsets [begin, end) of the line, in line order, each range once.
struct LineRange {
  uint32_t begin = 0;
  uint32_t end = 0;
};
// The array is as large as the one in Hit, so a hit whose word_count keeps within kEvaluatedWords
// fits without allocation. front() may be used only when count is not 0.
struct LineWords {
  std::array<LineRange, kEvaluatedWords> ranges{};
  size_t count = 0;
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  const LineRange& operator[](size_t i) const { return ranges[i]; }
  const LineRange& front() const { return ranges[0]; }
  const LineRange* begin() const { return ranges.data(); }
  const LineRange* end() const { return ranges.data() + count; }
};

LineWords InLineOrder(const Hit& hit, size_t line_size) {
  LineWords words;
  for (uint32_t i = 0; i < hit.word_count; ++i) {
    // The matcher reads the line with one space added; a range stays within the line as read.
    const size_t start = std::min<size_t>(hit.words[i].start, line_size);
    // The sum is taken in size_t, so start plus length cannot wrap at 32 bits. In a line of 10
    // bytes, a word at 8 with length 3 becomes [8, 10).
    const size_t end =
        std::min<size_t>(size_t{hit.words[i].start} + hit.words[i].length, line_size);
    words.ranges[words.count++] = {static_cast<uint32_t>(start), static_cast<uint32_t>(end)};
  }
  LineRange* first = words.ranges.data();
  std::sort(first, first + words.count, [](const LineRange& a, const LineRange& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
  });
  auto same = [](const LineRange& a, const LineRange& b) {
    return a.begin == b.begin && a.end == b.end;
  };
  // unique drops only neighbours that are equal, which is why the sort compares the ends as well.
  // Ranges that merely overlap are all kept.
  words.count = static_cast<size_t>(std::unique(first, first + words.count, same) - first);
  return words;
}

// The start of a JSON Lines match record, up to and with its "line" key: the path (PATH_JSON,
// already a JSON value), the line number, the entry and the submatches WORDS of LINE.
void AppendMatchHead(std::string& o, std::string_view path_json, uint64_t line_number,
                     std::string_view entry_text, std::string_view line, const LineWords& words) {
  // Leaves both the record and its data object open: the caller has to add the value of "line",
  // whatever keys follow, and the two closing braces.
  o.append("{\"type\":\"match\",\"data\":{\"path\":");
  o.append(path_json);
  o.append(",\"line_number\":");
  AppendNumber(o, line_number);
  o.append(",\"entry\":");
  AppendJsonData(o, entry_text);
  o.append(",\"submatches\":[");
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) o.push_back(',');
    o.append("{\"match\":");
    AppendJsonData(o, line.substr(words[i].begin, words[i].end - words[i].begin));
    o.append(",\"start\":");
    AppendNumber(o, words[i].begin);
    o.append(",\"end\":");
    AppendNumber(o, words[i].end);
    o.push_back('}');
  }
  o.append("],\"line\":");
}

// ,"KEY":"STATE" when a baseline gave the hit a state.
void AppendState(std::string& o, std::string_view key, std::string_view state) {
  // An empty state means there is no baseline, and the key is then left out altogether. Key and
  // state go in without escaping, so they must be plain words such as "new".
  if (state.empty()) return;
  o.append(",\"");
  o.append(key);
  o.append("\":\"");
  o.append(state);
  o.push_back('"');
}

// The start of a SARIF result, up to its "locations" key: its rule and its message.
void AppendSarifHead(std::string& o, std::string_view entry_text, uint64_t rule_index,
                     std::string_view message) {
  o.append(",\n{\"ruleId\":");
  AppendJsonString(o, entry_text, JsonEscaping::kLatin1);
  o.append(",\"ruleIndex\":");
  AppendNumber(o, rule_index);
  o.append(",\"level\":\"note\",\"message\":{\"text\":");
  AppendJsonString(o, message, JsonEscaping::kLatin1);
  o.push_back('}');
}

// The end of a SARIF result: its fingerprint, its baseline state and the closing brace.
void AppendSarifTail(std::string& o, std::string_view fingerprint, std::string_view state) {
  o.append(",\"partialFingerprints\":{\"");
  o.append(kSarifFingerprintKey);
  o.append("\":\"");
  o.append(fingerprint);
  o.append("\"}");
  AppendState(o, "baselineState", state);
  o.push_back('}');
}

// The characters of LINE before byte OFFSET, plus one: a SARIF column. A valid UTF-8 sequence
// is one character, and so is any other byte (a Latin-1 character, as the SARIF text shows it).
uint64_t Column(std::string_view line, size_t offset) {
  uint64_t column = 1;
  for (size_t i = 0; i < offset && i < line.size(); ++column) {
    i += std::max<size_t>(Utf8Length(line, i), 1);
  }
  return column;
}

// A rule's name for a person: "Find" and the words of ENTRY, each with its first letter in
// upper case and the rest in lower case ("DATE-OF-BIRTH": FindDateOfBirth), so that it is
// never the entry itself, the rule's id.
std::string RuleName(std::string_view entry) {
  std::string name = "Find";
  bool word_start = true;
  for (char c : entry) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9')) {
      word_start = true;
      continue;
    }
    if (letter) c = static_cast<char>(word_start ? c & ~0x20 : c | 0x20);
    name.push_back(c);
    word_start = false;
  }
  return name;
}

// PATH percent-encoded as a URI path: unreserved characters and '/' as they are.
std::string UriPath(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : path) {
    // Each byte outside the unreserved set is encoded by itself, so "a b.cbl" becomes "a%20b.cbl"
    // and a two-byte UTF-8 letter becomes two escapes. The result is plain ASCII.
    unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~' || c == '/') {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace

std::string FileUri(std::string_view absolute_path) {
  // A Windows path starts with its drive, C:/...: the URI path is /C:/..., the colon kept.
  const bool drive = absolute_path.size() >= 2 && absolute_path[1] == ':' &&
                     ((absolute_path[0] >= 'A' && absolute_path[0] <= 'Z') ||
                      (absolute_path[0] >= 'a' && absolute_path[0] <= 'z'));
  if (!drive) return "file://" + UriPath(absolute_path);
  return "file:///" + std::string(absolute_path.substr(0, 2)) + UriPath(absolute_path.substr(2));
}

namespace {

// Where file NAME stands for fingerprints and SARIF: its path relative to ROOT (absolute when
// it lies outside) and its URI, relative to the source root when RELATIVE is set.
struct Located {
  std::string relative;
  std::string uri;
  bool uri_relative = false;
};

Located Locate(const std::string& root, std::string_view name) {
  Located l;
  l.relative = FingerprintPath(root, name, &l.uri_relative);
  l.uri = l.uri_relative ? UriPath(l.relative) : FileUri(l.relative);
  return l;
}

void AppendArtifact(std::string& o, const Located& l) {
  o.append("{\"uri\":");
  AppendJsonString(o, l.uri);
  if (l.uri_relative) o.append(",\"uriBaseId\":\"%SRCROOT%\"");
  o.push_back('}');
}

}  // namespace

// The records of one file's hit that every format is made of.
struct HitStream::MatchFields {
  const FileHits& file;
  uint64_t line_number;
  uint32_t entry;
  const std::string& entry_text;
  std::string_view shown;  // the line as the records give it
  const LineWords& words;
  const std::string& fingerprint;
  std::string_view state;  // against a baseline: "new" or "unchanged"; else empty
};

// The parts of a hit only under REPLACING that every format is made of.
struct HitStream::ReplacedFields {
  const ReplacedStreamHit& r;
  const Located& at;    // the file of the COPY statement
  const Located& book;  // the copybook
  const std::string& entry_text;
  const std::string& fingerprint;
  std::string_view state;
  const LineWords& words;
  std::string_view line;
};

// One output format of the stream: the bytes of each of its records. The stream holds one, chosen
// by its settings when it is made; a record a format does not have is left empty.
class HitStream::StreamFormat {
 public:
  explicit StreamFormat(HitStream& s) : s_(s) {}
  virtual ~StreamFormat() = default;
  StreamFormat(const StreamFormat&) = delete;
  StreamFormat& operator=(const StreamFormat&) = delete;

  // The head of the output, for the run's search TABLE.
  virtual std::string Head(const TermTable& table) = 0;
  // The name of a file as the format's records quote it again and again.
  virtual void PathData(std::string& out, std::string_view name) {
    (void)out;
    (void)name;
  }
  // File F is open and read in FORMAT and ENCODING with LINE_ENDS.
  virtual void FileBegin(std::string& o, const FileHits& f, std::string_view format,
                         std::string_view encoding, std::string_view line_ends) {
    (void)o;
    (void)f;
    (void)format;
    (void)encoding;
    (void)line_ends;
  }
  // The line SHOWN as each hit record on it quotes it.
  virtual void QuoteLine(std::string& o, std::string_view shown) = 0;
  virtual void Match(std::string& o, const MatchFields& m) = 0;
  // File NAME was read to its end, LINES lines with HITS hits.
  virtual void FileEnd(std::string& o, std::string_view name, uint64_t lines, uint64_t hits) {
    (void)o;
    (void)name;
    (void)lines;
    (void)hits;
  }
  // File F could not be opened.
  virtual void FileUnreadable(std::string& o, const FileHits& f) {
    (void)o;
    (void)f;
  }
  // A file was not scanned, for REASON.
  virtual void NotScanned(std::string_view reason) { (void)reason; }
  // File NAME was opened but could not be read to its end (BEGUN: its begin record is written).
  virtual void FileFailed(std::string& o, std::string_view name, std::string_view reason,
                          bool begun) {
    (void)o;
    (void)name;
    (void)reason;
    (void)begun;
  }
  virtual void Replaced(std::string& o, const ReplacedFields& m) {
    (void)o;
    (void)m;
  }
  // With a baseline, after the run's last file: its hits not found again.
  virtual void Absent() {}
  // The tail of the output with the run's TOTALS; ELAPSED in seconds.
  virtual void Tail(std::string& tail, const ScanTotals& totals, double elapsed) {
    (void)tail;
    (void)totals;
    (void)elapsed;
  }

 protected:
  HitStream& s_;
};

// JSON Lines: a begin record, a match record for each hit and an end record for each file, and
// a summary record.
class HitStream::JsonLinesFormat final : public StreamFormat {
 public:
  using StreamFormat::StreamFormat;
  std::string Head(const TermTable&) override { return {}; }
  void PathData(std::string& out, std::string_view name) override { AppendJsonData(out, name); }
  void FileBegin(std::string& o, const FileHits& f, std::string_view format,
                 std::string_view encoding, std::string_view line_ends) override {
    o.append("{\"type\":\"begin\",\"data\":{\"path\":");
    o.append(f.path_json_);
    o.append(",\"format\":");
    AppendJsonString(o, format);
    o.append(",\"encoding\":");
    AppendJsonString(o, encoding);
    o.append(",\"line_ends\":");
    AppendJsonString(o, line_ends);
    o.append("}}\n");
  }
  void QuoteLine(std::string& o, std::string_view shown) override { AppendJsonData(o, shown); }
  void Match(std::string& o, const MatchFields& m) override {
    AppendMatchHead(o, m.file.path_json_, m.line_number, m.entry_text, m.shown, m.words);
    o.append(m.file.line_text_);
    o.append(",\"fingerprint\":\"");
    o.append(m.fingerprint);
    o.push_back('"');
    o.append(m.file.included_by_);
    AppendState(o, "baseline_state", m.state);
    o.append("}}\n");
  }
  void FileEnd(std::string& o, std::string_view name, uint64_t lines, uint64_t hits) override {
    o.append("{\"type\":\"end\",\"data\":{\"path\":");
    AppendJsonData(o, name);
    o.append(",\"lines\":");
    AppendNumber(o, lines);
    o.append(",\"hits\":");
    AppendNumber(o, hits);
    o.append("}}\n");
  }
  void FileUnreadable(std::string& o, const FileHits& f) override {
    o.append("{\"type\":\"begin\",\"data\":{\"path\":");
    o.append(f.path_json_);
    o.append("}}\n");
    o.append("{\"type\":\"end\",\"data\":{\"path\":");
    AppendJsonData(o, f.name_);
    o.append(",\"error\":\"cannot be opened\"}}\n");
  }
  void FileFailed(std::string& o, std::string_view name, std::string_view reason,
                  bool begun) override {
    if (!begun) {
      o.append("{\"type\":\"begin\",\"data\":{\"path\":");
      AppendJsonData(o, name);
      o.append("}}\n");
    }
    o.append("{\"type\":\"end\",\"data\":{\"path\":");
    AppendJsonData(o, name);
    o.append(",\"error\":");
    AppendJsonString(o, reason, JsonEscaping::kLatin1);
    o.append("}}\n");
  }
  void Replaced(std::string& o, const ReplacedFields& m) override {
    const ReplacedStreamHit& r = m.r;
    const std::string& entry_text = m.entry_text;
    const std::string& fingerprint = m.fingerprint;
    const std::string_view state = m.state;
    const LineWords& words = m.words;
    const std::string_view line = m.line;
    std::string path_json;
    AppendJsonData(path_json, r.path);
    AppendMatchHead(o, path_json, r.line_number, entry_text, line, words);
    AppendJsonData(o, line);
    o.append(",\"fingerprint\":\"");
    o.append(fingerprint);
    o.append("\",\"replaced_from\":{\"copybook\":");
    AppendJsonData(o, r.copybook);
    o.append(",\"line_number\":");
    AppendNumber(o, r.copybook_line);
    o.push_back('}');
    if (!r.included_by.empty()) {
      o.append(",\"included_by\":[");
      for (size_t i = 0; i < r.included_by.size(); ++i) {
        if (i > 0) o.push_back(',');
        AppendJsonData(o, r.included_by[i]);
      }
      o.push_back(']');
    }
    AppendState(o, "baseline_state", state);
    o.append("}}\n");
  }
  void Tail(std::string& tail, const ScanTotals& totals, double elapsed) override {
    tail.append("{\"type\":\"summary\",\"data\":{\"files\":");
    AppendNumber(tail, totals.files_listed);
    tail.append(",\"files_scanned\":");
    AppendNumber(tail, totals.files_scanned);
    tail.append(",\"lines\":");
    AppendNumber(tail, totals.lines);
    tail.append(",\"hits\":");
    AppendNumber(tail, s_.totals_.hits);
    tail.append(",\"distinct_lines\":");
    AppendNumber(tail, s_.totals_.distinct_lines);
    if (s_.copybooks_) {
      tail.append(",\"replaced_hits\":");
      AppendNumber(tail, s_.totals_.replaced_hits);
    }
    if (s_.settings_.baseline != nullptr) {
      tail.append(",\"new\":");
      AppendNumber(tail, s_.totals_.new_hits);
      tail.append(",\"unchanged\":");
      AppendNumber(tail, s_.totals_.unchanged);
      tail.append(",\"absent\":");
      AppendNumber(tail, s_.totals_.absent);
    }
    if (s_.copybooks_) {
      tail.append(",\"programs\":[");
      for (size_t i = 0; i < s_.programs_.size(); ++i) {
        const ProgramCopyFigures& f = s_.programs_[i].figures;
        if (i > 0) tail.push_back(',');
        tail.append("{\"path\":");
        AppendJsonData(tail, s_.programs_[i].path);
        tail.append(",\"hits\":");
        AppendNumber(tail, f.hits);
        tail.append(",\"distinct_lines\":");
        AppendNumber(tail, f.distinct_lines);
        tail.append(",\"copybook_hits\":");
        AppendNumber(tail, f.copybook_hits);
        tail.append(",\"replaced_hits\":");
        AppendNumber(tail, f.replaced_hits);
        tail.append(",\"copybook_distinct_lines\":");
        AppendNumber(tail, f.copybook_distinct_lines);
        tail.push_back('}');
      }
      tail.push_back(']');
    }
    if (s_.settings_.elapsed) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.3f", elapsed);
      tail.append(",\"elapsed_seconds\":");
      tail.append(seconds);
    }
    tail.append("}}\n");
  }
};

// SARIF 2.1.0: one run with a rule for each entry and a result for each hit.
class HitStream::SarifFormat final : public StreamFormat {
 public:
  using StreamFormat::StreamFormat;
  std::string Head(const TermTable& table) override {
    std::string head;
    head =
        "{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\",\"version\":\"2.1.0\","
        "\"runs\":[{\"tool\":{\"driver\":{\"name\":";
    AppendJsonString(head, s_.settings_.tool_name);
    head.append(",\"version\":");
    AppendJsonString(head, s_.settings_.tool_version);
    if (!s_.settings_.information_uri.empty()) {
      head.append(",\"informationUri\":");
      AppendJsonString(head, s_.settings_.information_uri, JsonEscaping::kLatin1);
    }
    head.append(",\"rules\":[");
    // One rule per distinct entry; an entry listed twice shares its rule. Names that two
    // entries would share are told apart by a number.
    std::unordered_map<std::string, uint32_t>& rules = s_.rule_by_entry_;
    std::unordered_set<std::string> names;
    s_.rule_of_entry_.assign(table.entries.size(), 0);
    for (size_t i = 0; i < table.entries.size(); ++i) {
      const std::string& e = table.entries[i];
      auto [it, added] = rules.emplace(e, static_cast<uint32_t>(rules.size()));
      s_.rule_of_entry_[i] = it->second;
      if (!added) continue;
      if (it->second > 0) head.push_back(',');
      head.append("\n{\"id\":");
      AppendJsonString(head, e, JsonEscaping::kLatin1);
      std::string name = RuleName(e);
      for (uint32_t n = 2; names.count(name) > 0; ++n) name = RuleName(e) + std::to_string(n);
      names.insert(name);
      head.append(",\"name\":");
      AppendJsonString(head, name, JsonEscaping::kLatin1);
      head.append(",\"shortDescription\":{\"text\":");
      AppendJsonString(head, "Lines that hold the search entry " + e, JsonEscaping::kLatin1);
      head.append("}}");
    }
    head.append("]}},\"originalUriBaseIds\":{\"%SRCROOT%\":{\"uri\":");
    AppendJsonString(head, FileUri(s_.root_), JsonEscaping::kLatin1);
    head.append("}},\"columnKind\":\"unicodeCodePoints\",\"results\":[");
    return head;
  }
  void QuoteLine(std::string& o, std::string_view shown) override {
    AppendJsonString(o, shown, JsonEscaping::kLatin1);
  }
  void Match(std::string& o, const MatchFields& m) override {
    AppendSarifHead(o, m.entry_text, s_.rule_of_entry_[m.entry], "Found --> " + m.entry_text);
    o.append(",\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":");
    AppendJsonString(o, m.file.uri_);
    if (m.file.uri_relative_) o.append(",\"uriBaseId\":\"%SRCROOT%\"");
    o.append("},\"region\":{\"startLine\":");
    AppendNumber(o, m.line_number);
    if (!m.words.empty()) {
      o.append(",\"startColumn\":");
      AppendNumber(o, Column(m.shown, m.words.front().begin));
      o.append(",\"endColumn\":");
      uint32_t end = 0;
      for (const LineRange& w : m.words) end = std::max(end, w.end);
      AppendNumber(o, Column(m.shown, end));
    }
    o.append(",\"snippet\":{\"text\":");
    o.append(m.file.line_text_);
    o.append("}}}}]");
    AppendSarifTail(o, m.fingerprint, m.state);
  }
  void NotScanned(std::string_view reason) override { s_.not_scanned_.emplace_back(reason); }
  void Replaced(std::string& o, const ReplacedFields& m) override {
    const ReplacedStreamHit& r = m.r;
    const Located& at = m.at;
    const Located& book = m.book;
    const std::string& entry_text = m.entry_text;
    const std::string& fingerprint = m.fingerprint;
    const std::string_view state = m.state;
    AppendSarifHead(o, entry_text, s_.rule_of_entry_[r.hit.entry],
                    "Found --> " + entry_text + " only under the REPLACING of this COPY, in " +
                        r.copybook + " line " + std::to_string(r.copybook_line) + ": " + r.text);
    o.append(",\"locations\":[{\"physicalLocation\":{\"artifactLocation\":");
    AppendArtifact(o, at);
    o.append(",\"region\":{\"startLine\":");
    AppendNumber(o, r.line_number);
    o.append("}}}],\"relatedLocations\":[{\"id\":0,\"physicalLocation\":{\"artifactLocation\":");
    AppendArtifact(o, book);
    o.append(",\"region\":{\"startLine\":");
    AppendNumber(o, r.copybook_line);
    o.append("}},\"message\":{\"text\":");
    AppendJsonString(o, "The copybook line, as replaced: " + r.text, JsonEscaping::kLatin1);
    o.append("}}]");
    AppendSarifTail(o, fingerprint, state);
  }
  void Absent() override { s_.AbsentResults(); }
  void Tail(std::string& tail, const ScanTotals&, double) override {
    tail.append("\n],\"invocations\":[{\"executionSuccessful\":");
    tail.append(s_.not_scanned_.empty() ? "true" : "false");
    if (!s_.not_scanned_.empty()) {
      tail.append(",\"toolExecutionNotifications\":[");
      for (size_t i = 0; i < s_.not_scanned_.size(); ++i) {
        if (i > 0) tail.push_back(',');
        tail.append("{\"level\":\"error\",\"message\":{\"text\":");
        AppendJsonString(tail, s_.not_scanned_[i], JsonEscaping::kLatin1);
        tail.append("}}");
      }
      tail.push_back(']');
    }
    tail.append("}]}]}\n");
    s_.first_result_ = false;
  }
};

// RFC 4180 CSV: a heading row and a row for each hit.
class HitStream::CsvFormat final : public StreamFormat {
 public:
  using StreamFormat::StreamFormat;
  std::string Head(const TermTable&) override {
    std::string head;
    head = "path,line,entry,column,text,fingerprint";
    if (s_.settings_.baseline != nullptr) head += ",baseline_state";
    head += "\r\n";
    return head;
  }
  void QuoteLine(std::string& o, std::string_view shown) override { AppendRfc4180Field(o, shown); }
  void Match(std::string& o, const MatchFields& m) override {
    AppendRfc4180Field(o, m.file.name_);
    o.push_back(',');
    AppendNumber(o, m.line_number);
    o.push_back(',');
    AppendRfc4180Field(o, m.entry_text);
    o.push_back(',');
    if (!m.words.empty()) AppendNumber(o, Column(m.shown, m.words.front().begin));
    o.push_back(',');
    o.append(m.file.line_text_);
    o.push_back(',');
    o.append(m.fingerprint);
    if (!m.state.empty()) {
      o.push_back(',');
      o.append(m.state);
    }
    o.append("\r\n");
  }
};

HitStream::HitStream(HitStreamSettings settings, std::function<bool(std::string_view)> write)
    : settings_(std::move(settings)), write_(std::move(write)) {
  root_ = SourceRootOf(settings_.source_root);
  if (settings_.baseline != nullptr) matched_.assign(settings_.baseline->size(), false);
  switch (settings_.format) {
    case HitFormat::kJsonLines:
      format_ = std::make_unique<JsonLinesFormat>(*this);
      break;
    case HitFormat::kSarif:
      format_ = std::make_unique<SarifFormat>(*this);
      break;
    case HitFormat::kCsv:
      format_ = std::make_unique<CsvFormat>(*this);
      break;
  }
  // Only a SARIF result follows a comma.
  first_result_ = settings_.format == HitFormat::kSarif;
}

HitStream::~HitStream() = default;

void HitStream::Begin(const TermTable& table) {
  table_ = &table;
  Write(format_->Head(table));
}

HitStream::FileHits::FileHits(const HitStream& stream, std::string_view name,
                              StreamFileRecords& out)
    : stream_(stream), name_(name), out_(out) {
  Located l = Locate(stream.root_, name);
  fingerprints_ = FileFingerprints(l.relative);
  uri_ = std::move(l.uri);
  uri_relative_ = l.uri_relative;
  stream.format_->PathData(path_json_, name_);
}

void HitStream::FileHits::Opened(std::string_view format, std::string_view encoding,
                                 std::string_view line_ends) {
  stream_.format_->FileBegin(out_.text, *this, format, encoding, line_ends);
}

void HitStream::FileHits::ReadAs(SourceFormat format) {
  switch (FingerprintAreaOf(format)) {
    case FingerprintArea::kColumns7To72:
      Decide(true);
      break;
    case FingerprintArea::kWholeLine:
      Decide(false);
      break;
    case FingerprintArea::kDecidedByLines:
      break;
  }
}

namespace {

// The hits kept in memory until a file's decision, and its records, grow to about this size
// before they are spilled or handed on.
constexpr size_t kKeptHitBytes = 256 << 10;

// The record of a hit kept until its file's decision: its line number, its entry, its words,
// and the line and its raw bytes, each after its size.
template <typename T>
void Put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
template <typename T>
bool Take(std::string_view bytes, size_t& at, T& value) {
  if (bytes.size() - at < sizeof value) return false;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  at += sizeof value;
  return true;
}
bool TakeText(std::string_view bytes, size_t& at, std::string_view& text) {
  uint32_t size = 0;
  if (!Take(bytes, at, size) || bytes.size() - at < size) return false;
  text = bytes.substr(at, size);
  at += size;
  return true;
}

}  // namespace

void HitStream::FileHits::Keep(uint64_t line_number, const datehunt::Hit& hit,
                               std::string_view line, std::string_view raw, bool has_raw) {
  Put(pending_, line_number);
  Put(pending_, hit.entry);
  Put(pending_, hit.word_count);
  for (uint32_t i = 0; i < hit.word_count; ++i) Put(pending_, hit.words[i]);
  Put(pending_, static_cast<uint32_t>(line.size()));
  pending_.append(line);
  Put(pending_, static_cast<uint8_t>(has_raw));
  Put(pending_, static_cast<uint32_t>(raw.size()));
  pending_.append(raw);
  // Past the size of a flush they wait in a temporary file; without one, in memory.
  if (pending_.size() >= kKeptHitBytes && pending_spill_.Write(pending_)) pending_.clear();
}

void HitStream::FileHits::FormatKept(std::string_view bytes, size_t& at) {
  for (;;) {
    size_t next = at;
    uint64_t line_number = 0;
    datehunt::Hit hit;
    uint8_t has_raw = 0;
    std::string_view line;
    std::string_view raw;
    if (!Take(bytes, next, line_number) || !Take(bytes, next, hit.entry) ||
        !Take(bytes, next, hit.word_count) || hit.word_count > hit.words.size()) {
      return;
    }
    bool whole = true;
    for (uint32_t i = 0; i < hit.word_count && whole; ++i) whole = Take(bytes, next, hit.words[i]);
    if (!whole || !TakeText(bytes, next, line) || !Take(bytes, next, has_raw) ||
        !TakeText(bytes, next, raw)) {
      return;
    }
    at = next;
    Format(line_number, hit, line, raw, has_raw != 0);
    // The records made of the hits that waited are handed on as they grow, in pieces of the size
    // they were kept in (more where the flush could not take them).
    if (flush_ != nullptr && out_.text.size() > flush_at_) {
      flush_at_ = std::min((*flush_)(), out_.text.size() + kKeptHitBytes);
    }
  }
}

void HitStream::FileHits::Decide(bool fixed) {
  fixed_ = fixed;
  decided_ = true;
  flush_at_ = out_.text.size() + kKeptHitBytes;
  // Room for a piece and the record that passes its size, taken once.
  if (!pending_.empty() || !pending_spill_.empty()) out_.text.reserve(flush_at_ + (64 << 10));
  if (!pending_spill_.empty()) {
    // The records in the temporary file, then those after them in memory.
    std::string carry;
    pending_spill_.CopyTo([&](std::string_view piece) {
      carry.append(piece);
      size_t at = 0;
      FormatKept(carry, at);
      carry.erase(0, at);
    });
    if (pending_spill_.failed() || !carry.empty()) out_.spill_failed = true;
    pending_spill_.Reset();
  }
  size_t at = 0;
  FormatKept(pending_, at);
  std::string().swap(pending_);
}

void HitStream::FileHits::AddHit(uint64_t line_number, const datehunt::Hit& hit,
                                 std::string_view line, std::string_view raw) {
  ++out_.hits;
  if (line_number != last_line_) ++out_.distinct_lines;
  last_line_ = line_number;
  const bool has_raw = raw.data() != nullptr;
  // A fixed-format file is known only at its end; its hits wait until then.
  if (!decided_) {
    Keep(line_number, hit, line, raw, has_raw);
  } else {
    Format(line_number, hit, line, raw, has_raw);
  }
}

// Format copies this text into each JSON Lines record as it writes it, so the list has to be set
// before the hits are formatted; waiting hits take the value in force when Decide is called. The
// other formats do not write it.
void HitStream::FileHits::IncludedBy(const std::vector<std::string>& programs) {
  included_by_.clear();
  if (programs.empty()) return;
  included_by_.append(",\"included_by\":[");
  for (size_t i = 0; i < programs.size(); ++i) {
    if (i > 0) included_by_.push_back(',');
    AppendJsonData(included_by_, programs[i]);
  }
  included_by_.push_back(']');
}

void HitStream::FileHits::Format(uint64_t line_number, const datehunt::Hit& hit,
                                 std::string_view line, std::string_view raw, bool has_raw) {
  const HitStreamSettings& settings = stream_.settings_;
  const uint32_t entry = hit.entry;
  const std::string& entry_text = stream_.table_->entries[entry];
  // The fingerprint is made of the decoded text; the records give the line as in the file.
  const std::string_view shown = has_raw ? raw : line;
  if (line_number != text_of_line_) {
    text_of_line_ = line_number;
    FingerprintText(line, fixed_, text_);
    line_text_.clear();
    stream_.format_->QuoteLine(line_text_, shown);
  }
  const std::string fingerprint = fingerprints_.Next(entry_text, text_);
  std::string_view state;
  if (settings.baseline != nullptr) {
    int64_t found = settings.baseline->Find(fingerprint);
    if (found >= 0) {
      ++out_.unchanged;
      out_.matched.push_back(static_cast<uint32_t>(found));
      state = "unchanged";
    } else {
      ++out_.new_hits;
      state = "new";
    }
  }
  LineWords words = InLineOrder(hit, line.size());
  if (has_raw) {
    for (size_t i = 0; i < words.count; ++i) {
      words.ranges[i] = {static_cast<uint32_t>(Utf8Offset(raw, words.ranges[i].begin)),
                         static_cast<uint32_t>(Utf8Offset(raw, words.ranges[i].end))};
    }
  }
  stream_.format_->Match(out_.text,
                         {*this, line_number, entry, entry_text, shown, words, fingerprint, state});
}

void HitStream::FileHits::FinishChunk(bool fixed, Carry& carry) {
  if (carry.fingerprints) fingerprints_ = std::move(*carry.fingerprints);
  Decide(fixed);
  carry.hits += out_.hits;
  if (last_) stream_.format_->FileEnd(out_.text, name_, lines_before_ + lines_, carry.hits);
  carry.fingerprints = std::move(fingerprints_);
}

void HitStream::FileHits::End(uint64_t lines) {
  if (chunk_) {
    lines_ = lines;
    return;
  }
  if (!decided_) Decide(fixed_);
  stream_.format_->FileEnd(out_.text, name_, lines, out_.hits);
}

void HitStream::FileHits::Unreadable(std::string_view text) {
  out_.unreadable = true;
  out_.unreadable_text = std::string(text);
  stream_.format_->FileUnreadable(out_.text, *this);
}

void HitStream::Write(std::string_view bytes) {
  if (bytes.empty() || !ok_) return;
  // Every SARIF result follows a comma; the first of the run has none to follow.
  if (first_result_ && bytes[0] == ',') {
    bytes.remove_prefix(1);
    first_result_ = false;
  }
  if (!write_(bytes)) ok_ = false;
}

void HitStream::FileDone(const StreamFileRecords& records) {
  ++totals_.files_listed;
  totals_.hits += records.hits;
  totals_.distinct_lines += records.distinct_lines;
  totals_.new_hits += records.new_hits;
  if (records.unreadable) {
    ++totals_.files_unreadable;
    format_->NotScanned(records.unreadable_text);
  }
  for (uint32_t i : records.matched) {
    if (!matched_[i]) {
      matched_[i] = true;
      ++totals_.unchanged;
    }
  }
}

void HitStream::FileFailed(std::string_view name, std::string_view reason, bool begun) {
  ++totals_.files_listed;
  ++totals_.files_unreadable;
  format_->NotScanned(reason);
  std::string o;
  format_->FileFailed(o, name, reason, begun);
  Write(o);
}

void HitStream::CopybookResults(const std::vector<ReplacedStreamHit>& replaced,
                                std::vector<ProgramStreamFigures> programs) {
  copybooks_ = true;
  programs_ = std::move(programs);
  // A replaced hit is told by its COPY statement and the copybook line it comes from; it is
  // counted among the hits of that file with the same entry, copybook and text.
  std::unordered_map<std::string, uint64_t> occurrences;
  std::string text;
  std::string key;
  for (const ReplacedStreamHit& r : replaced) {
    if (r.hit.entry >= table_->entries.size()) continue;
    const std::string& entry_text = table_->entries[r.hit.entry];
    const Located at = Locate(root_, r.path);
    const Located book = Locate(root_, r.copybook);
    text = "COPY " + book.relative + "\n";
    text += FingerprintText(r.text, false);
    key = at.relative + '\0' + entry_text + '\0' + text;
    const std::string fingerprint = Fingerprint(at.relative, entry_text, text, occurrences[key]++);
    std::string_view state;
    if (settings_.baseline != nullptr) {
      int64_t found = settings_.baseline->Find(fingerprint);
      if (found >= 0) {
        if (!matched_[static_cast<size_t>(found)]) {
          matched_[static_cast<size_t>(found)] = true;
          ++totals_.unchanged;
        }
        state = "unchanged";
      } else {
        ++totals_.new_hits;
        state = "new";
      }
    }
    ++totals_.replaced_hits;
    const LineWords words = InLineOrder(r.hit, r.text.size());
    const std::string_view line = r.text;
    std::string o;
    format_->Replaced(o, {r, at, book, entry_text, fingerprint, state, words, line});
    Write(o);
  }
}

void HitStream::AbsentResults() {
  const Baseline& baseline = *settings_.baseline;
  std::string o;
  for (size_t i = 0; i < baseline.size(); ++i) {
    if (matched_[i]) continue;
    const Baseline::Hit& h = baseline.hit(i);
    o.clear();
    o.append(",\n{");
    if (!h.entry.empty()) {
      o.append("\"ruleId\":");
      AppendJsonString(o, h.entry, JsonEscaping::kLatin1);
      if (auto rule = rule_by_entry_.find(h.entry); rule != rule_by_entry_.end()) {
        o.append(",\"ruleIndex\":");
        AppendNumber(o, rule->second);
      }
      o.push_back(',');
    }
    o.append("\"level\":\"note\",\"message\":{\"text\":");
    AppendJsonString(o, "Found --> " + h.entry + " in the baseline, not found again",
                     JsonEscaping::kLatin1);
    o.push_back('}');
    if (!h.path.empty()) {
      Located at;
      if (h.from_sarif) {
        at.uri = h.path;
        at.uri_relative = h.uri_relative;
      } else {
        at = Locate(root_, h.path);
      }
      o.append(",\"locations\":[{\"physicalLocation\":{\"artifactLocation\":");
      AppendArtifact(o, at);
      if (h.line > 0) {
        o.append(",\"region\":{\"startLine\":");
        AppendNumber(o, h.line);
        o.push_back('}');
      }
      o.append("}}]");
    }
    AppendSarifTail(o, h.fingerprint, "absent");
    Write(o);
  }
}

void HitStream::Finish(const ScanTotals& totals, double elapsed) {
  if (settings_.baseline != nullptr) {
    totals_.absent = settings_.baseline->size() - totals_.unchanged;
    format_->Absent();
  }
  std::string tail;
  format_->Tail(tail, totals, elapsed);
  Write(tail);
}

}  // namespace datehunt
