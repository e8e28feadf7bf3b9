#include "batch/batch_support.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <thread>

#include "engine/platform/platform.h"
#include "engine/scan/matcher.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/glob_match.h"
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
    "  --include GLOB             in walked directories, scan only the files whose name (or,\n"
    "                             for a GLOB with '/', relative path) matches; repeatable\n"
    "  --jobs N                   files scanned at once (default: all cores); the outputs\n"
    "                             are the same for every N\n"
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
    "                             and in upper case (default: none,.cpy,.cbl,.cob)\n";

ScanOptions::ScanOptions() {
  request.jobs = std::max(1u, std::thread::hardware_concurrency());
}

Result<DataDir> OpenDataDir(const GlobalOptions& global) {
  return PrepareDataDir(DataDirPath(global.data_dir), FindShippedDir(CurrentExecutable()));
}

Result<TermTable> LoadTermsFile(const std::string& path) {
  std::error_code ec;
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
  std::string out;
  for (std::string_view p : parts) out.append(p);
  return out;
}

bool ParseNumber(const std::string& text, unsigned long max, unsigned long& value) {
  if (text.empty() || text.size() > 9 || !IsAllDigits(text)) return false;
  value = std::stoul(text);
  return value >= 1 && value <= max;
}

}  // namespace

OptionParse ParseScanOption(const std::vector<std::string>& args, size_t& i, ScanOptions& options,
                            std::string& error) {
  std::string name = args[i];
  std::string value;
  bool inline_value = false;
  if (size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
    value = name.substr(eq + 1);
    name = name.substr(0, eq);
    inline_value = true;
  }
  static const char* const kWithValue[] = {"--fuzzy",         "--comment-column", "--comment-code",
                                           "--include",       "--jobs",           "--source-format",
                                           "--debug-lines",   "--tab-width",      "--encoding",
                                           "--record-length", "--copybook-path",  "--copybook-ext"};
  bool takes_value = std::any_of(std::begin(kWithValue), std::end(kWithValue),
                                 [&](const char* n) { return name == n; });
  if (name == "--from-environment-division" && !inline_value) {
    options.request.from_environment_division = true;
    return OptionParse::kTaken;
  }
  if (!takes_value) return OptionParse::kNotMine;
  if (!inline_value) {
    if (i + 1 >= args.size()) {
      error = Join({name, " needs a value"});
      return OptionParse::kError;
    }
    value = args[++i];
  }
  ScanRequest& r = options.request;
  unsigned long number = 0;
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
  } else if (name == "--include") {
    if (value.empty()) {
      error = "--include needs a pattern";
      return OptionParse::kError;
    }
    options.includes.push_back(value);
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
  }
  return OptionParse::kTaken;
}

bool ParseScanOptions(const std::vector<std::string>& args, ScanOptions& options,
                      std::string& error) {
  bool only_paths = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (only_paths || arg.empty() || arg[0] != '-' || arg == "-") {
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
  const std::array<char, 2>& code = options.request.comment_code;
  if (options.request.comment_column == 0 && (code[0] != ' ' || code[1] != ' ')) {
    error = "--comment-code needs --comment-column";
    return false;
  }
  return true;
}

namespace {

bool Included(const fs::path& relative, const std::vector<std::string>& includes) {
  if (includes.empty()) return true;
  std::string name = relative.filename().string();
  std::string rel = relative.generic_string();
  for (const std::string& glob : includes) {
    bool with_dir = glob.find('/') != std::string::npos;
    if (GlobMatch(glob, with_dir ? rel : name, with_dir)) return true;
  }
  return false;
}

// Appends the regular files below DIR in sorted order. Links to directories are not followed,
// so a link cycle cannot make the walk endless.
void Walk(const fs::path& dir, const fs::path& relative, const std::vector<std::string>& includes,
          std::vector<std::string>& out) {
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back(*it);
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const fs::directory_entry& e : entries) {
    fs::path rel = relative / e.path().filename();
    if (e.is_directory(ec) && !e.is_symlink(ec)) {
      Walk(e.path(), rel, includes, out);
    } else if (e.is_regular_file(ec) && Included(rel, includes)) {
      out.push_back(e.path().string());
    }
  }
}

}  // namespace

