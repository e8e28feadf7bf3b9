/*
 * Reads the command-line options of a scan, runs the scan and turns its result into messages and
 * an exit status. ParseScanOptions looks for a configuration file first, feeds its lines through
 * the same parser as the command line, then parses the command line over them and checks the
 * combinations. RunScanForBatch takes the filled ScanOptions, opens and locks the data directory,
 * settles the search list, wires up the folder walk and the hit stream, and hands the request to
 * ScanRun with a BatchObserver that reports on stderr. The order matters: options must be parsed
 * before the run, and the hit stream is finished before its file is committed. The data
 * directory's lock is process-wide state shared by every call of OpenDataDir.
 */
#include "batch/batch_support.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <thread>

#include "batch/standard_output.h"
#include "engine/platform/platform.h"
#include "engine/scan/matcher.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/dir_lock.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/list_file.h"
#include "engine/shell/open_failure.h"
#include "engine/shell/signals.h"
#include "engine/shell/source_reader.h"

// The product's public home page, when the build is given one (-DDH_HOME_URL=...).
#ifndef DH_HOME_URL
#define DH_HOME_URL ""
#endif

namespace datehunt::batch {

namespace fs = std::filesystem;

// The ranges and defaults quoted here are plain text that nothing checks against the parser. The
// limits in force are in ParseScanOption, such as 999 for --comment-column, so a change there
// needs the same change here.
const char kScanOptionsHelp[] =
    "  --fuzzy KIND               constrained (the word stands on its own), or 75, 50 or 25\n"
    "                             (the word is at least that share of the word holding it);\n"
    "                             may be given more than once\n"
    "  --comment-column N         column (1-999) of the comment code; lines that carry the\n"
    "                             code there are bypassed\n"
    "  --comment-code CODE        the comment code, one or two characters, spaces included\n"
    "                             (e.g. '*'); a blank code bypasses nothing\n"
    "  --from-environment-division  test each file's lines from its ENVIRONMENT DIVISION on\n"
    "  --terms FILE               search for the entries of FILE (as user.txt holds them,\n"
    "                             boolean marker included) instead of user.txt\n"
    "  --default-terms            search for the shipped default terms instead of user.txt\n"
    "  --jobs N                   files scanned at once (default: the number of cores, at\n"
    "                             most 12); the outputs are the same for every N\n"
    "  --source-format FORMAT     whole (default: every line whole), fixed (columns 8-72,\n"
    "                             column 7 marks comments), free (\"*>\" starts a comment),\n"
    "                             or auto (fixed or free, decided for each file)\n"
    "  --debug-lines KIND         code (default) or comment: how fixed and free format read\n"
    "                             debugging lines (D in column 7, >>D)\n"
    "  --tab-width N              columns (1-80) between tab stops in fixed format (default 8)\n"
    "  --encoding NAME            latin1 (default), utf8, an EBCDIC code page such as ibm037,\n"
    "                             ibm1140, ibm500 or ibm273, any one-byte code page the\n"
    "                             system knows, or auto (EBCDIC, UTF-8 or Latin-1 for each\n"
    "                             file)\n"
    "  --record-length N          the files are records of N bytes without line ends\n"
    "  --copybook-path DIR        follow COPY statements: look for copybooks in the including\n"
    "                             file's folder, then in DIR; repeatable, searched in order\n"
    "  --copybook-ext LIST        the endings tried after a copybook's name, each as given\n"
    "                             and in upper case (default: none,.cpy,.cbl,.cob)\n"
    "\n"
    "File selection in walked directories (files named as PATHs or in scan.txt are always\n"
    "scanned):\n"
    "  --include GLOB             scan only the files that match a GLOB; repeatable. A GLOB\n"
    "                             with '/' matches the path below the walked directory, any\n"
    "                             other the file name; '*', '?', '[a-z]', '[!x]', '{a,b}',\n"
    "                             and '**/' for any number of directories; a GLOB that\n"
    "                             starts with '!' leaves out what it matches\n"
    "  --iinclude GLOB            as --include, letters in either case\n"
    "  --exclude GLOB             leave out the files and directories that match; repeatable\n"
    "  --type cobol               only COBOL sources and copybooks (.cbl .cob .cobol .cpy\n"
    "                             .copy .cbk .pco .sqb, in any case)\n"
    "  --no-ignore                do not honour .gitignore, .ignore and .git/info/exclude\n"
    "  --hidden                   walk hidden files and directories too (.git never)\n"
    "  --binary                   keep files with a NUL byte in their first 8 KiB\n"
    "  --files-from FILE          scan the names listed in FILE, one a line ('-': standard\n"
    "                             input), as if given as PATHs\n"
    "  --null                     the --files-from names end at NUL bytes (git -z)\n"
    "\n"
    "Repository defaults:\n"
    "  --config FILE              read default options from FILE instead of .datehunt (the\n"
    "                             first in the source root or a folder above it, up to the\n"
    "                             top of its git work tree): one option a line, as on the\n"
    "                             command line ('--jobs 4' or '--jobs=4'); '#' starts a\n"
    "                             comment line; relative paths stand from the file's folder\n"
    "  --source-root DIR          the repository's top (default: the current directory)\n";

// These are the options that kScanOnly lists in ParseScanOption; an option added to one belongs in
// the other too.
const char kScanOutputHelp[] =
    "Machine-readable hits (scan only):\n"
    "  --format jsonl|sarif|csv   also write every hit as JSON Lines, SARIF 2.1.0 or CSV\n"
    "                             (RFC 4180), in file order, to standard output or FILE\n"
    "  --output FILE              where --format writes: a file is replaced when the run\n"
    "                             ends (through a link, the file it names), a FIFO or\n"
    "                             /dev/stdout is written as it is\n"
    "  --no-reports               do not write scanprt.txt, scanprt.csv and scanstat.txt\n"
    "  --baseline FILE            the JSON Lines or SARIF output of an earlier run: each hit\n"
    "                             is marked new or unchanged, and the closing line on stderr\n"
    "                             says \"N new, N unchanged, N absent\" (also without --format)\n"
    "  --fail-on new|any          exit status 1 when there are new (needs --baseline) or any\n"
    "                             hits\n";

// The default is set before any option is parsed, so a --jobs in the configuration file or on the
// command line replaces it.
ScanOptions::ScanOptions() {
  request.jobs = DefaultScanJobs();
}

namespace {
// The data directory's lock, held from the first OpenDataDir to the end of the program.
std::optional<DirLock> g_lock;
}  // namespace

// The first call prepares the directory without a shipped folder, takes the lock, and only then
// goes on to the full preparation. Later calls find the lock held and skip to the last line. When
// a step fails g_lock stays empty, so another call starts over.
Result<DataDir> OpenDataDir(const GlobalOptions& global) {
  const fs::path path = DataDirPath(global.data_dir);
  if (!g_lock) {
    Result<DataDir> made = PrepareDataDir(path, {});
    if (!made.ok()) return made;
    Result<DirLock> lock = LockDataDir(path, global.lock_wait);
    if (!lock.ok()) return lock.error();
    g_lock.emplace(std::move(*lock));
  }
  // Reached only with the lock held, so the step that is given the shipped folder runs under it.
  return PrepareDataDir(path, FindShippedDir(CurrentExecutable()));
}

// Loads the search list at PATH, with one error for a path that is not a regular file and another
// for a file that fails to load. A list that reaches the entry limit is still returned; the notice
// on stderr is the only sign of it.
Result<TermTable> LoadTermsFile(const std::string& path) {
  std::error_code ec;
  // The error_code overload keeps a path that cannot be examined from throwing: the answer is then
  // false, and the caller gets the error below.
  if (!fs::is_regular_file(path, ec)) {
    return Error{"the search list " + path + " is missing or not a file"};
  }
  auto table = LoadSearchTerms(path);
  if (!table) return Error{"the search list " + path + " cannot be read"};
  if (table->limit_reached) std::fprintf(stderr, "%s\n", std::string(kTermLimitMessage).c_str());
  return table;
}

namespace {

// Joins PARTS; kept apart from operator+ chains, which GCC 12 at -O3 misreads as overlapping
// copies (-Wrestrict).
std::string Join(std::initializer_list<std::string_view> parts) {
  // Appends each part to one string, so the parts may be views of temporaries that live until the
  // call ends.
  std::string out;
  for (std::string_view p : parts) out.append(p);
  return out;
}

// Accepts decimal digits only, for a number from 1 to MAX. The limit of nine digits keeps
// std::stoul from overflowing: the largest text that passes, 999999999, fits in 32 bits. "0" is
// refused and "007" gives 7. VALUE is also written when the number turns out to be above MAX, so
// it counts only when the result is true.
bool ParseNumber(const std::string& text, unsigned long max, unsigned long& value) {
  if (text.empty() || text.size() > 9 || !IsAllDigits(text)) return false;
  value = std::stoul(text);
  return value >= 1 && value <= max;
}

}  // namespace

namespace {

// The file extensions of --type cobol.
constexpr char kCobolGlob[] = "*.{cbl,cob,cobol,cpy,copy,cbk,pco,sqb}";

// Compiles PATTERN and appends it to TO; on a bad pattern TO is unchanged and ERROR is for Compile
// to fill. Brace lists are turned on for every pattern, which kCobolGlob depends on.
bool AddGlob(std::vector<Glob>& to, const std::string& pattern, bool fold, std::string& error) {
  auto glob = Glob::Compile(pattern, GlobSyntax{.braces = true, .case_insensitive = fold}, &error);
  if (!glob) return false;
  to.push_back(std::move(*glob));
  return true;
}

}  // namespace

// Splits "--jobs=4" into "--jobs" and "4" at the first '=', so "--terms=a=b" keeps "a=b" as its
// value. "--output=" counts as having an inline value, an empty one. An argument that does not
// start with "--" stays whole, even with an '=' in it.
OptionArg SplitOptionArg(const std::string& arg) {
  OptionArg option{arg, {}, false};
  if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
    option = {arg.substr(0, eq), arg.substr(eq + 1), true};
  }
  return option;
}

