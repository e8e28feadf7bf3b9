#include "engine/scan/baseline.h"

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>

#include "engine/platform/platform.h"

namespace datehunt {

namespace {

// One step of the way from a JSON document's top to a value: a member's key, or an item of an
// array (its index).
struct PathPart {
  std::string key;
  size_t index = 0;
  bool item = false;
};
using JsonPath = std::vector<PathPart>;

// Whether PATH begins with PATTERN, whose "*" stands for any item of an array and any other
// word for a member's key.
bool PrefixIs(const JsonPath& path, std::initializer_list<std::string_view> pattern) {
  if (path.size() < pattern.size()) return false;
  size_t i = 0;
  for (std::string_view want : pattern) {
    const PathPart& p = path[i++];
    if (want == "*" ? !p.item : p.item || p.key != want) return false;
  }
  return true;
}

// Whether PATH is PATTERN.
bool PathIs(const JsonPath& path, std::initializer_list<std::string_view> pattern) {
  return path.size() == pattern.size() && PrefixIs(path, pattern);
}

// Whether PATH is PATTERN followed by the key KEY.
bool PathIs(const JsonPath& path, std::initializer_list<std::string_view> pattern,
            std::string_view key) {
  return path.size() == pattern.size() + 1 && !path.back().item && path.back().key == key &&
         PrefixIs(path, pattern);
}

// What a JSON document is made of, told in document order with the path of each value.
class JsonVisitor {
 public:
  virtual ~JsonVisitor() = default;
  virtual void Open(const JsonPath& path) { (void)path; }   // an object or an array begins
  virtual void Close(const JsonPath& path) { (void)path; }  // and ends
  // A string (its text, escapes resolved to UTF-8) or a number, true, false or null (as written).
  virtual void Scalar(const JsonPath& path, std::string_view text, bool string) {
    (void)path;
    (void)text;
    (void)string;
  }
};

// Reads one JSON value (RFC 8259) through a visitor; nested no deeper than kMaxDepth, so that a
// hostile file cannot exhaust the stack.
class JsonWalk {
 public:
  static constexpr size_t kMaxDepth = 64;

  JsonWalk(std::string_view text, JsonVisitor& visitor) : s_(text), visitor_(visitor) {}

  // Whether TEXT is one JSON value, with blanks around it at most.
  bool Walk() {
    Space();
    if (!Value()) return false;
    Space();
    return i_ == s_.size();
  }

 private:
  void Space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n'))
      ++i_;
  }

  bool Value() {
    if (i_ >= s_.size()) return false;
    const char c = s_[i_];
    if (c == '{' || c == '[') return Container(c == '[');
    if (c == '"') {
      if (!String(text_)) return false;
      visitor_.Scalar(path_, text_, true);
      return true;
    }
    const size_t start = i_;
    for (std::string_view word : {"true", "false", "null"}) {
      if (s_.substr(i_, word.size()) == word) {
        i_ += word.size();
        visitor_.Scalar(path_, word, false);
        return true;
      }
    }
    if (!Number()) return false;
    visitor_.Scalar(path_, s_.substr(start, i_ - start), false);
    return true;
  }

  bool Number() {
    auto digits = [&] {
      const size_t from = i_;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
      return i_ > from;
    };
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    if (i_ < s_.size() && s_[i_] == '0') {
      ++i_;
    } else if (!digits()) {
      return false;
    }
    if (i_ < s_.size() && s_[i_] == '.') {
      ++i_;
      if (!digits()) return false;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (!digits()) return false;
    }
    return true;
  }

  bool Container(bool array) {
    if (path_.size() >= kMaxDepth) return false;
    ++i_;
    visitor_.Open(path_);
    path_.emplace_back();
    path_.back().item = array;
    Space();
    const char close = array ? ']' : '}';
    if (i_ < s_.size() && s_[i_] == close) {
      ++i_;
      path_.pop_back();
      visitor_.Close(path_);
      return true;
    }
    for (size_t index = 0;; ++index) {
      if (!array) {
        if (i_ >= s_.size() || s_[i_] != '"' || !String(path_.back().key)) return false;
        Space();
        if (i_ >= s_.size() || s_[i_] != ':') return false;
        ++i_;
        Space();
      }
      path_.back().index = index;
      if (!Value()) return false;
      Space();
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
        Space();
        continue;
      }
      if (i_ < s_.size() && s_[i_] == close) break;
      return false;
    }
    ++i_;
    path_.pop_back();
    visitor_.Close(path_);
    return true;
  }

