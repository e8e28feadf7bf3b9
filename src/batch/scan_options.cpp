#include "batch/scan_options.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "batch/option_args.h"
#include "batch/repository_defaults.h"
#include "engine/platform/platform.h"
#include "engine/scan/matcher.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/source_reader.h"

namespace datehunt::batch {

namespace fs = std::filesystem;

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

ScanOptions::ScanOptions() {
  request.jobs = DefaultScanJobs();
}

namespace {

bool ParseNumber(const std::string& text, unsigned long max, unsigned long& value) {
  if (text.empty() || text.size() > 9 || !IsAllDigits(text)) return false;
  value = std::stoul(text);
  return value >= 1 && value <= max;
}

// The file extensions of --type cobol.
constexpr char kCobolGlob[] = "*.{cbl,cob,cobol,cpy,copy,cbk,pco,sqb}";

bool AddGlob(std::vector<Glob>& to, const std::string& pattern, bool fold, std::string& error) {
  auto glob = Glob::Compile(pattern, GlobSyntax{.braces = true, .case_insensitive = fold}, &error);
  if (!glob) return false;
  to.push_back(std::move(*glob));
  return true;
}

}  // namespace

OptionParse ParseScanOption(const std::vector<std::string>& args, size_t& i, ScanOptions& options,
                            std::string& error) {
  OptionArg option = SplitOptionArg(args[i]);
  const std::string& name = option.name;
  std::string& value = option.value;
  const bool inline_value = option.inline_value;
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
  if (is(kScanOnly)) options.scan_only.push_back(name);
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
  auto needs_value = [&]() {
    if (!value.empty()) return false;
    error = Join({name, " needs a value"});
    return true;
  };
  if (name == "--fuzzy") {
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
    r.comment_column = number;
  } else if (name == "--comment-code") {
    // Any one or two characters, spaces included, as the options window takes them.
    if (value.empty() || value.size() > 2) {
      error = Join({"--comment-code takes one or two characters, not '", value, "'"});
      return OptionParse::kError;
    }
    r.comment_code = {value[0], value.size() > 1 ? value[1] : ' '};
  } else if (name == "--include" || name == "--iinclude" || name == "--exclude") {
    if (value.empty()) {
      error = Join({name, " needs a pattern"});
      return OptionParse::kError;
    }
    // As in ripgrep's globs, an --include that starts with '!' leaves out what it matches.
    const bool negated = name != "--exclude" && value[0] == '!';
    if (negated) value.erase(0, 1);
    if (value.empty()) {
      error = Join({name, " needs a pattern after '!'"});
      return OptionParse::kError;
    }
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
    if (!ParseNumber(value, kMaxTabWidth, number)) {
      error = Join({"--tab-width takes a number from 1 to 80, not '", value, "'"});
      return OptionParse::kError;
    }
    r.source.tab_width = static_cast<unsigned>(number);
  } else if (name == "--encoding") {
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
    r.copybooks.folders.push_back(value);
  } else if (name == "--copybook-ext") {
    auto endings = CopybookExtensions(value);
    if (!endings) {
      error = Join({"--copybook-ext: ", endings.error().message});
      return OptionParse::kError;
    }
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

bool ParseArgs(const std::vector<std::string>& args, ScanOptions& options, std::string& error,
               bool paths_allowed) {
  bool only_paths = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (only_paths || arg.empty() || arg[0] != '-' || arg == "-") {
      if (!paths_allowed) {
        error = Join({"a configuration file holds options only, not '", arg, "'"});
        return false;
      }
      options.paths.push_back(arg);
      continue;
    }
    if (arg == "--") {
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
  std::string config = OptionValue(args, "--config");
  const bool named = !config.empty();
  if (!named) {
    std::string root = OptionValue(args, "--source-root");
    config = FindDatehuntFile(root.empty() ? fs::path(".") : platform::PathOf(root));
  }
  std::vector<std::string> defaults;
  if (!ReadConfig(config, named, defaults, error)) return false;
  ResolveConfigPaths(defaults, fs::path(config).parent_path());
  if (!ParseArgs(defaults, options, error, false)) {
    error = Join({config, ": ", error});
    return false;
  }
  if (options.defaults_without_scan_only) {
    options.scan_only.clear();
    options.format.reset();
    options.output.clear();
    options.baseline.clear();
    options.fail_on = ScanOptions::FailOn::kNever;
    options.request.reports = true;
  }
  if (!ParseArgs(args, options, error, true)) return false;
  const std::array<char, 2>& code = options.request.comment_code;
  if (options.request.comment_column == 0 && (code[0] != ' ' || code[1] != ' ')) {
    error = "--comment-code needs --comment-column";
    return false;
  }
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

}  // namespace datehunt::batch