bool TakeOptionValue(const std::vector<std::string>& args, size_t& i, OptionArg& option,
                     std::string& error) {
  if (option.inline_value) return true;
  if (i + 1 >= args.size()) {
    error = option.name + " needs a value";
    return false;
  }
  option.value = args[++i];
  return true;
}

OptionParse ParseScanOption(const std::vector<std::string>& args, size_t& i, ScanOptions& options,
                            std::string& error) {
  OptionArg option = SplitOptionArg(args[i]);
  const std::string& name = option.name;
  // A reference into OPTION, so it shows the value that TakeOptionValue fills in further down.
  std::string& value = option.value;
  const bool inline_value = option.inline_value;
  // A value option must be listed here as well as handled in a branch below: a name missing from
  // this table is answered with kNotMine before any branch is tried.
  static const char* const kWithValue[] = {
      "--fuzzy",         "--comment-column", "--comment-code", "--include",   "--iinclude",
      "--exclude",       "--type",           "--jobs",         "--terms",     "--files-from",
      "--format",        "--output",         "--source-root",  "--baseline",  "--fail-on",
      "--config",        "--source-format",  "--debug-lines",  "--tab-width", "--encoding",
      "--record-length", "--copybook-path",  "--copybook-ext"};
  static const char* const kScanOnly[] = {"--format", "--output", "--no-reports", "--baseline",
                                          "--fail-on"};
  static const char* const kFlags[] = {"--from-environment-division",
                                       "--default-terms",
                                       "--no-ignore",
                                       "--hidden",
                                       "--binary",
                                       "--null",
                                       "--no-reports"};
  auto is = [&](const auto& list) {
    return std::any_of(std::begin(list), std::end(list), [&](const char* n) { return name == n; });
  };
  // The name is kept beside the setting itself, so that a caller can tell which of these options
  // were given and not only what they add up to.
  if (is(kScanOnly)) options.scan_only.push_back(name);
  // A flag written with a value, such as "--hidden=1", does not enter here. It is not in
  // kWithValue either, so it ends as kNotMine, which ParseArgs reports as an unknown option.
  if (is(kFlags) && !inline_value) {
    if (name == "--from-environment-division") options.request.from_environment_division = true;
    if (name == "--default-terms") options.default_terms = true;
    if (name == "--no-ignore") options.walk.ignore_files = false;
    if (name == "--hidden") options.walk.hidden = true;
    if (name == "--binary") options.walk.binary = true;
    if (name == "--null") options.null_separated = true;
    if (name == "--no-reports") options.request.reports = false;
    return OptionParse::kTaken;
  }
  if (!is(kWithValue)) return OptionParse::kNotMine;
  if (!TakeOptionValue(args, i, option, error)) return OptionParse::kError;
  ScanRequest& r = options.request;
  unsigned long number = 0;
  // Catches the empty value that TakeOptionValue lets through, as in "--output=" or an empty
  // argument after the name. Only the last branch below uses it; the others check their values
  // themselves.
  auto needs_value = [&]() {
    if (!value.empty()) return false;
    error = Join({name, " needs a value"});
    return true;
  };
  if (name == "--fuzzy") {
    // Letters in either case are taken. Each --fuzzy switches one kind on and none switches a kind
    // off, so kinds set in the configuration file stay on whatever the command line adds.
    std::string kind = AsciiUpper(value);
    if (kind == "CONSTRAINED") {
      r.fuzzy.constrained = true;
    } else if (kind == "75" || kind == "75%") {
      r.fuzzy.pct75 = true;
    } else if (kind == "50" || kind == "50%") {
      r.fuzzy.pct50 = true;
    } else if (kind == "25" || kind == "25%") {
      r.fuzzy.pct25 = true;
    } else {
      error = Join({"--fuzzy takes constrained, 75, 50 or 25, not '", value, "'"});
      return OptionParse::kError;
    }
  } else if (name == "--comment-column") {
    if (!ParseNumber(value, 999, number)) {
      error = Join({"--comment-column takes a column from 1 to 999, not '", value, "'"});
      return OptionParse::kError;
    }
    // Never 0, because ParseNumber starts at 1. ParseScanOptions relies on that: 0 there means
    // that no column was given.
    r.comment_column = number;
  } else if (name == "--comment-code") {
    // Any one or two characters, spaces included, as the options window takes them.
    if (value.empty() || value.size() > 2) {
      error = Join({"--comment-code takes one or two characters, not '", value, "'"});
      return OptionParse::kError;
    }
    // A single character is padded with a blank: "*" is stored as '*' and ' '. The length is
    // counted in bytes, so a character that takes two bytes in UTF-8 fills both places.
    r.comment_code = {value[0], value.size() > 1 ? value[1] : ' '};
  } else if (name == "--include" || name == "--iinclude" || name == "--exclude") {
    if (value.empty()) {
      error = Join({name, " needs a pattern"});
      return OptionParse::kError;
    }
    // As in ripgrep's globs, an --include that starts with '!' leaves out what it matches.
    const bool negated = name != "--exclude" && value[0] == '!';
    // The '!' is taken off before the pattern is compiled and put back in the label below, so that
    // a warning shows the option as it was typed. For --exclude a leading '!' stays part of the
    // pattern.
    if (negated) value.erase(0, 1);
    if (value.empty()) {
      error = Join({name, " needs a pattern after '!'"});
      return OptionParse::kError;
    }
    // "--include '!*.bak'" goes to the excludes as "*.bak". The glob and its label must go to
    // matching lists in the same order, because WarnOfGlobsThatMatchedNothing pairs them by index;
    // a glob that fails to compile adds neither.
    const bool excludes = name == "--exclude" || negated;
    if (!AddGlob(excludes ? options.walk.excludes : options.walk.includes, value,
                 name == "--iinclude", error)) {
      return OptionParse::kError;
    }
    (excludes ? options.exclude_options : options.include_options)
        .push_back(Join({name, " '", negated ? "!" : "", value, "'"}));
  } else if (name == "--type") {
    if (AsciiUpper(value) != "COBOL") {
      error = Join({"--type takes cobol, not '", value, "'"});
      return OptionParse::kError;
    }
    // Joins the --include globs and folds case, so "PAY.CBL" matches too. The label pushed next
    // keeps include_options in step with walk.includes.
    if (!AddGlob(options.walk.includes, kCobolGlob, true, error)) return OptionParse::kError;
    options.include_options.push_back("--type cobol");
  } else if (name == "--jobs") {
    if (!ParseNumber(value, 1024, number)) {
      error = Join({"--jobs takes a number from 1 to 1024, not '", value, "'"});
      return OptionParse::kError;
    }
    r.jobs = static_cast<unsigned>(number);
  } else if (name == "--source-format") {
    auto format = SourceFormatNamed(value);
    if (!format) {
      error = Join({"--source-format takes whole, fixed, free or auto, not '", value, "'"});
      return OptionParse::kError;
    }
    r.source.format = *format;
  } else if (name == "--debug-lines") {
    if (value != "code" && value != "comment") {
      error = Join({"--debug-lines takes code or comment, not '", value, "'"});
      return OptionParse::kError;
    }
    r.source.debug_lines_comment = value == "comment";
  } else if (name == "--tab-width") {
    // The limit comes from kMaxTabWidth, but the message spells it out as 80; a change of the
    // constant needs a change of the message.
    if (!ParseNumber(value, kMaxTabWidth, number)) {
      error = Join({"--tab-width takes a number from 1 to 80, not '", value, "'"});
      return OptionParse::kError;
    }
    r.source.tab_width = static_cast<unsigned>(number);
  } else if (name == "--encoding") {
    // Looks the name up only to refuse an unknown one early. What is stored is the text as given,
    // and RunScanForBatch looks it up again; "auto" names no single code page and is let through.
    if (AsciiUpper(value) != "AUTO") {
      auto encoding = FindSourceEncoding(value);
      if (!encoding) {
        error = Join({"--encoding: no code page of one byte a character is named '", value, "'"});
        return OptionParse::kError;
      }
    }
    r.source.encoding = value;
  } else if (name == "--record-length") {
    if (!ParseNumber(value, kMaxSourceLine, number)) {
      error = Join({"--record-length takes a number of bytes from 1 to ",
                    std::to_string(kMaxSourceLine), ", not '", value, "'"});
      return OptionParse::kError;
    }
    r.source.record_length = number;
  } else if (name == "--copybook-path") {
    if (value.empty()) {
      error = "--copybook-path needs a folder";
      return OptionParse::kError;
    }
    // Folders are searched in the order they are added, so those of the configuration file, parsed
    // first, come before those of the command line.
    r.copybooks.folders.push_back(value);
  } else if (name == "--copybook-ext") {
    auto endings = CopybookExtensions(value);
    if (!endings) {
      error = Join({"--copybook-ext: ", endings.error().message});
      return OptionParse::kError;
    }
    // Replaces the whole list of endings instead of adding to it, unlike the folders of
    // --copybook-path.
    r.copybooks.extensions = *endings;
  } else if (name == "--format") {
    if (value == "jsonl") {
      options.format = HitFormat::kJsonLines;
    } else if (value == "sarif") {
      options.format = HitFormat::kSarif;
    } else if (value == "csv") {
      options.format = HitFormat::kCsv;
    } else {
      error = Join({"--format takes jsonl, sarif or csv, not '", value, "'"});
      return OptionParse::kError;
    }
  } else if (name == "--fail-on") {
    if (value == "new") {
      options.fail_on = ScanOptions::FailOn::kNew;
    } else if (value == "any") {
      options.fail_on = ScanOptions::FailOn::kAny;
    } else {
      error = Join({"--fail-on takes new or any, not '", value, "'"});
      return OptionParse::kError;
    }
  } else {
    // The options left over take any text that is not empty. --files-from adds a list each time;
    // for the others the last one given holds.
    if (needs_value()) return OptionParse::kError;
    if (name == "--terms") r.terms_file = value;
    if (name == "--files-from") options.files_from.push_back(value);
    if (name == "--output") options.output = value;
    if (name == "--source-root") options.source_root = value;
    if (name == "--baseline") options.baseline = value;
    // --config was read before the other options; it is only checked for a value here.
  }
  return OptionParse::kTaken;
}

