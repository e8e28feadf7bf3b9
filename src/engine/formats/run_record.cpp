/*
 * Writes and reads the small text records that tell what a scan or a report run was made from.
 * Each is a title line followed by "KEY VALUE" lines, with line breaks in free text encoded so
 * that a value stays on its line. A scan record's identity is a hash of its formatted text, and a
 * report record stores that identity, which ties the report to the scan it came from. Formatter
 * and parser must therefore change together, and a change in the scan's text changes its identity
 * too. File stamps, a size and a modification time, are made here as well.
 */
#include "engine/formats/run_record.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/platform/platform.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/run_clock.h"

namespace datehunt {

namespace {

// '%' has to be encoded along with the line breaks, or a name that really contains "%0A" would
// come back from Decode with a line feed in it. It is written "%250A" and returns as "%0A".
std::string Encode(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '%') {
      out += "%25";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string Decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the three codes Encode writes are resolved, in one pass, and a decoded '%' is not
    // looked at again. Any other '%', or one with fewer than two characters after it, stays as it
    // stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      std::string_view code = text.substr(i + 1, 2);
      if (code == "25" || code == "0D" || code == "0A") {
        out.push_back(code == "25" ? '%' : code == "0D" ? '\r' : '\n');
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// Requires the whole of TEXT to be the number: empty text, a leading blank or '+', trailing
// characters such as "12x", and a value out of T's range all fail.
template <typename T>
bool Number(std::string_view text, T& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Splits "KEY VALUE" at the first space; a line without one is all key.
std::pair<std::string_view, std::string_view> KeyValue(std::string_view line) {
  size_t space = line.find(' ');
  if (space == std::string_view::npos) return {line, {}};
  return {line.substr(0, space), line.substr(space + 1)};
}

// Splits at line feeds and drops one carriage return before each, so CRLF text reads the same; a
// carriage return that belongs to a value is stored as %0D and survives. A final line feed adds no
// empty line. The views point into TEXT, which must outlive them.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// An empty file gives an empty string; nullopt means it could not be opened or read.
std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(platform::PathOf(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// FNV-1a, 64 bits, as 16 hex digits.
std::string Fingerprint(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // Sixteen digits and the terminating null.
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

const char* YesNo(bool v) {
  return v ? "yes" : "no";
}

// Leaves VALUE alone when the text is neither word.
bool ParseYesNo(std::string_view text, bool& value) {
  if (text == "yes") {
    value = true;
  } else if (text == "no") {
    value = false;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// The order of the keys, entries and sources is part of what Id hashes, so reordering them gives
// the same run another identity.
std::string FormatScanRunRecord(const ScanRunRecord& r) {
  std::ostringstream out;
  out << kScanRunTitle << '\n';
  out << "run-time " << r.run_time << '\n';
  // An empty folder writes no line, and the parser then leaves the field at its default.
  if (!r.folder.empty()) out << "folder " << Encode(r.folder) << '\n';
  out << "constrained " << YesNo(r.constrained) << '\n';
  out << "fuzzy-75 " << YesNo(r.pct75) << '\n';
  out << "fuzzy-50 " << YesNo(r.pct50) << '\n';
  out << "fuzzy-25 " << YesNo(r.pct25) << '\n';
  out << "comment-column " << r.comment_column << '\n';
  out << "comment-code " << Encode(r.comment_code) << '\n';
  out << "from-environment-division " << YesNo(r.from_environment_division) << '\n';
  out << "boolean " << YesNo(r.boolean_mode) << '\n';
  for (const std::string& e : r.entries) out << "entry " << Encode(e) << '\n';
  out << "lines " << r.lines << '\n';
  out << "hits " << r.hits << '\n';
  // One line a file, appended without the stream: a run may list many thousands.
  std::string text = std::move(out).str();
  // Room for any 64-bit integer, which needs at most 20 characters with its sign, so the
  // conversion cannot run short.
  char number[24];
  auto append_number = [&](auto n) {
    text.append(number, std::to_chars(number, number + sizeof number, n).ptr);
  };
  for (const SourceRecord& s : r.sources) {
    if (s.opened) {
      text.append("file ");
      append_number(s.size);
      text.push_back(' ');
      append_number(s.modified_ns);
      text.push_back(' ');
      append_number(s.lines);
      text.push_back(' ');
      append_number(s.hits);
      text.push_back(' ');
    } else {
      text.append("missing ");
    }
    // The name goes last because it may contain spaces: the parser takes the four numbers off the
    // front and keeps the rest whole, as in "file 120 5 3 1 MY PROG".
    text.append(Encode(s.name));
    text.push_back('\n');
  }
  return text;
}

// The title must match exactly and come first; the other keys may stand in any order. An absent
// key leaves its field at the default, and a repeated single-valued key takes the last value. A
// bad value under a known key rejects the whole record, so the caller never gets one half read.
std::optional<ScanRunRecord> ParseScanRunRecord(std::string_view text) {
  std::vector<std::string_view> lines = Lines(text);
  if (lines.empty() || lines[0] != kScanRunTitle) return std::nullopt;
  ScanRunRecord r;
  for (size_t i = 1; i < lines.size(); ++i) {
    auto [key, value] = KeyValue(lines[i]);
    bool ok = true;
    if (key == "run-time") {
      ok = Number(value, r.run_time);
    } else if (key == "folder") {
      r.folder = Decode(value);
    } else if (key == "constrained") {
      ok = ParseYesNo(value, r.constrained);
    } else if (key == "fuzzy-75") {
      ok = ParseYesNo(value, r.pct75);
    } else if (key == "fuzzy-50") {
      ok = ParseYesNo(value, r.pct50);
    } else if (key == "fuzzy-25") {
      ok = ParseYesNo(value, r.pct25);
    } else if (key == "comment-column") {
      ok = Number(value, r.comment_column);
    } else if (key == "comment-code") {
      r.comment_code = Decode(value);
    } else if (key == "from-environment-division") {
      ok = ParseYesNo(value, r.from_environment_division);
    } else if (key == "boolean") {
      ok = ParseYesNo(value, r.boolean_mode);
    } else if (key == "entry") {
      r.entries.push_back(Decode(value));
    } else if (key == "lines") {
      ok = Number(value, r.lines);
    } else if (key == "hits") {
      ok = Number(value, r.hits);
    } else if (key == "missing") {
      r.sources.push_back({Decode(value), false, 0, 0, 0, 0});
    } else if (key == "file") {
      SourceRecord s;
      s.opened = true;
      std::string_view rest = value;
      // Takes the next number and the space after it off REST. A missing space fails, so a line
      // cut short before its name is refused.
      auto field = [&](auto& v) {
        size_t space = rest.find(' ');
        if (space == std::string_view::npos) return false;
        bool good = Number(rest.substr(0, space), v);
        rest.remove_prefix(space + 1);
        return good;
      };
      // The order must be the one FormatScanRunRecord writes. The chain stops at the first bad
      // field, and the source pushed below is then discarded with the record.
      ok = field(s.size) && field(s.modified_ns) && field(s.lines) && field(s.hits);
      s.name = Decode(rest);
      r.sources.push_back(std::move(s));
    }
    // Keys of a later version are passed over.
    if (!ok) return std::nullopt;
  }
  return r;
}

// Joins a relative name to the scan's folder; an empty or rooted name, or a record without a
// folder, gives the name unchanged. With folder "/src" or "/src/", "a.cbl" becomes "/src/a.cbl".
std::string SourcePath(const ScanRunRecord& record, const std::string& name) {
  // The leading separators are tested by hand because on Windows a path such as "\dir\a" has no
  // drive and does not count as absolute.
  if (record.folder.empty() || name.empty() || name[0] == '/' || name[0] == '\\' ||
      std::filesystem::path(name).is_absolute()) {
    return name;
  }
  return record.folder + (record.folder.back() == '/' ? "" : "/") + name;
}

// Hashes the fields formatted afresh, not the bytes of a stored file, so CRLF line ends or
// passed-over keys in that file make no difference.
std::string ScanRunRecord::Id() const {
  return Fingerprint(FormatScanRunRecord(*this));
}

uint64_t ScanRunRecord::FilesScanned() const {
  uint64_t n = 0;
  for (const SourceRecord& s : sources) n += s.opened ? 1 : 0;
  return n;
}

// Gives nullopt alike for a record that cannot be read and for one that does not parse.
std::optional<ScanRunRecord> ReadScanRunRecord(const DataDir& dir) {
  std::optional<std::string> text = ReadWhole(dir.Input(kScanRunFile));
  if (!text) return std::nullopt;
  return ParseScanRunRecord(*text);
}

std::string FormatReportRunRecord(const ReportRunRecord& r) {
  std::ostringstream out;
  out << kReportRunTitle << '\n';
  // An empty id is written as the word "none", which the parser turns back into an empty id.
  out << "scan " << (r.scan_id.empty() ? "none" : r.scan_id) << '\n';
  out << "run-time " << r.run_time << '\n';
  if (r.has_factors) {
    out << "cost-per-line-cents " << r.cost_per_line_cents << '\n';
    out << "hourly-rate " << r.hourly_rate << '\n';
    out << "hours-per-year " << r.hours_per_year << '\n';
  }
  return out.str();
}

std::optional<ReportRunRecord> ParseReportRunRecord(std::string_view text) {
  std::vector<std::string_view> lines = Lines(text);
  if (lines.empty() || lines[0] != kReportRunTitle) return std::nullopt;
  ReportRunRecord r;
  int factors = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    auto [key, value] = KeyValue(lines[i]);
    bool ok = true;
    if (key == "scan") {
      r.scan_id = value == "none" ? "" : std::string(value);
    } else if (key == "run-time") {
      ok = Number(value, r.run_time);
    } else if (key == "cost-per-line-cents") {
      ok = Number(value, r.cost_per_line_cents);
      ++factors;
    } else if (key == "hourly-rate") {
      ok = Number(value, r.hourly_rate);
      ++factors;
    } else if (key == "hours-per-year") {
      ok = Number(value, r.hours_per_year);
      ++factors;
    }
    if (!ok) return std::nullopt;
  }
  // The factors count only as a set of three: with fewer lines, the values read stay in the record
  // but has_factors is false.
  r.has_factors = factors == 3;
  return r;
}

std::optional<ReportRunRecord> ReadReportRunRecord(const DataDir& dir, std::string_view file) {
  std::optional<std::string> text = ReadWhole(dir.Input(file));
  if (!text) return std::nullopt;
  return ParseReportRunRecord(*text);
}

// Fills in the scan's identity and the time itself, replacing whatever the caller set there. A
// scan record that is absent or does not parse is no error and leaves the identity empty. The file
// comes back written but not committed here, so finishing it falls to the caller.
Result<AtomicFile> PrepareReportRunRecord(const DataDir& dir, std::string_view file,
                                          ReportRunRecord record) {
  std::optional<ScanRunRecord> scan = ReadScanRunRecord(dir);
  record.scan_id = scan ? scan->Id() : "";
  record.run_time = static_cast<int64_t>(RunTime());
  Result<AtomicFile> out = AtomicFile::Create(dir.File(file));
  if (!out.ok()) return out.error();
  out->Write(FormatReportRunRecord(record));
  return out;
}

std::optional<FileStamp> StampOf(const std::string& path) {
  // Taken as the scan takes it when it opens the file, whatever the length of the name.
  platform::ReadableFile file;
  if (!platform::OpenFileForReading(path, file)) return std::nullopt;
  // Opening already yielded the size and time, so the descriptor is released before the stamp is
  // built.
  platform::CloseFile(file.fd);
  return StampOf(file.size, file.modified);
}

FileStamp StampOf(uint64_t size, std::filesystem::file_time_type modified) {
  FileStamp stamp;
  stamp.size = size;
  // Counted from the file clock's own epoch, which C++ leaves to the library, so the number is for
  // comparing with other stamps and not for showing as a date.
  stamp.modified_ns = static_cast<int64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count());
  return stamp;
}

}  // namespace datehunt
