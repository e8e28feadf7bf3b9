/*
 * Turns the text of each command-line option into a setting: every Apply function checks one
 * option's value and stores it through OptionTarget in the global options, the scan options, the
 * cost factors or the HTML options. The caller must have set the target's pointer for the group
 * the option belongs to, since it is followed without a test. A function returns true once the
 * value is accepted; on false, ERROR holds the message for the user. Most settings are overwritten
 * when an option is repeated, while globs, copybook folders, file lists and fuzzy kinds add up.
 */
#include "batch/option_apply.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>

#include "batch/command_registry.h"
#include "batch/html_options.h"
#include "batch/scan_options.h"
#include "engine/assess/statistics.h"
#include "engine/scan/matcher.h"
#include "engine/shell/fixed_text.h"
#include "engine/source/copybook.h"
#include "engine/source/source_format.h"
#include "engine/source/source_reader.h"

namespace datehunt::batch {
namespace {

// The file extensions of --type cobol.
constexpr char kCobolGlob[] = "*.{cbl,cob,cobol,cpy,copy,cbk,pco,sqb}";

// Whole numbers 1..MAX, digits only, so signs, spaces and 0 are refused. Nine digits at most keep
// the value below 1,000,000,000, which fits an unsigned long of 32 bits, so std::stoul cannot
// throw. VALUE may be changed even when the result is false; callers pass a local and copy it only
// on success.
bool ParseNumber(const std::string& text, unsigned long max, unsigned long& value) {
  if (text.empty() || text.size() > 9 || !IsAllDigits(text)) return false;
  value = std::stoul(text);
  return value >= 1 && value <= max;
}

// Whole units 0..MAX from digits.
bool ParseWhole(const std::string& text, uint64_t max, uint64_t& value) {
  // The same limit of nine digits as in ParseNumber, but 0 is accepted: a rate of 0 is a valid
  // cost factor.
  if (text.empty() || text.size() > 9 || !IsAllDigits(text)) return false;
  value = std::stoull(text);
  return value <= max;
}

// An amount 0.00-99.99 in hundredths: up to two whole digits and up to two decimals.
bool ParseAmount(const std::string& text, uint64_t& cents) {
  // Without a point, substr(0, npos) takes the whole text. Only the first point splits, so in
  // "1.2.3" the fraction is "2.3", which is refused for its length.
  const size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  // Either side may be missing but not both: ".5" and "12." are amounts, "." and the empty text
  // are not.
  if (whole.empty() && fraction.empty()) return false;
  if (whole.size() > 2 || fraction.size() > 2) return false;
  if ((!whole.empty() && !IsAllDigits(whole)) || (!fraction.empty() && !IsAllDigits(fraction))) {
    return false;
  }
  // Pads on the right, so that one decimal means tenths: "1.5" gives the fraction "50" and 150
  // hundredths, while "1.05" gives 105.
  fraction.resize(2, '0');
  cents = (whole.empty() ? 0 : std::stoull(whole)) * 100 + std::stoull(fraction);
  return true;
}

// Compiles PATTERN with {a,b} alternatives, ignoring case when FOLD is set, and appends it to TO.
// A pattern that does not compile leaves TO as it was, with the reason in ERROR.
bool AddGlob(std::vector<Glob>& to, const std::string& pattern, bool fold, std::string& error) {
  auto glob = Glob::Compile(pattern, GlobSyntax{.braces = true, .case_insensitive = fold}, &error);
  if (!glob) return false;
  to.push_back(std::move(*glob));
  return true;
}

// A path or a name that may not be empty.
bool NeedsValue(const OptionArg& o, std::string& error) {
  if (!o.value.empty()) return true;
  error = Join({o.name, " needs a value"});
  return false;
}

}  // namespace

// The global options.

bool ApplyDataDir(const OptionArg& o, OptionTarget& t, std::string&) {
  t.global->data_dir = o.value;
  return true;
}

bool ApplyVerbose(const OptionArg&, OptionTarget& t, std::string&) {
  t.global->verbose = true;
  return true;
}

// Fractions of a second are allowed, and 0 is a valid wait.
bool ApplyLockWait(const OptionArg& o, OptionTarget& t, std::string& error) {
  char* end = nullptr;
  // An empty value skips strtod and leaves `end` null, which the test below refuses together with
  // the other bad values.
  const double seconds = o.value.empty() ? -1 : std::strtod(o.value.c_str(), &end);
  // Text after the number, as in "5s", leaves *end nonzero. The range is written as a negated
  // "within" because NaN fails every comparison: `seconds < 0 || seconds > 3600` would let "nan"
  // through.
  if (end == nullptr || *end != '\0' || !(seconds >= 0 && seconds <= 3600)) {
    error = "--lock-wait takes seconds from 0 to 3600";
    return false;
  }
  // The cast drops what is below a millisecond: 0.5 becomes 500 ms and 1.2345 becomes 1234 ms.
  t.global->lock_wait = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  return true;
}

// The options of a scan.

bool ApplyFuzzy(const OptionArg& o, OptionTarget& t, std::string& error) {
  // Each kind sets its own flag and clears none, so `--fuzzy 75 --fuzzy 25` asks for both. Case
  // does not matter, and the percentages may carry their sign.
  ScanRequest& r = t.scan->request;
  std::string kind = AsciiUpper(o.value);
  if (kind == "CONSTRAINED") {
    r.fuzzy.constrained = true;
  } else if (kind == "75" || kind == "75%") {
    r.fuzzy.pct75 = true;
  } else if (kind == "50" || kind == "50%") {
    r.fuzzy.pct50 = true;
  } else if (kind == "25" || kind == "25%") {
    r.fuzzy.pct25 = true;
  } else {
    error = Join({"--fuzzy takes constrained, 75, 50 or 25, not '", o.value, "'"});
    return false;
  }
  return true;
}

bool ApplyCommentColumn(const OptionArg& o, OptionTarget& t, std::string& error) {
  unsigned long number = 0;
  if (!ParseNumber(o.value, 999, number)) {
    error = Join({"--comment-column takes a column from 1 to 999, not '", o.value, "'"});
    return false;
  }
  // Stored as the user counts it, with the first column as 1.
  t.scan->request.comment_column = number;
  return true;
}

bool ApplyCommentCode(const OptionArg& o, OptionTarget& t, std::string& error) {
  const std::string& value = o.value;
  // Any one or two characters, spaces included, as the options window takes them.
  if (value.empty() || value.size() > 2) {
    error = Join({"--comment-code takes one or two characters, not '", value, "'"});
    return false;
  }
  // The code is always two characters: a single one is filled up with a space, so "*" is stored as
  // '*' and ' '.
  t.scan->request.comment_code = {value[0], value.size() > 1 ? value[1] : ' '};
  return true;
}

bool ApplyFromEnvironmentDivision(const OptionArg&, OptionTarget& t, std::string&) {
  t.scan->request.from_environment_division = true;
  return true;
}

bool ApplyTerms(const OptionArg& o, OptionTarget& t, std::string& error) {
  if (!NeedsValue(o, error)) return false;
  t.scan->request.terms_file = o.value;
  return true;
}

bool ApplyDefaultTerms(const OptionArg&, OptionTarget& t, std::string&) {
  t.scan->default_terms = true;
  return true;
}

// The upper limit also makes the narrowing cast to unsigned lossless.
bool ApplyJobs(const OptionArg& o, OptionTarget& t, std::string& error) {
  unsigned long number = 0;
  if (!ParseNumber(o.value, 1024, number)) {
    error = Join({"--jobs takes a number from 1 to 1024, not '", o.value, "'"});
    return false;
  }
  t.scan->request.jobs = static_cast<unsigned>(number);
  return true;
}

bool ApplySourceFormat(const OptionArg& o, OptionTarget& t, std::string& error) {
  auto format = SourceFormatNamed(o.value);
  if (!format) {
    error = Join({"--source-format takes whole, fixed, free or auto, not '", o.value, "'"});
    return false;
  }
  t.scan->request.source.format = *format;
  return true;
}

bool ApplyDebugLines(const OptionArg& o, OptionTarget& t, std::string& error) {
  // The two words are matched exactly, in lower case, unlike the values of --fuzzy and --type.
  if (o.value != "code" && o.value != "comment") {
    error = Join({"--debug-lines takes code or comment, not '", o.value, "'"});
    return false;
  }
  t.scan->request.source.debug_lines_comment = o.value == "comment";
  return true;
}

// The message spells out its upper limit, so a change of kMaxTabWidth has to change the text as
// well; --record-length builds its text from the constant.
bool ApplyTabWidth(const OptionArg& o, OptionTarget& t, std::string& error) {
  unsigned long number = 0;
  if (!ParseNumber(o.value, kMaxTabWidth, number)) {
    error = Join({"--tab-width takes a number from 1 to 80, not '", o.value, "'"});
    return false;
  }
  t.scan->request.source.tab_width = static_cast<unsigned>(number);
  return true;
}

bool ApplyEncoding(const OptionArg& o, OptionTarget& t, std::string& error) {
  // AUTO names no code page and passes without a lookup. For other names the lookup only checks
  // that the name is known: the text itself is stored, and a user of the setting looks it up
  // again, as RunModel does.
  if (AsciiUpper(o.value) != "AUTO") {
    auto encoding = FindSourceEncoding(o.value);
    if (!encoding) {
      error = Join({"--encoding: no code page of one byte a character is named '", o.value, "'"});
      return false;
    }
  }
  t.scan->request.source.encoding = o.value;
  return true;
}

bool ApplyRecordLength(const OptionArg& o, OptionTarget& t, std::string& error) {
  unsigned long number = 0;
  if (!ParseNumber(o.value, kMaxSourceLine, number)) {
    error = Join({"--record-length takes a number of bytes from 1 to ",
                  std::to_string(kMaxSourceLine), ", not '", o.value, "'"});
    return false;
  }
  t.scan->request.source.record_length = number;
  return true;
}

bool ApplyCopybookPath(const OptionArg& o, OptionTarget& t, std::string& error) {
  if (o.value.empty()) {
    error = "--copybook-path needs a folder";
    return false;
  }
  // Folders are kept in the order given, and a repeated option adds another one.
  t.scan->request.copybooks.folders.push_back(o.value);
  return true;
}

bool ApplyCopybookExt(const OptionArg& o, OptionTarget& t, std::string& error) {
  auto endings = CopybookExtensions(o.value);
  if (!endings) {
    error = Join({"--copybook-ext: ", endings.error().message});
    return false;
  }
  // Replaces the whole list, so with a repeated --copybook-ext the last one counts, unlike
  // --copybook-path.
  t.scan->request.copybooks.extensions = *endings;
  return true;
}

// --include, --iinclude and --exclude.
bool ApplyGlob(const OptionArg& o, OptionTarget& t, std::string& error) {
  // The three options differ only in this name: it decides which list the pattern joins, whether a
  // leading '!' turns it round, and whether case is ignored.
  const std::string& name = o.name;
  std::string value = o.value;
  if (value.empty()) {
    error = Join({name, " needs a pattern"});
    return false;
  }
  // As in ripgrep's globs, an --include that starts with '!' leaves out what it matches.
  const bool negated = name != "--exclude" && value[0] == '!';
  // The mark is taken off because the pattern goes to the list of excludes: `--include '!*.bak'`
  // excludes "*.bak". After --exclude a '!' stays part of the pattern.
  if (negated) value.erase(0, 1);
  // Tested again because a value of just "!" is empty once the mark is gone.
  if (value.empty()) {
    error = Join({name, " needs a pattern after '!'"});
    return false;
  }
  ScanOptions& options = *t.scan;
  // A negated --iinclude becomes an exclude too, and still ignores case. The option's text, with
  // its '!' put back, is noted in the list of the same side, and only after the pattern has
  // compiled.
  const bool excludes = name == "--exclude" || negated;
  if (!AddGlob(excludes ? options.walk.excludes : options.walk.includes, value,
               name == "--iinclude", error)) {
    return false;
  }
  (excludes ? options.exclude_options : options.include_options)
      .push_back(Join({name, " '", negated ? "!" : "", value, "'"}));
  return true;
}

bool ApplyType(const OptionArg& o, OptionTarget& t, std::string& error) {
  if (AsciiUpper(o.value) != "COBOL") {
    error = Join({"--type takes cobol, not '", o.value, "'"});
    return false;
  }
  // Case is ignored so that PAY.CBL is taken as well as pay.cbl. The glob joins those of --include
  // in one list.
  if (!AddGlob(t.scan->walk.includes, kCobolGlob, true, error)) return false;
  t.scan->include_options.push_back("--type cobol");
  return true;
}

bool ApplyNoIgnore(const OptionArg&, OptionTarget& t, std::string&) {
  t.scan->walk.ignore_files = false;
  return true;
}

bool ApplyHidden(const OptionArg&, OptionTarget& t, std::string&) {
  t.scan->walk.hidden = true;
  return true;
}

bool ApplyBinary(const OptionArg&, OptionTarget& t, std::string&) {
  t.scan->walk.binary = true;
  return true;
}

bool ApplyFilesFrom(const OptionArg& o, OptionTarget& t, std::string& error) {
  if (!NeedsValue(o, error)) return false;
  // Only the name is noted here; the list itself is not opened while the options are parsed.
  t.scan->files_from.push_back(o.value);
  return true;
}

bool ApplyNull(const OptionArg&, OptionTarget& t, std::string&) {
  t.scan->null_separated = true;
  return true;
}

// --config is read before the other options (ParseScanOptions); here it is only checked for a
// value.
bool ApplyConfig(const OptionArg& o, OptionTarget&, std::string& error) {
  return NeedsValue(o, error);
}

bool ApplySourceRoot(const OptionArg& o, OptionTarget& t, std::string& error) {
  if (!NeedsValue(o, error)) return false;
  t.scan->source_root = o.value;
  return true;
}

// The names are matched exactly, in lower case; a refused one leaves the format as it was.
bool ApplyFormat(const OptionArg& o, OptionTarget& t, std::string& error) {
  if (o.value == "jsonl") {
    t.scan->format = HitFormat::kJsonLines;
  } else if (o.value == "sarif") {
    t.scan->format = HitFormat::kSarif;
  } else if (o.value == "csv") {
    t.scan->format = HitFormat::kCsv;
  } else {
    error = Join({"--format takes jsonl, sarif or csv, not '", o.value, "'"});
    return false;
  }
  return true;
}

bool ApplyOutput(const OptionArg& o, OptionTarget& t, std::string& error) {
  if (!NeedsValue(o, error)) return false;
  t.scan->output = o.value;
  return true;
}

bool ApplyNoReports(const OptionArg&, OptionTarget& t, std::string&) {
  t.scan->request.reports = false;
  return true;
}

bool ApplyBaseline(const OptionArg& o, OptionTarget& t, std::string& error) {
  // A baseline for the scan, kept apart from the one ApplyHtmlBaseline stores for the HTML page.
  if (!NeedsValue(o, error)) return false;
  t.scan->baseline = o.value;
  return true;
}

bool ApplyFailOn(const OptionArg& o, OptionTarget& t, std::string& error) {
  if (o.value == "new") {
    t.scan->fail_on = ScanOptions::FailOn::kNew;
  } else if (o.value == "any") {
    t.scan->fail_on = ScanOptions::FailOn::kAny;
  } else {
    error = Join({"--fail-on takes new or any, not '", o.value, "'"});
    return false;
  }
  return true;
}

// terms noise reads its list from --terms, with its own words for a missing one.
bool ApplyNoiseTerms(const OptionArg& o, OptionTarget& t, std::string& error) {
  if (o.value.empty()) {
    error = "--terms needs a FILE";
    return false;
  }
  // The same field that ApplyTerms fills for a scan; only the message for a missing value differs.
  t.scan->request.terms_file = o.value;
  return true;
}

// The cost factors.

bool ApplyCostPerLine(const OptionArg& o, OptionTarget& t, std::string& error) {
  // The amount is stored in hundredths, so 0.45 becomes 45 and no rounding of fractions comes in.
  if (ParseAmount(o.value, t.cost->cost_per_line_cents)) return true;
  error = "--cost-per-line takes an amount from 0.00 to 99.99, not " + o.value;
  return false;
}

bool ApplyHourlyRate(const OptionArg& o, OptionTarget& t, std::string& error) {
  // Whole units, not hundredths as for --cost-per-line: "45" is stored as 45.
  if (ParseWhole(o.value, 999, t.cost->hourly_rate)) return true;
  error = "--hourly-rate takes a whole number from 0 to 999, not " + o.value;
  return false;
}

bool ApplyHoursPerYear(const OptionArg& o, OptionTarget& t, std::string& error) {
  if (ParseWhole(o.value, 99999, t.cost->hours_per_year)) return true;
  error = "--hours-per-year takes a whole number from 0 to 99999, not " + o.value;
  return false;
}

// The HTML page.

bool ApplyHtml(const OptionArg& o, OptionTarget& t, std::string& error) {
  if (!NeedsValue(o, error)) return false;
  // The text is stored as given; HtmlOptions::Limit() later tells a single page from a folder by
  // this name.
  t.html->output = o.value;
  return true;
}

bool ApplyHtmlBaseline(const OptionArg& o, OptionTarget& t, std::string& error) {
  if (!NeedsValue(o, error)) return false;
  t.html->baseline = o.value;
  return true;
}

bool ApplyHtmlMaxHits(const OptionArg& o, OptionTarget& t, std::string& error) {
  if (!NeedsValue(o, error)) return false;
  // Twelve digits are far below the limit of 64 bits, so std::stoull cannot overflow. 0 is
  // accepted as a number.
  if (o.value.size() > 12 || !IsAllDigits(o.value)) {
    error = "--html-max-hits takes a whole number, not " + o.value;
    return false;
  }
  t.html->max_hits = std::stoull(o.value);
  // Limit() looks at `max_hits` only when this is set. Without it, the number given would be
  // ignored in favour of the default for a page or a folder.
  t.html->max_hits_set = true;
  return true;
}

bool ApplyHtmlSourceRoot(const OptionArg& o, OptionTarget& t, std::string& error) {
  if (!NeedsValue(o, error)) return false;
  // Goes with the baseline of the HTML page; the scan's own --source-root is a separate field, set
  // by ApplySourceRoot.
  t.html->source_root = o.value;
  return true;
}

}  // namespace datehunt::batch