namespace {

// The options of a --config file or .datehunt: one option a line, "--name value" split at its
// first blank; blank lines and lines starting with '#' are left out.
bool ReadConfig(const std::string& path, bool must_exist, std::vector<std::string>& args,
                std::string& error) {
  std::error_code ec;
  // Without MUST_EXIST a missing file simply means no defaults, and so does a folder of that name.
  // A file named with --config must be there.
  if (!fs::is_regular_file(platform::PathOf(path), ec)) {
    if (!must_exist) return true;
    error = Join({"cannot read the configuration file ", path});
    return false;
  }
  std::string text;
  if (std::FILE* f = platform::OpenRegularFile(path)) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  } else {
    error = Join({"cannot read the configuration file ", path});
    return false;
  }
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // One past the line end, or past the end of the text when the last line has no newline; either
    // way the loop stops after the last line.
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    line = std::string(TrimRight(line.substr(first)));
    // Refuses paths, one-letter options and a second configuration file: by this point the choice
    // of file has been made, so a --config inside it could not take effect.
    if (line.rfind("--", 0) != 0 || line.rfind("--config", 0) == 0) {
      error = Join({path, ": each line must be one option other than --config, not '", line, "'"});
      return false;
    }
    size_t blank = line.find_first_of(" \t");
    // "--jobs 4" has no '=' and becomes two arguments, "--jobs" and "4". "--terms a=b.txt" is
    // split too, since its '=' comes after the blank. "--output=my file" has its '=' first and
    // stays one argument, blank included, for SplitOptionArg to divide.
    if (blank != std::string::npos && line.find('=') > blank) {
      args.push_back(line.substr(0, blank));
      args.push_back(line.substr(line.find_first_not_of(" \t", blank)));
    } else {
      args.push_back(line);
    }
  }
  return true;
}

