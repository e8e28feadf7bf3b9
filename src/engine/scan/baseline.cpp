/*
 * Builds a list of hits that can be looked up by fingerprint from the text of a finished run. Load
 * reads the bytes and LoadText tries them as one SARIF document first, then as JSON Lines, with a
 * visitor for each form that gathers members while JsonReader walks the text. Both forms collect
 * their hits aside and pass them to Add only once the whole text is accepted, so a load that fails
 * leaves the baseline as it was. Add keeps the list and the index in step, and Find relies on
 * that.
 */
#include "engine/scan/baseline.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "engine/formats/json_reader.h"
#include "engine/platform/platform.h"

namespace datehunt {

namespace {

// Only lower-case hex digits pass, at whatever length, but not an empty text. Find compares exact
// bytes, so an upper-case spelling would not match.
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
  // Eighteen digits at most stay below 2^63, so the loop needs no overflow check; a longer number
  // gives 0, the value for an unknown line.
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
    if (JsonPathIs(path, {"type"}) && string) type = text;
    if (JsonPathIs(path, {"data", "fingerprint"}) && string) fingerprint = text;
    if (JsonPathIs(path, {"data", "line_number"}) && !string) line = WholeNumber(text);
    if (JsonPathStartsWith(path, {"data", "replaced_from"})) replaced = true;
    // "path" and "entry" are data: {"text": ...} or base64 {"bytes": ...}.
    if (!string || path.size() != 3 || path[1].item || path[2].item) return;
    std::string* out = path[1].key == "path"    ? &path_text
                       : path[1].key == "entry" ? &entry
                                                : nullptr;
    // The key alone does not settle it: a "path" or "entry" under another parent than "data" is
    // passed over here.
    if (out == nullptr || !JsonPathStartsWith(path, {"data"})) return;
    if (path[2].key == "text") *out = text;
    // Base64 that does not decode leaves the member empty and does not reject the record.
    if (path[2].key == "bytes") *out = DecodeBase64(text).value_or("");
  }

  bool object = false;
  // Optional, so that a missing member, or one that is not a string, can be told from an empty
  // string.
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
    if (JsonPathIs(path, {"runs"})) runs = true;
    if (JsonPathIs(path, {"runs", "*"})) {
      // The hits wait here until the run closes, because the tool's name may come after the
      // results in the run's object.
      run_hits_.clear();
      ours_ = false;
    }
    if (JsonPathIs(path, {"runs", "*", "results", "*"})) {
      result_ = Baseline::Hit();
      result_.from_sarif = true;
      absent_ = false;
      in_result_ = true;
    }
  }
  void Close(const JsonPath& path) override {
    if (JsonPathIs(path, {"runs", "*", "results", "*"})) {
      in_result_ = false;
      // Decided at the close, since baselineState may stand anywhere among the result's members.
      if (!absent_) run_hits_.push_back(std::move(result_));
    }
    if (JsonPathIs(path, {"runs", "*"}) && ours_) {
      ++our_runs;
      for (Baseline::Hit& h : run_hits_) {
        // Counted only for this tool's runs, so results of other tools may lack the fingerprint
        // without failing the load.
        if (h.fingerprint.empty()) ++without_fingerprint;
        hits.push_back(std::move(h));
      }
      run_hits_.clear();
    }
  }
  void Scalar(const JsonPath& path, std::string_view text, bool string) override {
    if (!string) {
      // The steps count from 0: runs, its item, results, its item, locations, and at 5 the
      // location's item. Only the first location gives the line; the path test comes first, so
      // that step 5 exists when it is read.
      if (in_result_ &&
          JsonPathIs(path,
                     {"runs", "*", "results", "*", "locations", "*", "physicalLocation", "region"},
                     "startLine") &&
          path[5].index == 0) {
        result_.line = WholeNumber(text);
      }
      return;
    }
    if (JsonPathIs(path, {"runs", "*", "tool", "driver", "name"}) && text == tool_) ours_ = true;
    if (!in_result_) return;
    if (JsonPathIs(path, {"runs", "*", "results", "*", "partialFingerprints"},
                   kSarifFingerprintKey)) {
      // A malformed fingerprint is stored as empty, so it counts as missing and LoadText refuses
      // the log.
      result_.fingerprint = IsFingerprint(text) ? std::string(text) : std::string();
    }
    if (JsonPathIs(path, {"runs", "*", "results", "*", "ruleId"})) result_.entry = text;
    if (JsonPathStartsWith(path, {"runs", "*", "results", "*", "relatedLocations"}))
      result_.replaced = true;
    if (JsonPathIs(path, {"runs", "*", "results", "*", "baselineState"}) && text == "absent") {
      absent_ = true;
    }
    // Nine steps end in a member of artifactLocation, which is step 7, with the member's key at
    // step 8. As with the line, only the first location counts.
    if (path.size() == 9 && path[5].index == 0) {
      if (JsonPathStartsWith(path, {"runs", "*", "results", "*", "locations", "*",
                                    "physicalLocation", "artifactLocation"})) {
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
  // A view, not a copy: the name must outlive the visitor.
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
    // A JSON Lines text of a single record is one object too, so the parse alone does not make it
    // SARIF; without "runs" the text goes on to the line reader below.
    if (JsonReader(text, sarif).Read() && sarif.runs) {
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
    // Past the end after a last line without a newline, which ends the loop. Blank lines are
    // counted as well, so the number in an error is the line's place in the text.
    at = end + 1;
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    RecordVisitor record;
    if (!JsonReader(line, record).Read() || !record.object || !record.type) {
      return NotABaseline(name, "is neither SARIF nor dhbatch's JSON Lines: line " +
                                    std::to_string(number) + " is not a JSON record with a type");
    }
    if (*record.type == "summary") summary = true;
    // The records of dhbatch fields carry fingerprints of the same form.
    const bool field_record =
        *record.type == "field" || *record.type == "use" || *record.type == "risk";
    // Records of other types, the summary among them, are skipped without an error, but they must
    // still parse and have a type.
    if (*record.type != "match" && !field_record) continue;
    if (!record.fingerprint || !IsFingerprint(*record.fingerprint)) {
      return NotABaseline(
          name, "has a match record without its fingerprint on line " + std::to_string(number));
    }
    hits.push_back({std::move(*record.fingerprint), std::move(record.entry),
                    std::move(record.path_text), false, false, record.line, record.replaced});
  }
  // A text cut off at a line's end parses cleanly, so only the missing summary shows that hits may
  // be lacking.
  if (!summary) {
    return NotABaseline(name,
                        "has no summary record: the run that wrote it did not end, or it is "
                        "not dhbatch's JSON Lines");
  }
  for (Hit& h : hits) Add(std::move(h));
  return {};
}

void Baseline::Add(Hit hit) {
  // The index is taken before the push, so it is the place the hit will get. For a repeated
  // fingerprint emplace inserts nothing and the first hit stays, also across several loads.
  if (index_.emplace(hit.fingerprint, static_cast<uint32_t>(hits_.size())).second) {
    hits_.push_back(std::move(hit));
  }
}

// The texts are taken as they are, without the hex check, and repeats collapse, so size() may be
// less than the number given.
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
    // An escape needs two hex digits after it, otherwise the percent sign is copied as it stands.
    // %20 gives 2 * 16 + 0 = 32, a space. Decoded characters are not looked at again, so %2541
    // becomes %41.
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
