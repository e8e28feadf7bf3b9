/*
 * Holds the options as one constant table and answers three needs from it: looking a row up,
 * parsing an argument and printing help. ParseOption splits the argument, finds its row through
 * FindOption, fetches a value when the row asks for one and passes it to the row's function, which
 * fills the caller's target. OptionsHelp walks the same rows in table order, so the order of the
 * rows is also the order of the help text. The same name may stand in several rows; the commands
 * and the group filled decide which one applies.
 */
#include "batch/option_table.h"

#include "batch/option_apply.h"

namespace datehunt::batch {
namespace {

// The headings of the parts of a scan's --help.
constexpr std::string_view kSelectionHeading =
    "File selection in walked directories (files named as PATHs or in scan.txt are always\n"
    "scanned):";
// Heads --config and --source-root for scan and assess. The --source-root rows of fields and
// report are separate and do not carry this heading.
constexpr std::string_view kDefaultsHeading = "Repository defaults:";
// Carried by rows whose one command is scan; fields has its own --format, --output, --baseline and
// --fail-on under kFieldsHeading.
constexpr std::string_view kMachineHeading = "Machine-readable hits (scan only):";
// Carried by rows for model alone, so its --jobs can speak of files modelled where scan's speaks
// of files scanned.
constexpr std::string_view kModelHeading = "The model:";
// The rows under this heading repeat some names of the model rows, such as --dialect and --output,
// because a row has just one section and one help text.
constexpr std::string_view kFieldsHeading = "The date fields:";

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
     "wait up to SECONDS (default 10) while another run uses\n"
     "the data directory, then give up",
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
     "constrained (the word stands on its own), or 75, 50 or 25\n"
     "(the word is at least that share of the word holding it);\n"
     "may be given more than once",
     "constrained 75 50 25",
     ValueKind::kText,
     ApplyFuzzy},
    {"--comment-column",
     "N",
     kScan | kAssess,
     Fills::kScan,
     {},
     "column (1-999) of the comment code; lines that carry the\n"
     "code there are bypassed",
     "",
     ValueKind::kText,
     ApplyCommentColumn},
    {"--comment-code",
     "CODE",
     kScan | kAssess,
     Fills::kScan,
     {},
     "the comment code, one or two characters, spaces included\n"
     "(e.g. '*'); a blank code bypasses nothing",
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
     "search for the entries of FILE (as user.txt holds them,\n"
     "boolean marker included) instead of user.txt",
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
     "files scanned at once (default: the number of cores, at\n"
     "most 12); the outputs are the same for every N",
     "",
     ValueKind::kText,
     ApplyJobs},
    {"--source-format",
     "FORMAT",
     kScan | kAssess | kExpand | kModel | kFields,
     Fills::kScan,
     {},
     "whole (default: every line whole), fixed (columns 8-72,\n"
     "column 7 marks comments), free (\"*>\" starts a comment),\n"
     "or auto (fixed or free, decided for each file)",
     "whole fixed free auto",
     ValueKind::kText,
     ApplySourceFormat},
    {"--debug-lines",
     "KIND",
     kScan | kAssess | kExpand | kModel | kFields,
     Fills::kScan,
     {},
     "code (default) or comment: how fixed and free format read\n"
     "debugging lines (D in column 7, >>D)",
     "code comment",
     ValueKind::kText,
     ApplyDebugLines},
    {"--tab-width",
     "N",
     kScan | kAssess | kExpand | kModel | kFields,
     Fills::kScan,
     {},
     "columns (1-80) between tab stops in fixed format (default 8)",
     "",
     ValueKind::kText,
     ApplyTabWidth},
    {"--encoding",
     "NAME",
     kScan | kAssess | kExpand | kModel | kFields,
     Fills::kScan,
     {},
     "latin1 (default), utf8, an EBCDIC code page such as ibm037,\n"
     "ibm1140, ibm500 or ibm273, any one-byte code page the\n"
     "system knows, or auto (EBCDIC, UTF-8 or Latin-1 for each\n"
     "file)",
     "latin1 utf8 ibm037 ibm1140 ibm500 ibm273 auto",
     ValueKind::kText,
     ApplyEncoding},
    {"--record-length",
     "N",
     kScan | kAssess | kExpand | kModel | kFields,
     Fills::kScan,
     {},
     "the files are records of N bytes without line ends",
     "",
     ValueKind::kText,
     ApplyRecordLength},
    {"--copybook-path",
     "DIR",
     kScan | kAssess | kExpand | kModel | kFields,
     Fills::kScan,
     {},
     "follow COPY statements: look for copybooks in the including\n"
     "file's folder, then in DIR; repeatable, searched in order",
     "",
     ValueKind::kFolder,
     ApplyCopybookPath},
    {"--copybook-ext",
     "LIST",
     kScan | kAssess | kExpand | kModel | kFields,
     Fills::kScan,
     {},
     "the endings tried after a copybook's name, each as given\n"
     "and in upper case (default: none,.cpy,.cbl,.cob)",
     "",
     ValueKind::kText,
     ApplyCopybookExt},
    {"--include", "GLOB", kScan | kAssess | kFilesAdd | kModel | kFields, Fills::kScan,
     kSelectionHeading,
     "scan only the files that match a GLOB; repeatable. A GLOB\n"
     "with '/' matches the path below the walked directory, any\n"
     "other the file name; '*', '?', '[a-z]', '[!x]', '{a,b}',\n"
     "and '**/' for any number of directories; a GLOB that\n"
     "starts with '!' leaves out what it matches",
     "", ValueKind::kText, ApplyGlob},
    {"--iinclude", "GLOB", kScan | kAssess | kFilesAdd | kModel | kFields, Fills::kScan,
     kSelectionHeading, "as --include, letters in either case", "", ValueKind::kText, ApplyGlob},
    {"--exclude", "GLOB", kScan | kAssess | kFilesAdd | kModel | kFields, Fills::kScan,
     kSelectionHeading, "leave out the files and directories that match; repeatable", "",
     ValueKind::kText, ApplyGlob},
    {"--type", "cobol", kScan | kAssess | kFilesAdd | kModel | kFields, Fills::kScan,
     kSelectionHeading,
     "only COBOL sources and copybooks (.cbl .cob .cobol .cpy\n"
     ".copy .cbk .pco .sqb, in any case)",
     "cobol", ValueKind::kText, ApplyType},
    {"--no-ignore", "", kScan | kAssess | kFilesAdd | kModel | kFields, Fills::kScan,
     kSelectionHeading, "do not honour .gitignore, .ignore and .git/info/exclude", "",
     ValueKind::kNone, ApplyNoIgnore},
    {"--hidden", "", kScan | kAssess | kFilesAdd | kModel | kFields, Fills::kScan,
     kSelectionHeading, "walk hidden files and directories too (.git never)", "", ValueKind::kNone,
     ApplyHidden},
    {"--binary", "", kScan | kAssess | kFilesAdd | kModel | kFields, Fills::kScan,
     kSelectionHeading, "keep files with a NUL byte in their first 8 KiB", "", ValueKind::kNone,
     ApplyBinary},
    {"--files-from", "FILE", kScan | kAssess | kModel | kFields, Fills::kScan, kSelectionHeading,
     "scan the names listed in FILE, one a line ('-': standard\n"
     "input), as if given as PATHs",
     "", ValueKind::kFile, ApplyFilesFrom},
    {"--null", "", kScan | kAssess | kModel | kFields, Fills::kScan, kSelectionHeading,
     "the --files-from names end at NUL bytes (git -z)", "", ValueKind::kNone, ApplyNull},
    // model: how many files at once, the sizes of binary items, where the records go.
    {"--jobs", "N", kModel, Fills::kScan, kModelHeading,
     "files modelled at once (default: the number of cores, at\n"
     "most 12); the output is the same for every N",
     "", ValueKind::kText, ApplyJobs},
    {"--dialect", "ibm|default", kModel, Fills::kNone, kModelHeading,
     "the sizes of binary items: ibm (default; 1-4 digits take 2\n"
     "bytes, 5-9 take 4, 10-18 take 8) or default (as cobc's\n"
     "default binary-size: 1-2 digits 1 byte, 3-4 2, 5-6 3, ...)",
     "ibm default", ValueKind::kText, nullptr},
    {"--output", "FILE", kModel, Fills::kScan, kModelHeading,
     "write the records to FILE instead of standard output; the\n"
     "file is replaced when the run ends",
     "", ValueKind::kFile, ApplyOutput},
    // fields: the files modelled as for model, then the analysis and its outputs.
    {"--jobs", "N", kFields, Fills::kScan, kFieldsHeading,
     "files modelled at once (default: the number of cores, at\n"
     "most 12); the outputs are the same for every N",
     "", ValueKind::kText, ApplyJobs},
    {"--dialect", "ibm|default", kFields, Fills::kNone, kFieldsHeading,
     "the sizes of binary items, as for model (default ibm)", "ibm default", ValueKind::kText,
     nullptr},
    {"--horizon", "YEARS", kFields, Fills::kNone, kFieldsHeading,
     "mark the risks that break within YEARS years (0-1000) of\n"
     "the as-of date (default 10)",
     "", ValueKind::kText, nullptr},
    {"--as-of", "YYYY-MM-DD", kFields, Fills::kNone, kFieldsHeading,
     "the date the horizon counts from (default: today, or the\n"
     "date of SOURCE_DATE_EPOCH)",
     "", ValueKind::kText, nullptr},
    {"--seed", "NAME", kFields, Fills::kNone, kFieldsHeading,
     "hold the items named NAME to be date items; repeatable", "", ValueKind::kText, nullptr},
    {"--seeds", "FILE", kFields, Fills::kNone, kFieldsHeading,
     "the same for each name listed in FILE, one a line", "", ValueKind::kFile, nullptr},
    {"--format", "jsonl|sarif", kFields, Fills::kNone, kFieldsHeading,
     "also write the field, use and risk records as JSON Lines,\n"
     "or the risks as SARIF 2.1.0, to standard output or FILE",
     "jsonl sarif", ValueKind::kText, nullptr},
    {"--output", "FILE", kFields, Fills::kScan, kFieldsHeading,
     "where --format writes; the file is replaced when the run\n"
     "ends",
     "", ValueKind::kFile, ApplyOutput},
    {"--source-root", "DIR", kFields, Fills::kScan, kFieldsHeading,
     "the folder the fingerprints and SARIF paths are relative\n"
     "to (default: the current directory)",
     "", ValueKind::kFolder, ApplySourceRoot},
    {"--baseline", "FILE", kFields, Fills::kScan, kFieldsHeading,
     "the JSON Lines or SARIF output of an earlier fields run:\n"
     "each record is marked new or unchanged, and stderr says\n"
     "\"N new, N unchanged, N absent\"",
     "", ValueKind::kFile, ApplyBaseline},
    {"--fail-on", "new|any", kFields, Fills::kScan, kFieldsHeading,
     "exit status 1 when there are new risks (needs --baseline)\n"
     "or any risks",
     "new any", ValueKind::kText, ApplyFailOn},
    {"--config", "FILE", kScan | kAssess, Fills::kScan, kDefaultsHeading,
     "read default options from FILE instead of .datehunt (the\n"
     "first in the source root or a folder above it, up to the\n"
     "top of its git work tree): one option a line, as on the\n"
     "command line ('--jobs 4' or '--jobs=4'); '#' starts a\n"
     "comment line; relative paths stand from the file's folder",
     "", ValueKind::kFile, ApplyConfig},
    {"--source-root", "DIR", kScan | kAssess, Fills::kScan, kDefaultsHeading,
     "the repository's top (default: the current directory)", "", ValueKind::kFolder,
     ApplySourceRoot},
    {"--format", "jsonl|sarif|csv", kScan, Fills::kScan, kMachineHeading,
     "also write every hit as JSON Lines, SARIF 2.1.0 or CSV\n"
     "(RFC 4180), in file order, to standard output or FILE",
     "jsonl sarif csv", ValueKind::kText, ApplyFormat},
    {"--output", "FILE", kScan, Fills::kScan, kMachineHeading,
     "where --format writes: a file is replaced when the run\n"
     "ends (through a link, the file it names), a FIFO or\n"
     "/dev/stdout is written as it is",
     "", ValueKind::kFile, ApplyOutput},
    {"--no-reports", "", kScan, Fills::kScan, kMachineHeading,
     "do not write scanprt.txt, scanprt.csv and scanstat.txt", "", ValueKind::kNone,
     ApplyNoReports},
    {"--baseline", "FILE", kScan, Fills::kScan, kMachineHeading,
     "the JSON Lines or SARIF output of an earlier run: each hit\n"
     "is marked new or unchanged, and the closing line on stderr\n"
     "says \"N new, N unchanged, N absent\" (also without --format)",
     "", ValueKind::kFile, ApplyBaseline},
    {"--fail-on", "new|any", kScan, Fills::kScan, kMachineHeading,
     "exit status 1 when there are new (needs --baseline) or any\n"
     "hits",
     "new any", ValueKind::kText, ApplyFailOn},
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
     "PATH",
     kAssess | kReport,
     Fills::kHtml,
     {},
     "write the assessment as one HTML page to PATH when it ends\n"
     "in .html, else as a report folder PATH: index.html and a\n"
     "page per program",
     "",
     ValueKind::kFile,
     ApplyHtml},
    {"--baseline",
     "FILE",
     kAssess | kReport,
     Fills::kHtml,
     {},
     "mark the hits new since an earlier run: the JSON Lines or\n"
     "SARIF of dhbatch scan, compared by fingerprint as scan\n"
     "--baseline compares",
     "",
     ValueKind::kFile,
     ApplyHtmlBaseline},
    {"--html-max-hits",
     "N",
     kAssess | kReport,
     Fills::kHtml,
     {},
     "refuse the page past N hits (default 250000; for the\n"
     "folder no limit)",
     "",
     ValueKind::kText,
     ApplyHtmlMaxHits},
    {"--source-root",
     "DIR",
     kReport,
     Fills::kHtml,
     {},
     "the folder the baseline's fingerprints are relative to, as\n"
     "scan --source-root (default: the folder the scan ran in)",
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
     "measure the list in FILE (one term, or with the line\n"
     "BOOLEAN SEARCH one phrase, a line) instead of user.txt",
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

// The span views the constant array itself, so it stays valid for the whole run and nothing is
// copied.
std::span<const OptionRow> OptionTable() {
  return kRows;
}

// Linear search in which the first match wins. With a single command bit a name fits at most one
// row: --jobs, for example, has a row for scan and assess, one for model and one for fields, with
// no command in common. A new row must keep those sets apart, or the later one is never found.
// COMMANDS may hold several bits, and then a row that shares any of them matches, the earliest in
// the table first.
const OptionRow* FindOption(std::string_view name, unsigned commands, Fills fills) {
  for (const OptionRow& row : kRows) {
    // The group must match as well as the command, since a caller may have set just one pointer of
    // its target. For assess, --baseline is found under Fills::kHtml and not under Fills::kScan.
    // The loop variable is a reference, so the address returned is that of the table's row and not
    // of a passing copy.
    if (row.name == name && (row.commands & commands) != 0 && row.fills == fills) return &row;
  }
  return nullptr;
}

OptionParse ParseOption(const std::vector<std::string>& args, size_t& i, unsigned commands,
                        Fills fills, OptionTarget& target, std::string& error,
                        const OptionRow** found) {
  // Split before the lookup, since the rows hold bare names: "--jobs=4" has to be looked up as
  // "--jobs".
  OptionArg option = SplitOptionArg(args[i]);
  const OptionRow* row = FindOption(option.name, commands, fills);
  // Rows without a function, such as --help, --dialect and --sort-only, are there for the help
  // text and other readers of the table. Treating them as not found leaves the argument to the
  // command, and the call at the end never meets a null function.
  if (row == nullptr || row->apply == nullptr) return OptionParse::kNotMine;
  // Set before the value is looked at, so FOUND can be filled although the result is kError, or
  // kNotMine for a flag given a value. When no usable row exists it keeps what the caller put
  // there.
  if (found != nullptr) *found = row;
  // The placeholder shown in the help doubles as the switch between flag and option with a value:
  // a row with an empty one never takes the next argument.
  if (row->value.empty()) {
    // "--hidden=1" ends here as an unknown argument; passing it on would drop the "1" unnoticed,
    // as a flag's function expects no value.
    if (option.inline_value) return OptionParse::kNotMine;
  } else if (!option.inline_value) {
    if (i + 1 >= args.size()) {
      // "--jobs" at the end gives "--jobs needs a value", while "--data-dir" gives its row's
      // "--data-dir needs a directory". Both arms become a string_view; the string that Join
      // returns lives until the end of the statement, so ERROR copies it in time.
      error = row->missing.empty() ? Join({option.name, " needs a value"}) : row->missing;
      return OptionParse::kError;
    }
    option.value = args[++i];
  }
  // The function gets the name along with the value, which lets one function serve several
  // options. ERROR is its to set when it returns false.
  return row->apply(option, target, error) ? OptionParse::kTaken : OptionParse::kError;
}

// Builds the text in one pass over the table: each row that fits COMMAND gives a heading when its
// section changes, then its name and placeholder, then its help lines. Since the parser reads the
// same rows, an option added to the table shows up here without further work. COLUMN is the width
// kept for the name, so 29 puts the help after 29 characters.
std::string OptionsHelp(OptionCommand command, size_t column) {
  std::string out;
  std::string_view section;
  const std::string indent(column, ' ');
  for (const OptionRow& row : kRows) {
    // Skipped rows leave the current section alone, so the model rows that stand between two rows
    // of scan do not make a heading appear twice.
    if ((row.commands & command) == 0 || row.help.empty()) continue;
    // The first heading gets no blank line above it when nothing has been written yet. That is the
    // case for files add, whose first row is --include with a section; for scan, rows without a
    // heading come first and the blank line is written.
    if (!row.section.empty() && row.section != section) {
      out += Join({out.empty() ? "" : "\n", row.section, "\n"});
    }
    // Remembered for rows without a section too, so a heading is printed again if its rows are
    // interrupted by one of those. The rows of a section should therefore stand together, as seen
    // by each command.
    section = row.section;
    std::string lead = Join({"  ", row.name, row.value.empty() ? "" : " ", row.value});
    // Pads to COLUMN but leaves at least two blanks. "  --jobs N" has 10 characters and gets 19
    // more to reach 29; "  --from-environment-division" has 29 already, gets two, and its help
    // starts after 31. The test also keeps the subtraction from running below zero, where an
    // unsigned size would wrap to a huge count.
    lead.append(lead.size() + 2 > column ? 2 : column - lead.size(), ' ');
    size_t start = 0;
    // One turn for each help line. For "ab\ncd", of size 5, the turns cover 0 to 2 and 3 to 5;
    // then START becomes 6 and the loop ends.
    while (start <= row.help.size()) {
      size_t end = row.help.find('\n', start);
      // The last line has no "\n" after it, so its end is the end of the text.
      if (end == std::string_view::npos) end = row.help.size();
      // START is 0 on the first line alone, which therefore follows the option's name; the later
      // lines are set under it with blanks.
      out += Join({start == 0 ? std::string_view(lead) : std::string_view(indent),
                   row.help.substr(start, end - start), "\n"});
      start = end + 1;
    }
  }
  return out;
}

}  // namespace datehunt::batch
