#include "batch/option_table.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>

#include "batch/command_registry.h"
#include "batch/html_options.h"
#include "batch/scan_options.h"
#include "engine/assess/statistics.h"
#include "engine/scan/copybook.h"
#include "engine/scan/matcher.h"
#include "engine/scan/source_format.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/source_reader.h"

namespace datehunt::batch {
namespace {

// The headings of the parts of a scan's --help.
constexpr std::string_view kSelectionHeading =
    "File selection in walked directories (files named as PATHs or in scan.txt are always\n"
    "scanned):";
constexpr std::string_view kDefaultsHeading = "Repository defaults:";
constexpr std::string_view kMachineHeading = "Machine-readable hits (scan only):";

// The file extensions of --type cobol.
constexpr char kCobolGlob[] = "*.{cbl,cob,cobol,cpy,copy,cbk,pco,sqb}";

bool ParseNumber(const std::string& text, unsigned long max, unsigned long& value) {
  if (text.empty() || text.size() > 9 || !IsAllDigits(text)) return false;
  value = std::stoul(text);
  return value >= 1 && value <= max;
}

// Whole units 0..MAX from digits.
bool ParseWhole(const std::string& text, uint64_t max, uint64_t& value) {
  if (text.empty() || text.size() > 9 || !IsAllDigits(text)) return false;
  value = std::stoull(text);
  return value <= max;
}

// An amount 0.00-99.99 in hundredths: up to two whole digits and up to two decimals.
bool ParseAmount(const std::string& text, uint64_t& cents) {
  const size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  if (whole.empty() && fraction.empty()) return false;
  if (whole.size() > 2 || fraction.size() > 2) return false;
  if ((!whole.empty() && !IsAllDigits(whole)) || (!fraction.empty() && !IsAllDigits(fraction))) {
    return false;
  }
  fraction.resize(2, '0');
  cents = (whole.empty() ? 0 : std::stoull(whole)) * 100 + std::stoull(fraction);
  return true;
}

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

// The global options.

bool ApplyDataDir(const OptionArg& o, OptionTarget& t, std::string&) {
  t.global->data_dir = o.value;
  return true;
}

bool ApplyVerbose(const OptionArg&, OptionTarget& t, std::string&) {
  t.global->verbose = true;
  return true;
}

bool ApplyLockWait(const OptionArg& o, OptionTarget& t, std::string& error) {
  char* end = nullptr;
  const double seconds = o.value.empty() ? -1 : std::strtod(o.value.c_str(), &end);
  if (end == nullptr || *end != '\0' || !(seconds >= 0 && seconds <= 3600)) {
    error = "--lock-wait takes seconds from 0 to 3600";
    return false;
  }
  t.global->lock_wait = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  return true;
}

// The options of a scan.

bool ApplyFuzzy(const OptionArg& o, OptionTarget& t, std::string& error) {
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
  if (o.value != "code" && o.value != "comment") {
    error = Join({"--debug-lines takes code or comment, not '", o.value, "'"});
    return false;
  }
  t.scan->request.source.debug_lines_comment = o.value == "comment";
  return true;
}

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
  t.scan->request.copybooks.folders.push_back(o.value);
  return true;
}

bool ApplyCopybookExt(const OptionArg& o, OptionTarget& t, std::string& error) {
  auto endings = CopybookExtensions(o.value);
  if (!endings) {
    error = Join({"--copybook-ext: ", endings.error().message});
    return false;
  }
  t.scan->request.copybooks.extensions = *endings;
  return true;
}

// --include, --iinclude and --exclude.
bool ApplyGlob(const OptionArg& o, OptionTarget& t, std::string& error) {
  const std::string& name = o.name;
  std::string value = o.value;
  if (value.empty()) {
    error = Join({name, " needs a pattern"});
    return false;
  }
  // As in ripgrep's globs, an --include that starts with '!' leaves out what it matches.
  const bool negated = name != "--exclude" && value[0] == '!';
  if (negated) value.erase(0, 1);
  if (value.empty()) {
    error = Join({name, " needs a pattern after '!'"});
    return false;
  }
  ScanOptions& options = *t.scan;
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
  t.scan->request.terms_file = o.value;
  return true;
}

// The cost factors.

bool ApplyCostPerLine(const OptionArg& o, OptionTarget& t, std::string& error) {
  if (ParseAmount(o.value, t.cost->cost_per_line_cents)) return true;
  error = "--cost-per-line takes an amount from 0.00 to 99.99, not " + o.value;
  return false;
}

bool ApplyHourlyRate(const OptionArg& o, OptionTarget& t, std::string& error) {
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
  if (o.value.size() > 12 || !IsAllDigits(o.value)) {
    error = "--html-max-hits takes a whole number, not " + o.value;
    return false;
  }
  t.html->max_hits = std::stoull(o.value);
  return true;
}

bool ApplyHtmlSourceRoot(const OptionArg& o, OptionTarget& t, std::string& error) {
  if (!NeedsValue(o, error)) return false;
  t.html->source_root = o.value;
  return true;
}

// One row an option; an option that means another thing elsewhere has a row for each place.
constexpr OptionRow kRows[] = {
    // Before the command (and after it, up to "--").
    {"--data-dir",
     "DIR",
     kGlobal,
     Fills::kGlobal,
     {},
     "use DIR as the data directory",
     "",
     ValueKind::kFolder,
     ApplyDataDir,
     "--data-dir needs a directory"},
    {"--verbose",
     "",
     kGlobal,
     Fills::kGlobal,
     {},
     "print the run's progress lines on stderr",
     "",
     ValueKind::kNone,
     ApplyVerbose},
    {"--lock-wait",
     "SECONDS",
     kGlobal,
     Fills::kGlobal,
     {},
     "wait up to SECONDS (default 10) while another run uses\nthe data directory, then give up",
     "",
     ValueKind::kText,
     ApplyLockWait,
     "--lock-wait takes seconds from 0 to 3600"},
    {"--help",
     "",
     kGlobal,
     Fills::kGlobal,
     {},
     "show this help; `dhbatch COMMAND --help` shows a command's",
     "",
     ValueKind::kNone,
     nullptr},
    {"--version",
     "",
     kGlobal,
     Fills::kGlobal,
     {},
     "show the program's name and version",
     "",
     ValueKind::kNone,
     nullptr},
    // The options of a scan: scan and assess, and those of reading and selection elsewhere too.
    {"--fuzzy",
     "KIND",
     kScan | kAssess,
     Fills::kScan,
     {},
     "constrained (the word stands on its own), or 75, 50 or 25\n(the word is at least that share "
     "of the word holding it);\nmay be given more than once",
     "constrained 75 50 25",
     ValueKind::kText,
     ApplyFuzzy},
    {"--comment-column",
     "N",
     kScan | kAssess,
     Fills::kScan,
     {},
     "column (1-999) of the comment code; lines that carry the\ncode there are bypassed",
     "",
     ValueKind::kText,
     ApplyCommentColumn},
    {"--comment-code",
     "CODE",
     kScan | kAssess,
     Fills::kScan,
     {},
     "the comment code, one or two characters, spaces included\n(e.g. '*'); a blank code bypasses "
     "nothing",
     "",
     ValueKind::kText,
     ApplyCommentCode},
    {"--from-environment-division",
     "",
     kScan | kAssess,
     Fills::kScan,
     {},
     "test each file's lines from its ENVIRONMENT DIVISION on",
     "",
     ValueKind::kNone,
     ApplyFromEnvironmentDivision},
    {"--terms",
     "FILE",
     kScan | kAssess,
     Fills::kScan,
     {},
     "search for the entries of FILE (as user.txt holds them,\nboolean marker included) instead of "
     "user.txt",
     "",
     ValueKind::kFile,
     ApplyTerms},
    {"--default-terms",
     "",
     kScan | kAssess,
     Fills::kScan,
     {},
     "search for the shipped default terms instead of user.txt",
     "",
     ValueKind::kNone,
     ApplyDefaultTerms},
    {"--jobs",
     "N",
     kScan | kAssess,
     Fills::kScan,
     {},
     "files scanned at once (default: the number of cores, at\nmost 12); the outputs are the same "
     "for every N",
     "",
     ValueKind::kText,
     ApplyJobs},
    {"--source-format",
     "FORMAT",
     kScan | kAssess | kExpand,
     Fills::kScan,
     {},
     "whole (default: every line whole), fixed (columns 8-72,\ncolumn 7 marks comments), free "
     "(\"*>\" starts a comment),\nor auto (fixed or free, decided for each file)",
     "whole fixed free auto",
     ValueKind::kText,
     ApplySourceFormat},
    {"--debug-lines",
     "KIND",
     kScan | kAssess | kExpand,
     Fills::kScan,
     {},
     "code (default) or comment: how fixed and free format read\ndebugging lines (D in column 7, "
     ">>D)",
     "code comment",
     ValueKind::kText,
     ApplyDebugLines},
    {"--tab-width",
     "N",
     kScan | kAssess | kExpand,
     Fills::kScan,
     {},
     "columns (1-80) between tab stops in fixed format (default 8)",
     "",
     ValueKind::kText,
     ApplyTabWidth},
    {"--encoding",
     "NAME",
     kScan | kAssess | kExpand,
     Fills::kScan,
     {},
     "latin1 (default), utf8, an EBCDIC code page such as ibm037,\nibm1140, ibm500 or ibm273, any "
     "one-byte code page the\nsystem knows, or auto (EBCDIC, UTF-8 or Latin-1 for each\nfile)",
     "latin1 utf8 ibm037 ibm1140 ibm500 ibm273 auto",
     ValueKind::kText,
     ApplyEncoding},
    {"--record-length",
     "N",
     kScan | kAssess | kExpand,
     Fills::kScan,
     {},
     "the files are records of N bytes without line ends",
     "",
     ValueKind::kText,
     ApplyRecordLength},
    {"--copybook-path",
     "DIR",
     kScan | kAssess | kExpand,
     Fills::kScan,
     {},
     "follow COPY statements: look for copybooks in the including\nfile's folder, then in DIR; "
     "repeatable, searched in order",
     "",
     ValueKind::kFolder,
     ApplyCopybookPath},
    {"--copybook-ext",
     "LIST",
     kScan | kAssess | kExpand,
     Fills::kScan,
     {},
     "the endings tried after a copybook's name, each as given\nand in upper case (default: "
     "none,.cpy,.cbl,.cob)",
     "",
     ValueKind::kText,
     ApplyCopybookExt},
    {"--include", "GLOB", kScan | kAssess | kFilesAdd, Fills::kScan, kSelectionHeading,
     "scan only the files that match a GLOB; repeatable. A GLOB\nwith '/' matches the path below "
     "the walked directory, any\nother the file name; '*', '?', '[a-z]', '[!x]', '{a,b}',\nand "
     "'**/' for any number of directories; a GLOB that\nstarts with '!' leaves out what it matches",
     "", ValueKind::kText, ApplyGlob},
    {"--iinclude", "GLOB", kScan | kAssess | kFilesAdd, Fills::kScan, kSelectionHeading,
     "as --include, letters in either case", "", ValueKind::kText, ApplyGlob},
    {"--exclude", "GLOB", kScan | kAssess | kFilesAdd, Fills::kScan, kSelectionHeading,
     "leave out the files and directories that match; repeatable", "", ValueKind::kText, ApplyGlob},
    {"--type", "cobol", kScan | kAssess | kFilesAdd, Fills::kScan, kSelectionHeading,
     "only COBOL sources and copybooks (.cbl .cob .cobol .cpy\n.copy .cbk .pco .sqb, in any case)",
     "cobol", ValueKind::kText, ApplyType},
    {"--no-ignore", "", kScan | kAssess | kFilesAdd, Fills::kScan, kSelectionHeading,
     "do not honour .gitignore, .ignore and .git/info/exclude", "", ValueKind::kNone,
     ApplyNoIgnore},
    {"--hidden", "", kScan | kAssess | kFilesAdd, Fills::kScan, kSelectionHeading,
     "walk hidden files and directories too (.git never)", "", ValueKind::kNone, ApplyHidden},
    {"--binary", "", kScan | kAssess | kFilesAdd, Fills::kScan, kSelectionHeading,
     "keep files with a NUL byte in their first 8 KiB", "", ValueKind::kNone, ApplyBinary},
    {"--files-from", "FILE", kScan | kAssess, Fills::kScan, kSelectionHeading,
     "scan the names listed in FILE, one a line ('-': standard\ninput), as if given as PATHs", "",
     ValueKind::kFile, ApplyFilesFrom},
    {"--null", "", kScan | kAssess, Fills::kScan, kSelectionHeading,
     "the --files-from names end at NUL bytes (git -z)", "", ValueKind::kNone, ApplyNull},
    {"--config", "FILE", kScan | kAssess, Fills::kScan, kDefaultsHeading,
     "read default options from FILE instead of .datehunt (the\nfirst in the source root or a "
     "folder above it, up to the\ntop of its git work tree): one option a line, as on the\ncommand "
     "line ('--jobs 4' or '--jobs=4'); '#' starts a\ncomment line; relative paths stand from the "
     "file's folder",
     "", ValueKind::kFile, ApplyConfig},
    {"--source-root", "DIR", kScan | kAssess, Fills::kScan, kDefaultsHeading,
     "the repository's top (default: the current directory)", "", ValueKind::kFolder,
     ApplySourceRoot},
    {"--format", "jsonl|sarif|csv", kScan, Fills::kScan, kMachineHeading,
     "also write every hit as JSON Lines, SARIF 2.1.0 or CSV\n(RFC 4180), in file order, to "
     "standard output or FILE",
     "jsonl sarif csv", ValueKind::kText, ApplyFormat},
    {"--output", "FILE", kScan, Fills::kScan, kMachineHeading,
     "where --format writes: a file is replaced when the run\nends (through a link, the file it "
     "names), a FIFO or\n/dev/stdout is written as it is",
     "", ValueKind::kFile, ApplyOutput},
    {"--no-reports", "", kScan, Fills::kScan, kMachineHeading,
     "do not write scanprt.txt, scanprt.csv and scanstat.txt", "", ValueKind::kNone,
     ApplyNoReports},
    {"--baseline", "FILE", kScan, Fills::kScan, kMachineHeading,
     "the JSON Lines or SARIF output of an earlier run: each hit\nis marked new or unchanged, and "
     "the closing line on stderr\nsays \"N new, N unchanged, N absent\" (also without --format)",
     "", ValueKind::kFile, ApplyBaseline},
    {"--fail-on", "new|any", kScan, Fills::kScan, kMachineHeading,
     "exit status 1 when there are new (needs --baseline) or any\nhits", "new any",
     ValueKind::kText, ApplyFailOn},
    // The cost factors of the statistics.
    {"--cost-per-line",
     "AMOUNT",
     kAssess | kStats,
     Fills::kCost,
     {},
     "cost to fix a line of code, 0.00-99.99 (default 1.10)",
     "",
     ValueKind::kText,
     ApplyCostPerLine},
    {"--hourly-rate",
     "N",
     kAssess | kStats,
     Fills::kCost,
     {},
     "cost of a programmer hour, 0-999 (default 33)",
     "",
     ValueKind::kText,
     ApplyHourlyRate},
    {"--hours-per-year",
     "N",
     kAssess | kStats,
     Fills::kCost,
     {},
     "programmer hours per year, 0-99999 (default 2000)",
     "",
     ValueKind::kText,
     ApplyHoursPerYear},
    // The HTML page.
    {"--html",
     "FILE",
     kAssess | kReport,
     Fills::kHtml,
     {},
     "write the assessment as one HTML page to FILE",
     "",
     ValueKind::kFile,
     ApplyHtml},
    {"--baseline",
     "FILE",
     kAssess | kReport,
     Fills::kHtml,
     {},
     "mark the hits new since an earlier run: the JSON Lines or\nSARIF of dhbatch scan, compared "
     "by fingerprint as scan\n--baseline compares",
     "",
     ValueKind::kFile,
     ApplyHtmlBaseline},
    {"--html-max-hits",
     "N",
     kAssess | kReport,
     Fills::kHtml,
     {},
     "refuse the page past N hits (default 250000)",
     "",
     ValueKind::kText,
     ApplyHtmlMaxHits},
    {"--source-root",
     "DIR",
     kReport,
     Fills::kHtml,
     {},
     "the folder the baseline's fingerprints are relative to, as\nscan --source-root (default: the "
     "folder the scan ran in)",
     "",
     ValueKind::kFolder,
     ApplyHtmlSourceRoot,
     "--source-root needs a value"},
    // terms noise: what changes which lines an entry hits.
    {"--terms",
     "FILE",
     kTermsNoise,
     Fills::kScan,
     {},
     "measure the list in FILE (one term, or with the line\nBOOLEAN SEARCH one phrase, a line) "
     "instead of user.txt",
     "",
     ValueKind::kFile,
     ApplyNoiseTerms,
     "--terms needs a FILE"},
    {"--fuzzy",
     "KIND",
     kTermsNoise,
     Fills::kScan,
     {},
     "constrained, 75, 50 or 25, as for scan",
     "constrained 75 50 25",
     ValueKind::kText,
     ApplyFuzzy},
    {"--include",
     "GLOB",
     kTermsNoise,
     Fills::kScan,
     {},
     "in walked directories, measure only the matching files",
     "",
     ValueKind::kText,
     ApplyGlob},
    // xref
    {"--sort-only",
     "",
     kXref,
     Fills::kNone,
     {},
     "only sort the existing map.txt into sortmap.txt",
     "",
     ValueKind::kNone,
     nullptr},
};

}  // namespace