// The .datehunt that holds the defaults of a run from folder START: the first one in START and
// the folders above it, as git finds its repository, up to the top of the git work tree START
// is in (the folder that holds .git) or the root. Its path as from START (START/.datehunt when
// there is none).
std::string FindDatehuntFile(const fs::path& start) {
  // Climbs from START one folder at a time and returns the first .datehunt that is a regular file.
  // Errors along the way only end the search; the caller then gets a path that need not exist,
  // which ReadConfig accepts for a file that was not named.
  std::error_code ec;
  fs::path dir = start;
  // The bound on the depth ends the climb even if the tests below never do.
  for (int depth = 0; depth < 256; ++depth) {
    const fs::path file = dir / ".datehunt";
    if (fs::is_regular_file(file, ec)) return file.string();
    // Tested after the .datehunt of the same folder, so a file beside .git still counts.
    // symlink_status accepts .git in any form, including the plain file that a linked git work
    // tree has.
    if (fs::exists(fs::symlink_status(dir / ".git", ec))) break;
    // Stays relative when START is: "." gives "..", which gives "../..", while "src" gives ".".
    // The path returned can therefore be shown and opened from the current folder.
    const fs::path up = (dir / "..").lexically_normal();
    // At the root ".." leads back to the same folder, so this is where the climb ends outside a
    // git work tree. An error, such as a folder that does not exist, ends it as well.
    if (fs::equivalent(dir, up, ec) || ec) break;
    dir = up;
  }
  return (start / ".datehunt").string();
}