  static void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | c >> 6));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | c >> 12));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | c >> 18));
      out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }

  bool Hex4(uint32_t& value) {
    if (i_ + 4 > s_.size()) return false;
    value = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char h = s_[i_ + k];
      const int v = h >= '0' && h <= '9'   ? h - '0'
                    : h >= 'a' && h <= 'f' ? h - 'a' + 10
                    : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                           : -1;
      if (v < 0) return false;
      value = value << 4 | static_cast<uint32_t>(v);
    }
    i_ += 4;
    return true;
  }

  // The string at the quote at s_[i_], into OUT.
  bool String(std::string& out) {
    out.clear();
    ++i_;
    while (i_ < s_.size()) {
      const unsigned char c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c < 0x20) return false;
      if (c != '\\') {
        out.push_back(static_cast<char>(c));
        ++i_;
        continue;
      }
      if (++i_ >= s_.size()) return false;
      const char e = s_[i_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out.push_back(e);
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          uint32_t code = 0;
          if (!Hex4(code)) return false;
          // A surrogate pair is one character; a lone surrogate is none that UTF-8 can hold.
          if (code >= 0xD800 && code < 0xDC00 && s_.substr(i_, 2) == "\\u") {
            const size_t back = i_;
            i_ += 2;
            uint32_t low = 0;
            if (Hex4(low) && low >= 0xDC00 && low < 0xE000) {
              code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else {
              i_ = back;
            }
          }
          AppendUtf8(out, code >= 0xD800 && code < 0xE000 ? 0xFFFD : code);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  std::string_view s_;
  size_t i_ = 0;
  JsonVisitor& visitor_;
  JsonPath path_;
  std::string text_;
};

std::optional<std::string> Base64(std::string_view text) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    if (c >= '0' && c <= '9') v = c - '0' + 52;
    if (c == '+') v = 62;
    if (c == '/') v = 63;
    if (c == '=') break;
    if (v < 0) return std::nullopt;
    acc = acc << 6 | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>(acc >> bits & 0xFF));
    }
  }
  return out;
}