std::span<const OptionRow> OptionTable() {
  return kRows;
}

const OptionRow* FindOption(std::string_view name, unsigned commands, Fills fills) {
  for (const OptionRow& row : kRows) {
    if (row.name == name && (row.commands & commands) != 0 && row.fills == fills) return &row;
  }
  return nullptr;
}

OptionParse ParseOption(const std::vector<std::string>& args, size_t& i, unsigned commands,
                        Fills fills, OptionTarget& target, std::string& error,
                        const OptionRow** found) {
  OptionArg option = SplitOptionArg(args[i]);
  const OptionRow* row = FindOption(option.name, commands, fills);
  if (row == nullptr || row->apply == nullptr) return OptionParse::kNotMine;
  if (found != nullptr) *found = row;
  if (row->value.empty()) {
    if (option.inline_value) return OptionParse::kNotMine;
  } else if (!option.inline_value) {
    if (i + 1 >= args.size()) {
      error = row->missing.empty() ? Join({option.name, " needs a value"}) : row->missing;
      return OptionParse::kError;
    }
    option.value = args[++i];
  }
  return row->apply(option, target, error) ? OptionParse::kTaken : OptionParse::kError;
}

std::string OptionsHelp(OptionCommand command, size_t column) {
  std::string out;
  std::string_view section;
  const std::string indent(column, ' ');
  for (const OptionRow& row : kRows) {
    if ((row.commands & command) == 0 || row.help.empty()) continue;
    if (!row.section.empty() && row.section != section) {
      out += Join({out.empty() ? "" : "\n", row.section, "\n"});
    }
    section = row.section;
    std::string lead = Join({"  ", row.name, row.value.empty() ? "" : " ", row.value});
    lead.append(lead.size() + 2 > column ? 2 : column - lead.size(), ' ');
    size_t start = 0;
    while (start <= row.help.size()) {
      size_t end = row.help.find('\n', start);
      if (end == std::string_view::npos) end = row.help.size();
      out += Join({start == 0 ? std::string_view(lead) : std::string_view(indent),
                   row.help.substr(start, end - start), "\n"});
      start = end + 1;
    }
  }
  return out;
}

}  // namespace datehunt::batch