// Makes the relative paths that the options of a configuration file name (ARGS, as ReadConfig
// gives them) relative to FOLDER, the folder of the file, instead of the current folder.
void ResolveConfigPaths(std::vector<std::string>& args, const fs::path& folder) {
  // Paths in a file of the current folder already stand from the right place.
  if (folder.empty() || folder == ".") return;
  // An option that takes a path must be listed here, or its relative paths in a configuration file
  // are read from the current folder instead of the file's.
  static const char* const kPathOptions[] = {"--terms",        "--files-from",  "--output",
                                             "--baseline",     "--source-root", "--config",
                                             "--copybook-path"};
  // With the file in "..", "lists/a.txt" becomes "../lists/a.txt". Absolute paths stay as they
  // are, and so does "-", which stands for standard input in --files-from.
  const auto resolve = [&](std::string& value) {
    if (value.empty() || value == "-" || platform::PathOf(value).is_absolute()) return;
    value = (folder / platform::PathOf(value)).lexically_normal().string();
  };
  for (size_t i = 0; i < args.size(); ++i) {
    OptionArg option = SplitOptionArg(args[i]);
    const bool path = std::any_of(std::begin(kPathOptions), std::end(kPathOptions),
                                  [&](const char* n) { return option.name == n; });
    if (!path) continue;
    if (option.inline_value) {
      resolve(option.value);
      args[i] = Join({option.name, "=", option.value});
    } else if (i + 1 < args.size()) {
      // Moves on to the value and changes it in place, so the loop does not then look at the value
      // as if it were an option.
      resolve(args[++i]);
    }
  }
}

// The value of option NAME in ARGS (before any "--"), or empty.
std::string OptionValue(const std::vector<std::string>& args, std::string_view name) {
  // Scans the raw arguments, because --config and --source-root are needed before the full parse
  // can begin. The last occurrence wins, as it does in that parse. An empty result can also come
  // from "--config=", which ParseScanOptions treats here as not given and the full parse later
  // refuses.
  std::string value;
  const std::string with_eq = Join({name, "="});
  for (size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
    if (args[i] == name && i + 1 < args.size()) value = args[i + 1];
    if (args[i].rfind(with_eq, 0) == 0) value = args[i].substr(with_eq.size());
  }
  return value;
}

bool ParseArgs(const std::vector<std::string>& args, ScanOptions& options, std::string& error,
               bool paths_allowed) {
  bool only_paths = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as paths, and after "--" so does everything, which
    // lets a file name start with a dash.
    if (only_paths || arg.empty() || arg[0] != '-' || arg == "-") {
      if (!paths_allowed) {
        error = Join({"a configuration file holds options only, not '", arg, "'"});
        return false;
      }
      options.paths.push_back(arg);
      continue;
    }
    if (arg == "--") {
      // Only the first "--" is a separator; a second one is taken as a path.
      only_paths = true;
      continue;
    }
    switch (ParseScanOption(args, i, options, error)) {
      case OptionParse::kTaken:
        break;
      case OptionParse::kError:
        return false;
      case OptionParse::kNotMine:
        error = Join({"unknown option ", arg});
        return false;
    }
  }
  return true;
}

}  // namespace

bool ParseScanOptions(const std::vector<std::string>& args, ScanOptions& options,
                      std::string& error) {
  // Defaults are parsed before the command line into the same OPTIONS, so a later single value
  // replaces the default and a repeatable option adds to it. On failure ERROR holds the message
  // and OPTIONS may be partly filled.
  std::string config = OptionValue(args, "--config");
  const bool named = !config.empty();
  if (!named) {
    std::string root = OptionValue(args, "--source-root");
    config = FindDatehuntFile(root.empty() ? fs::path(".") : platform::PathOf(root));
  }
  std::vector<std::string> defaults;
  if (!ReadConfig(config, named, defaults, error)) return false;
  // Must come before the parse, while the values are still arguments; once stored in OPTIONS they
  // could not be told from paths given on the command line.
  ResolveConfigPaths(defaults, fs::path(config).parent_path());
  if (!ParseArgs(defaults, options, error, false)) {
    // Names the file, since the user may not know that a .datehunt in a folder above was picked
    // up.
    error = Join({config, ": ", error});
    return false;
  }
  // Puts back what the scan-only options of the file have set, after they went through the parser,
  // so mistakes in them are still reported. It has to stand before the command line is parsed, or
  // it would wipe out options given there; afterwards scan_only holds names from the command line
  // only.
  if (options.defaults_without_scan_only) {
    options.scan_only.clear();
    options.format.reset();
    options.output.clear();
    options.baseline.clear();
    options.fail_on = ScanOptions::FailOn::kNever;
    options.request.reports = true;
  }
  if (!ParseArgs(args, options, error, true)) return false;
  // The combinations are checked after both passes, so one half of a pair may come from the
  // configuration file: --comment-column there and --comment-code on the command line go together.
  // A code of two blanks needs no column.
  const std::array<char, 2>& code = options.request.comment_code;
  if (options.request.comment_column == 0 && (code[0] != ' ' || code[1] != ' ')) {
    error = "--comment-code needs --comment-column";
    return false;
  }
  // This also holds across the two sources: a --terms in the configuration file and
  // --default-terms on the command line are refused together.
  if (options.default_terms && !options.request.terms_file.empty()) {
    error = "--terms and --default-terms exclude each other";
    return false;
  }
  if (options.fail_on == ScanOptions::FailOn::kNew && options.baseline.empty()) {
    error = "--fail-on new needs --baseline";
    return false;
  }
  if (!options.output.empty() && !options.format) {
    error = "--output needs --format";
    return false;
  }
  return true;
}

// Appends to NAMES, after what it already holds. On a read error the names read so far are still
// added and the result is false, so the caller must look at the result before using them.
bool ReadFilesFrom(const std::string& path, bool null_separated, std::vector<std::string>& names) {
  std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  // Asked before fclose, after which the stream may no longer be used. Standard input was not
  // opened here, so it is left open.
  bool ok = !std::ferror(f);
  if (f != stdin) std::fclose(f);
  // Names that end at NUL bytes may contain newlines, and a '\r' at their end belongs to the name;
  // only in line mode is it dropped as part of the line end.
  const char end = null_separated ? '\0' : '\n';
  size_t pos = 0;
  while (pos < text.size()) {
    size_t stop = text.find(end, pos);
    if (stop == std::string::npos) stop = text.size();
    std::string name = text.substr(pos, stop - pos);
    pos = stop + 1;
    if (!null_separated && !name.empty() && name.back() == '\r') name.pop_back();
    // Blank lines and doubled separators give no name.
    if (!name.empty()) names.push_back(std::move(name));
  }
  return ok;
}