std::vector<std::string> ExpandPaths(const std::vector<std::string>& paths,
                                     const std::vector<std::string>& includes) {
  std::vector<std::string> files;
  for (const std::string& p : paths) {
    std::error_code ec;
    const fs::path path = platform::PathOf(p);
    if (fs::is_directory(path, ec)) {
      Walk(path, {}, includes, files);
    } else {
      files.push_back(p);
    }
  }
  return files;
}

namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int) {
  g_interrupted.store(true);
}

// The run seen from a terminal: messages and, with --verbose, progress lines on stderr; a
// counter that rewrites its own line when stderr is a terminal.
class BatchObserver : public ScanObserver {
 public:
  explicit BatchObserver(bool verbose)
      : verbose_(verbose),
        tty_(platform::IsTerminal(stderr)),
        start_(std::chrono::steady_clock::now()) {}

  void Progress(std::string_view line) override {
    // A file that could not be opened, or a COPY that could not be followed, is told even
    // without --verbose: the summary alone would hide it.
    if (!verbose_ && line.rfind(" File not found: ", 0) != 0 &&
        line.rfind(kCopyWarningPrefix, 0) != 0) {
      return;
    }
    ClearCounter();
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
  void Finished(ScanEnd end, const ScanTotals& totals) override {
    ClearCounter();
    end_ = end;
    totals_ = totals;
  }

  ScanEnd end() const { return end_; }
  const ScanTotals& totals() const { return totals_; }

 private:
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
  ScanEnd end_ = ScanEnd::kError;
  ScanTotals totals_;
};

// The run's message names neither list; on a terminal it helps to say which one is missing.
void PrintInputHint(const DataDir& dir, const ScanRequest& request) {
  std::error_code ec;
  const std::string user = dir.File(kUserFile);
  const std::string scan_list = dir.File(kScanListFile);
  if (!request.files && IsBlank(request.single_file) &&
      (!fs::is_regular_file(platform::PathOf(scan_list), ec) ||
       fs::file_size(platform::PathOf(scan_list), ec) == 0)) {
    std::fprintf(stderr,
                 "dhbatch: no files to scan: name them as PATHs, or keep them in %s with "
                 "`dhbatch files add`\n",
                 scan_list.c_str());
  } else if (!fs::is_regular_file(platform::PathOf(user), ec)) {
    std::fprintf(stderr,
                 "dhbatch: no search terms: %s is missing; `dhbatch terms defaults` "
                 "loads the shipped ones\n",
                 user.c_str());
  }
}

}  // namespace

int RunScanForBatch(const GlobalOptions& global, ScanOptions& options, bool print_summary,
                    ScanTotals* totals) {
  auto dir = OpenDataDir(global);
  if (!dir) {
    std::fprintf(stderr, "%s\n", dir.error().message.c_str());
    return kExitRunError;
  }
  ScanRequest& request = options.request;
  request.data_dir = dir->root().string();
  if (!options.paths.empty()) request.files = ExpandPaths(options.paths, options.includes);
  g_interrupted.store(false);
  request.cancel = &g_interrupted;
  auto previous = std::signal(SIGINT, OnInterrupt);
  BatchObserver observer(global.verbose);
  ScanEnd end = ScanRun(request, observer);
  std::signal(SIGINT, previous == SIG_ERR ? SIG_DFL : previous);
  request.cancel = nullptr;
  if (totals != nullptr) *totals = observer.totals();
  if (end == ScanEnd::kCancelled) {
    std::fprintf(stderr, "Scan cancelled; the previous outputs are kept.\n");
    return kExitRunError;
  }
  if (end == ScanEnd::kError) {
    PrintInputHint(*dir, request);
    return kExitRunError;
  }
  if (print_summary) {
    const ScanTotals& t = observer.totals();
    std::printf("Scanned %llu of %llu files, %llu lines, %llu hits; report in %s\n",
                static_cast<unsigned long long>(t.files_scanned),
                static_cast<unsigned long long>(t.files_listed),
                static_cast<unsigned long long>(t.lines), static_cast<unsigned long long>(t.hits),
                t.report_path.c_str());
  }
  return kExitOk;
}

}  // namespace datehunt::batch