bool IsFingerprint(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// A whole number, or 0.
uint64_t WholeNumber(std::string_view text) {
  uint64_t n = 0;
  if (text.empty() || text.size() > 18) return 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

// One record of dhbatch's JSON Lines: its type and, of a match record, the members a baseline
// keeps. The members stand in the record's "data".
class RecordVisitor : public JsonVisitor {
 public:
  void Open(const JsonPath& path) override {
    if (path.empty()) object = true;
  }
  void Scalar(const JsonPath& path, std::string_view text, bool string) override {
    if (PathIs(path, {"type"}) && string) type = text;
    if (PathIs(path, {"data", "fingerprint"}) && string) fingerprint = text;
    if (PathIs(path, {"data", "line_number"}) && !string) line = WholeNumber(text);
    if (PrefixIs(path, {"data", "replaced_from"})) replaced = true;
    // "path" and "entry" are data: {"text": ...} or base64 {"bytes": ...}.
    if (!string || path.size() != 3 || path[1].item || path[2].item) return;
    std::string* out = path[1].key == "path"    ? &path_text
                       : path[1].key == "entry" ? &entry
                                                : nullptr;
    if (out == nullptr || !PrefixIs(path, {"data"})) return;
    if (path[2].key == "text") *out = text;
    if (path[2].key == "bytes") *out = Base64(text).value_or("");
  }

  bool object = false;
  std::optional<std::string> type;
  std::optional<std::string> fingerprint;
  std::string path_text;
  std::string entry;
  uint64_t line = 0;
  bool replaced = false;
};

// The results of a SARIF log's runs that this tool made (tool.driver.name), each with its
// datehunt fingerprint; a result whose baselineState is "absent" was no hit of that run.
class SarifVisitor : public JsonVisitor {
 public:
  explicit SarifVisitor(std::string_view tool) : tool_(tool) {}

  void Open(const JsonPath& path) override {
    if (PathIs(path, {"runs"})) runs = true;
    if (PathIs(path, {"runs", "*"})) {
      run_hits_.clear();
      ours_ = false;
    }
    if (PathIs(path, {"runs", "*", "results", "*"})) {
      result_ = Baseline::Hit();
      result_.from_sarif = true;
      absent_ = false;
      in_result_ = true;
    }
  }
  void Close(const JsonPath& path) override {
    if (PathIs(path, {"runs", "*", "results", "*"})) {
      in_result_ = false;
      if (!absent_) run_hits_.push_back(std::move(result_));
    }
    if (PathIs(path, {"runs", "*"}) && ours_) {
      ++our_runs;
      for (Baseline::Hit& h : run_hits_) {
        if (h.fingerprint.empty()) ++without_fingerprint;
        hits.push_back(std::move(h));
      }
      run_hits_.clear();
    }
  }
  void Scalar(const JsonPath& path, std::string_view text, bool string) override {
    if (!string) {
      if (in_result_ &&
          PathIs(path,
                 {"runs", "*", "results", "*", "locations", "*", "physicalLocation", "region"},
                 "startLine") &&
          path[5].index == 0) {
        result_.line = WholeNumber(text);
      }
      return;
    }
    if (PathIs(path, {"runs", "*", "tool", "driver", "name"}) && text == tool_) ours_ = true;
    if (!in_result_) return;
    if (PathIs(path, {"runs", "*", "results", "*", "partialFingerprints"}, kSarifFingerprintKey)) {
      result_.fingerprint = IsFingerprint(text) ? std::string(text) : std::string();
    }
    if (PathIs(path, {"runs", "*", "results", "*", "ruleId"})) result_.entry = text;
    if (PrefixIs(path, {"runs", "*", "results", "*", "relatedLocations"})) result_.replaced = true;
    if (PathIs(path, {"runs", "*", "results", "*", "baselineState"}) && text == "absent") {
      absent_ = true;
    }
    if (path.size() == 9 && path[5].index == 0) {
      if (PrefixIs(path, {"runs", "*", "results", "*", "locations", "*", "physicalLocation",
                          "artifactLocation"})) {
        if (path[8].key == "uri") result_.path = text;
        if (path[8].key == "uriBaseId") result_.uri_relative = text == "%SRCROOT%";
      }
    }
  }

  bool runs = false;
  size_t our_runs = 0;
  size_t without_fingerprint = 0;
  std::vector<Baseline::Hit> hits;

 private:
  std::string_view tool_;
  bool ours_ = false;
  bool in_result_ = false;
  bool absent_ = false;
  Baseline::Hit result_;
  std::vector<Baseline::Hit> run_hits_;
};

Error NotABaseline(const std::string& name, const std::string& why) {
  return Error{"not a baseline: " + name + " " + why};
}

}  // namespace

Status Baseline::Load(const std::string& path) {
  std::ifstream in(platform::PathOf(path), std::ios::binary);
  if (!in) return Error{"Cannot read the baseline " + path + "."};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Error{"Cannot read the baseline " + path + "."};
  return LoadText(text, path);
}

Status Baseline::LoadText(std::string_view text, const std::string& name) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return NotABaseline(name, "is empty");
  // A SARIF log is one JSON object; JSON Lines are one object a line.
  if (text[first] == '{') {
    SarifVisitor sarif("DATEHUNT");
    if (JsonWalk(text, sarif).Walk() && sarif.runs) {
      if (sarif.our_runs == 0) {
        return NotABaseline(name, "is SARIF of another tool: no run is DATEHUNT's");
      }
      if (sarif.without_fingerprint > 0) {
        return NotABaseline(name, "has SARIF results without their \"" +
                                      std::string(kSarifFingerprintKey) + "\" fingerprint");
      }
      for (Hit& h : sarif.hits) Add(std::move(h));
      return {};
    }
  }
  // JSON Lines: every line that is not blank is a record, and the summary record ends the run.
  std::vector<Hit> hits;
  bool summary = false;
  uint64_t number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    RecordVisitor record;
    if (!JsonWalk(line, record).Walk() || !record.object || !record.type) {
      return NotABaseline(name, "is neither SARIF nor dhbatch's JSON Lines: line " +
                                    std::to_string(number) + " is not a JSON record with a type");
    }
    if (*record.type == "summary") summary = true;
    if (*record.type != "match") continue;
    if (!record.fingerprint || !IsFingerprint(*record.fingerprint)) {
      return NotABaseline(
          name, "has a match record without its fingerprint on line " + std::to_string(number));
    }
    hits.push_back({std::move(*record.fingerprint), std::move(record.entry),
                    std::move(record.path_text), false, false, record.line, record.replaced});
  }
  if (!summary) {
    return NotABaseline(name,
                        "has no summary record: the run that wrote it did not end, or it is "
                        "not dhbatch's JSON Lines");
  }
  for (Hit& h : hits) Add(std::move(h));
  return {};
}

void Baseline::Add(Hit hit) {
  if (index_.emplace(hit.fingerprint, static_cast<uint32_t>(hits_.size())).second) {
    hits_.push_back(std::move(hit));
  }
}

Baseline Baseline::FromFingerprints(const std::vector<std::string>& fingerprints) {
  Baseline b;
  for (const std::string& f : fingerprints) {
    Hit h;
    h.fingerprint = f;
    b.Add(std::move(h));
  }
  return b;
}

int64_t Baseline::Find(std::string_view fingerprint) const {
  auto it = index_.find(std::string(fingerprint));
  return it == index_.end() ? -1 : static_cast<int64_t>(it->second);
}

std::string Baseline::PathOfUri(std::string_view uri) {
  if (uri.rfind("file://", 0) == 0) {
    uri.remove_prefix(7);
    // file:///C:/... names a Windows drive.
    if (uri.size() >= 3 && uri[0] == '/' && uri[2] == ':') uri.remove_prefix(1);
  }
  auto hex = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
  };
  std::string out;
  for (size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size() && hex(uri[i + 1]) >= 0 && hex(uri[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(uri[i + 1]) * 16 + hex(uri[i + 2])));
      i += 2;
    } else {
      out.push_back(uri[i]);
    }
  }
  return out;
}

}  // namespace datehunt