// Says nothing when no folder was walked, since the globs then had nothing to be tried on.
void WarnOfGlobsThatMatchedNothing(const ScanOptions& options, const GlobUse& use) {
  if (!use.walked) return;
  const auto warn = [](const std::vector<std::string>& names, const std::vector<bool>& used,
                       const char* what) {
    for (size_t i = 0; i < names.size(); ++i) {
      // Entry i of USED belongs to label i. A label beyond the end of USED counts as unused and is
      // warned about.
      if (i < used.size() && used[i]) continue;
      std::fprintf(stderr, "dhbatch: warning: %s %s in the walked folders\n", names[i].c_str(),
                   what);
    }
  };
  warn(options.include_options, use.includes, "matched no file");
  warn(options.exclude_options, use.excludes, "left out nothing");
}

// Collects the names in one list instead of passing them on as they are found. Folders that cannot
// be read go to FOLDER_FAILED, which must hold a function: calling an empty std::function throws.
std::vector<std::string> ExpandPaths(const std::vector<std::string>& paths, const WalkOptions& walk,
                                     const std::function<void(const WalkedFile&)>& folder_failed) {
  std::vector<std::string> files;
  ExpandPathsForReader(paths, walk, [&](WalkedFile file) {
    if (file.folder_error != 0) {
      folder_failed(file);
      return;
    }
    // Applied here because ExpandPathsForReader hands files on without this test, leaving it to
    // whoever receives them.
    if (FailsBinaryTest(file)) return;
    files.push_back(std::move(file.name));
  });
  return files;
}

// Calls ADD for each file in the order of PATHS. A path that is not a folder is handed on as
// named, without the globs of WALK and without a check that it exists, so a missing file comes to
// light only when it is read. A name given twice is handed on twice.
void ExpandPathsForReader(const std::vector<std::string>& paths, const WalkOptions& walk,
                          const std::function<void(WalkedFile)>& add) {
  for (const std::string& p : paths) {
    if (platform::IsFolder(p)) {
      WalkForReader(p, walk, add);
    } else {
      add(p);
    }
  }
}

namespace {

// The run seen from a terminal: messages and, with --verbose, progress lines on stderr; a
// counter that rewrites its own line when stderr is a terminal.
class BatchObserver : public ScanObserver {
 public:
  // The terminal is tested once, and the start time taken here is the base of the counter's rate.
  explicit BatchObserver(bool verbose)
      : verbose_(verbose),
        tty_(platform::IsTerminal(stderr)),
        start_(std::chrono::steady_clock::now()) {}

  void Progress(std::string_view line) override {
    // A file that could not be opened or read, or a COPY that could not be followed, is told
    // even without --verbose: the summary alone would hide it.
    if (!verbose_ && !(line.starts_with(' ') && IsOpenFailureText(line.substr(1))) &&
        line.rfind(" Cannot read ", 0) != 0 && line.rfind(" Cannot scan ", 0) != 0 &&
        line.rfind(" Warning: ", 0) != 0 && line.rfind(kCopyWarningPrefix, 0) != 0) {
      return;
    }
    ClearCounter();
    // The length is passed because a string_view need not end in a NUL byte.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
  void FileRead(std::string_view name, const SourceFacts& facts) override {
    if (!verbose_) return;
    ClearCounter();
    std::string line = DescribeSource(name, facts);
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  void Message(std::string_view text, std::string_view title) override {
    (void)title;
    ClearCounter();
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  }
  // Redraws the counter at most every 100 ms, so that a run over many small files does not spend
  // its time on the terminal; a call in which all files known so far are done is let through at
  // once. With 50000 lines after 2 seconds it shows 25000 lines/s.
  void Counts(uint64_t files_done, uint64_t files_total, uint64_t lines) override {
    if (!tty_) return;
    auto now = std::chrono::steady_clock::now();
    if (files_done < files_total && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    double seconds = std::chrono::duration<double>(now - start_).count();
    double rate = seconds > 0 ? static_cast<double>(lines) / seconds : 0;
    std::fprintf(stderr, "\r%llu of %llu files, %.0f lines/s ",
                 static_cast<unsigned long long>(files_done),
                 static_cast<unsigned long long>(files_total), rate);
    counter_shown_ = true;
  }
  // Keeps a copy of the totals, which RunScanForBatch reads once ScanRun has returned.
  void Finished(ScanEnd end, const ScanTotals& totals) override {
    ClearCounter();
    end_ = end;
    totals_ = totals;
  }

  ScanEnd end() const { return end_; }
  const ScanTotals& totals() const { return totals_; }

 private:
  // Must run before anything else is written to stderr, or the text would land on the counter's
  // line. It returns to the line's start and erases to its end. As only Counts sets
  // counter_shown_, and only on a terminal, redirected output gets no escape codes.
  void ClearCounter() {
    if (!counter_shown_) return;
    std::fprintf(stderr, "\r\033[K");
    counter_shown_ = false;
  }

  bool verbose_;
  bool tty_;
  bool counter_shown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_{};
  // Stays an error until Finished is called, so a run that never reports its end cannot pass for a
  // normal one.
  ScanEnd end_ = ScanEnd::kError;
  ScanTotals totals_;
};

// The run's message names neither list; on a terminal it helps to say which one is missing.
void PrintInputHint(const DataDir& dir, const ScanRequest& request) {
  // Called after a run that ended in an error. It names the missing files first and the missing
  // terms otherwise, never both, and prints nothing when both lists are in place, leaving the
  // run's own message to stand.
  std::error_code ec;
  const std::string user = request.terms_file.empty() ? dir.File(kUserFile) : request.terms_file;
  const std::string scan_list = dir.File(kScanListFile);
  // The scan list matters only when the request names no files in another way. Its size is asked
  // for only after it proved to be a regular file.
  if (!request.files && !request.walk && IsBlank(request.single_file) &&
      (!fs::is_regular_file(platform::PathOf(scan_list), ec) ||
       fs::file_size(platform::PathOf(scan_list), ec) == 0)) {
    std::fprintf(stderr,
                 "dhbatch: no files to scan: name them as PATHs, or keep them in %s with "
                 "`dhbatch files add`\n",
                 scan_list.c_str());
  } else if (!fs::is_regular_file(platform::PathOf(user), ec)) {
    if (request.terms_file.empty()) {
      std::fprintf(stderr,
                   "dhbatch: no search terms: %s is missing; `dhbatch terms defaults` "
                   "loads the shipped ones\n",
                   user.c_str());
    } else {
      std::fprintf(stderr, "dhbatch: no search terms: %s is missing\n", user.c_str());
    }
  }
}

// A data directory without any user.txt (a new user's) is searched for the shipped list, for this
// run only, and stderr says so: a first scan should find something, not end on a missing list.
// A user.txt that exists is the user's list, even one without an entry (which ends the run).
void UseShippedTermsWithoutUserList(const DataDir& dir, ScanRequest& request) {
  // symlink_status does not follow links, so a user.txt that is a dangling link still counts as
  // the user's own list, and so does one that cannot be examined: only "not found" leads to the
  // shipped list.
  std::error_code ec;
  if (fs::symlink_status(platform::PathOf(dir.File(kUserFile)), ec).type() !=
      fs::file_type::not_found) {
    return;
  }
  const std::string criteria = dir.File(kCriteriaFile);
  // Without the shipped list the request stays unchanged, and the run meets the missing user.txt.
  if (!fs::is_regular_file(platform::PathOf(criteria), ec)) return;
  request.terms_file = criteria;
  // The number told is capped at kMaxSearchEntries, however many entries the file holds.
  const size_t terms = std::min(CountSearchEntries(ReadListFile(criteria)), kMaxSearchEntries);
  std::fprintf(stderr, "dhbatch: no %s: searching for the %zu terms of the shipped list\n",
               std::string(kUserFile).c_str(), terms);
}

// The search list REQUEST would load when it is there and holds no entry but marker lines and
// blank ones; else empty. A list that is missing or unreadable is left to the run's message.
std::string EmptyTermsFile(const DataDir& dir, const ScanRequest& request) {
  // Chooses the list by the same rule as PrintInputHint, so it must be called after terms_file is
  // settled. The table is loaded only for this test and then dropped.
  std::string path = request.terms_file.empty() ? dir.File(kUserFile) : request.terms_file;
  std::error_code ec;
  if (!fs::is_regular_file(platform::PathOf(path), ec)) return {};
  Result<TermTable> table = LoadSearchTerms(path);
  if (!table.ok()) return {};
  for (const std::string& entry : table->entries) {
    // One real entry is enough to call the list usable.
    if (!entry.empty() && !IsMarkerEntry(entry)) return {};
  }
  return path;
}

// Where a hit stream's bytes go: standard output, or a file put in place when the run ends.
struct StreamSink {
  // At most one target is used: DISCARD comes first, then the file, then standard output.
  std::optional<AtomicFile> file;
  bool discard = false;
  bool Write(std::string_view bytes) {
    if (discard) return true;
    if (file) {
      // The result is true whatever happens to the file; RunScanForBatch looks at the status of
      // Commit instead.
      file->Write(bytes);
      return true;
    }
    return WriteStandardOutput(bytes);
  }
};

// uint64_t is unsigned long on some platforms, while %llu needs exactly unsigned long long.
unsigned long long U(uint64_t v) {
  return static_cast<unsigned long long>(v);
}

}  // namespace

int RunScanForBatch(const GlobalOptions& global, ScanOptions& options, bool print_summary,
                    ScanTotals* totals, bool* completed) {
  // Cleared first, so that each early return below leaves it false. TOTALS is written only once
  // ScanRun has returned, though then also for a cancelled or failed run.
  if (completed != nullptr) *completed = false;
  const auto start = std::chrono::steady_clock::now();
  auto dir = OpenDataDir(global);
  if (!dir) {
    std::fprintf(stderr, "%s\n", dir.error().message.c_str());
    return kExitError;
  }
  // A reference into OPTIONS: what is set here stays in the caller's object after the return.
  ScanRequest& request = options.request;
  request.data_dir = dir->root().string();
  // --default-terms comes first, then a list named with --terms, which is left alone; the fallback
  // is tried only when neither was given.
  if (options.default_terms) {
    request.terms_file = dir->File(kCriteriaFile);
  } else if (request.terms_file.empty()) {
    UseShippedTermsWithoutUserList(*dir, request);
  }
  // Paths from the command line come first, followed by the names of each --files-from list in the
  // order given.
  std::vector<std::string> paths = options.paths;
  for (const std::string& list : options.files_from) {
    if (!ReadFilesFrom(list, options.null_separated, paths)) {
      std::fprintf(stderr, "dhbatch: cannot read the list of files %s\n", list.c_str());
      return kExitError;
    }
  }
  // EBCDIC sources and fixed-length records may hold X'00' bytes: the binary-file skip would
  // leave them out of the walk.
  if (request.source.record_length > 0) options.walk.binary = true;
  if (AsciiUpper(request.source.encoding) != "AUTO" && !request.source.encoding.empty()) {
    // Parsing kept only the name of the code page, so it is looked up again to learn whether it is
    // EBCDIC.
    auto encoding = FindSourceEncoding(request.source.encoding);
    if (encoding && encoding->ebcdic) options.walk.binary = true;
  }
  // The walk feeds the scan as it goes: the first files are scanned before it ends.
  options.walk.use = &options.glob_use;
  // A --files-from list counts even when it held no name: the request then gets a walk without
  // files instead of having none set, which would mean that no files were named.
  if (!paths.empty() || !options.files_from.empty()) {
    // The function keeps its own copies of the paths and the walk options. The copied options
    // still point at options.glob_use, so OPTIONS must outlive the scan; the warnings about globs
    // read their results there.
    request.walk = [paths, walk = options.walk](const std::function<void(WalkedFile)>& add) {
      ExpandPathsForReader(paths, walk, add);
    };
  }

  // The machine-readable copy of the hits.
  std::optional<Baseline> baseline;
  if (!options.baseline.empty()) {
    // Loaded before the output file is created, so --baseline and --output may name the same file:
    // the old hits are in memory before the new ones replace them.
    Status loaded = baseline.emplace().Load(options.baseline);
    if (!loaded) {
      std::fprintf(stderr, "dhbatch: %s\n", loaded.error().message.c_str());
      return kExitError;
    }
  }
  StreamSink sink;
  std::optional<HitStream> stream;
  // A baseline without --format still needs the hits' fingerprints; their output is dropped.
  sink.discard = !options.format.has_value();
  if (options.format || baseline) {
    if (!options.output.empty()) {
      // A link leads to the file it names; a FIFO or /dev/stdout is written as it is.
      auto file = AtomicFile::CreateUserFile(options.output);
      // Found out before the scan, so an output that cannot be written does not cost a whole run.
      if (!file) {
        std::fprintf(stderr, "%s\n", file.error().message.c_str());
        return kExitError;
      }
      sink.file.emplace(std::move(*file));
    }
    HitStreamSettings settings;
    // With a baseline alone the format has no effect on what the user sees, since the sink drops
    // the bytes.
    settings.format = options.format.value_or(HitFormat::kJsonLines);
    settings.source_root = options.source_root;
    settings.tool_version = DH_VERSION;
    settings.information_uri = DH_HOME_URL;
    // SOURCE_DATE_EPOCH is the usual sign that a build wants reproducible output, and a running
    // time would differ on each run.
    settings.elapsed = std::getenv("SOURCE_DATE_EPOCH") == nullptr;
    settings.baseline = baseline ? &*baseline : nullptr;
    // The function holds SINK by reference. SINK is declared before STREAM and so is destroyed
    // after it.
    stream.emplace(std::move(settings), [&sink](std::string_view b) { return sink.Write(b); });
    request.hit_stream = &*stream;
  }

  // A search list without entries would make a pass of every run: it is an error here (the
  // windows scan it as the list it is).
  if (std::string empty = EmptyTermsFile(*dir, request); !empty.empty()) {
    std::fprintf(stderr, "dhbatch: no search terms: %s holds no search entry\n", empty.c_str());
    return kExitError;
  }
  request.cancel = CancelSignals::flag();
  BatchObserver observer(global.verbose);
  ScanEnd end = ScanRun(request, observer);
  // The request lives on in the caller's OPTIONS, while the stream is local to this call; the
  // pointers are cleared so that none is left to a destroyed object.
  request.cancel = nullptr;
  request.hit_stream = nullptr;
  // Only after a complete walk: in a cancelled run a glob may look unused just because the walk
  // did not get that far.
  if (end == ScanEnd::kNormal) WarnOfGlobsThatMatchedNothing(options, options.glob_use);
  if (totals != nullptr) *totals = observer.totals();
  if (end == ScanEnd::kCancelled) {
    std::fprintf(stderr, "Scan cancelled; the previous outputs are kept.\n");
    return kExitError;
  }
  if (end == ScanEnd::kError) {
    PrintInputHint(*dir, request);
    return kExitError;
  }
  const ScanTotals& t = observer.totals();
  int code = kExitOk;
  if (stream) {
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Finish comes before Commit, because whatever it still writes has to reach the file before
    // the file is put in place.
    stream->Finish(t, elapsed);
    if (sink.file) {
      Status committed = sink.file->Commit();
      if (!committed) {
        std::fprintf(stderr, "%s\n", committed.error().message.c_str());
        return kExitError;
      }
    }
    // In practice this is about standard output, since the sink reports success for a file and for
    // dropped bytes; hence the wording of the message.
    if (!stream->ok()) {
      std::fprintf(stderr, "dhbatch: cannot write the hits to standard output\n");
      return kExitError;
    }
  }
  // Set only once the hits are written and committed, so a run whose output failed does not count
  // as completed.
  if (completed != nullptr) *completed = true;
  if (print_summary) {
    // With the hits on standard output the summary must not mix into them.
    std::FILE* out = options.format && options.output.empty() ? stderr : stdout;
    std::fprintf(out, "Scanned %llu of %llu files, %llu lines, %llu hits", U(t.files_scanned),
                 U(t.files_listed), U(t.lines), U(t.hits));
    if (request.reports) {
      std::fprintf(out, "; report in %s\n", t.report_path.c_str());
    } else {
      std::fprintf(out, "\n");
    }
  }
  if (stream && baseline) {
    const HitStreamTotals& s = stream->totals();
    std::fprintf(stderr, "%llu new, %llu unchanged, %llu absent\n", U(s.new_hits), U(s.unchanged),
                 U(s.absent));
  }
  // Replaced hits count too, so a run can fail with 0 in the summary's hit count.
  if (options.fail_on == ScanOptions::FailOn::kAny && t.hits + t.replaced_hits > 0) {
    code = kExitFound;
  }
  if (options.fail_on == ScanOptions::FailOn::kNew && stream && stream->totals().new_hits > 0) {
    code = kExitFound;
  }
  // A file that could not be read is an error, which wins over --fail-on.
  if (t.files_unreadable > 0) {
    std::fprintf(stderr,
                 "dhbatch: %llu of the files could not be read or scanned; the report leaves "
                 "them out\n",
                 U(t.files_unreadable));
  }
  // Stands last so that it overrides kExitFound: with 10 files listed, 9 scanned and 3 hits under
  // --fail-on any, the status is kExitError. It compares the counts, not files_unreadable, so any
  // listed file left unscanned is enough.
  if (t.files_scanned < t.files_listed) code = kExitError;
  return code;
}

}  // namespace datehunt::batch
