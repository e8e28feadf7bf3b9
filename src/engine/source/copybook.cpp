/*
 * Writes a program's text with the text of its copybooks in place of the COPY statements, and
 * finds those copybooks in folders. ExpandSource sets up one Expander, whose File reads a file
 * line by line, sorts out directives and comments, and feeds the rest to a CopyParser. Text goes
 * through the replacements in force to Output, which keeps line numbers in step; a COPY goes to
 * Include, which calls File for the copybook. The open files, the replacements and the
 * comment-entry state are shared by all levels of this recursion. ExpansionText is a sink that
 * gathers the output into larger blocks.
 */
#include "engine/source/copybook.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/shell/fixed_text.h"
#include "engine/source/preprocessor_lines.h"
#include "engine/source/source_line.h"
#include "engine/source/source_reader.h"

namespace datehunt {

namespace fs = std::filesystem;

// Gives the endings in the order they are to be tried, without duplicates. "cpy, none" gives
// ".cpy" and an empty ending, which looks for the name as it stands.
Result<std::vector<std::string>> CopybookExtensions(std::string_view list) {
  std::vector<std::string> out;
  size_t from = 0;
  // Runs up to and including the size, so that the empty item after a trailing comma counts:
  // "cpy," also gives ".cpy" and the empty ending.
  while (from <= list.size()) {
    size_t comma = list.find(',', from);
    if (comma == std::string_view::npos) comma = list.size();
    std::string item(list.substr(from, comma - from));
    while (!item.empty() && item.back() == ' ') item.pop_back();
    while (!item.empty() && item.front() == ' ') item.erase(0, 1);
    if (item == "none") item.clear();
    if (!item.empty() && item.front() != '.') item.insert(0, ".");
    if (item.find('/') != std::string::npos) {
      return Error{"a copybook ending holds no '/': '" + item + "'"};
    }
    if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
    from = comma + 1;
  }
  // A blank list has passed the loop as one empty ending, so it has to be refused separately.
  if (IsBlank(list)) return Error{"the list of copybook endings is empty"};
  return out;
}

// Gives, for example, "a.cbl:12: COPY X OF LIB: copybook not found".
std::string CopyWarning::Text() const {
  std::string what = "COPY " + name;
  if (!library.empty()) what += " OF " + library;
  switch (kind) {
    case Kind::kNotFound:
      what += ": copybook not found";
      break;
    case Kind::kLibraryNotFound:
      what += ": library not found";
      break;
    case Kind::kLibraryIgnored:
      what += ": copybook not found in library " + library + "; library name ignored";
      break;
    case Kind::kCycle:
      what += ": the copybook includes itself; not followed";
      break;
    case Kind::kTooDeep:
      what +=
          ": copybooks nested more than " + std::to_string(kMaxCopyDepth) + " deep; not followed";
      break;
    case Kind::kUnreadable:
      what += ": REPLACING not understood; not followed";
      break;
  }
  return file + ":" + std::to_string(line) + ": " + what;
}

// Resolves links and relative parts, so that one file reached by two paths has one identity for
// the cycle check. A path that cannot be resolved stands for itself.
std::string FileIdentity(const std::string& path) {
  std::error_code ec;
  fs::path canonical = fs::canonical(path, ec);
  return ec ? path : canonical.string();
}

CopybookFinder::CopybookFinder(CopybookOptions options) : options_(std::move(options)) {}

// Looks in one folder, or in the subfolder LIBRARY of it. LIBRARY_SEEN is only ever set to true,
// so over several calls it tells whether any folder had the library.
std::optional<std::string> CopybookFinder::Search(const std::string& folder,
                                                  const std::string& library,
                                                  const std::string& name,
                                                  bool& library_seen) const {
  // An empty FOLDER leaves the path relative to the current directory, as for an includer named
  // without a folder.
  fs::path base = folder.empty() ? fs::path() : fs::path(folder);
  std::error_code ec;
  if (!library.empty()) {
    base /= library;
    if (!fs::is_directory(base, ec)) return std::nullopt;
    library_seen = true;
  }
  for (const std::string& ending : options_.extensions) {
    const std::string upper = AsciiUpper(ending);
    for (const std::string* e : {&ending, &upper}) {
      // Each ending is tried as given and then in upper case, ".cpy" before ".CPY"; the second try
      // is left out when it would be the same name.
      if (e == &upper && upper == ending) continue;
      fs::path p = base / (name + *e);
      if (fs::is_regular_file(p, ec)) return p.string();
    }
  }
  return std::nullopt;
}

std::optional<std::string> CopybookFinder::Find(const CopyStatement& statement,
                                                const std::string& includer,
                                                CopyWarning::Kind* not_found,
                                                bool* library_ignored) {
  if (library_ignored != nullptr) *library_ignored = false;
  // A name with a line end or a NUL in it names no file.
  const std::string& name = statement.name;
  // The length 3 is given explicitly because the view would otherwise end before the NUL.
  if (name.empty() || name.find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos) {
    if (not_found != nullptr) *not_found = CopyWarning::Kind::kNotFound;
    return std::nullopt;
  }
  const std::string home = fs::path(includer).parent_path().string();
  // The folder of the includer is part of the key, since it is searched first and the same name
  // may mean another file there. The NULs keep the parts apart.
  std::string key = home;
  key.push_back('\0');
  key += statement.library;
  key.push_back('\0');
  key += name;
  auto it = found_.find(key);
  // Misses are remembered as well, so a copybook created after a failed lookup is not seen by this
  // finder.
  if (it == found_.end()) {
    Found f{std::nullopt, CopyWarning::Kind::kNotFound, false};
    bool library_seen = false;
    auto search = [&](const std::string& library) {
      if (fs::path(name).is_absolute()) return Search("", library, name, library_seen);
      std::optional<std::string> path = Search(home, library, name, library_seen);
      // The includer's folder comes first, then the folders of the options in order, until one has
      // the file. The folder counts before the ending: all endings are tried in one folder before
      // the next.
      for (size_t i = 0; !path && i < options_.folders.size(); ++i) {
        path = Search(options_.folders[i], library, name, library_seen);
      }
      return path;
    };
    f.path = search(statement.library);
    // A copybook missing from its library is looked for once more without the library. Only when
    // both searches fail does the kind matter, and it blames the library only if no folder had it.
    if (!f.path && !statement.library.empty()) {
      const bool seen = library_seen;
      f.path = search("");
      f.library_ignored = f.path.has_value();
      if (!seen) f.kind = CopyWarning::Kind::kLibraryNotFound;
    }
    it = found_.emplace(std::move(key), std::move(f)).first;
  }
  if (!it->second.path && not_found != nullptr) *not_found = it->second.kind;
  if (library_ignored != nullptr) *library_ignored = it->second.library_ignored;
  return it->second.path;
}

ExpansionText::ExpansionText(std::function<void(std::string_view)> write,
                             std::function<void(const CopyWarning&)> warn)
    : write_(std::move(write)), warn_(std::move(warn)) {}

// Sends the last partial block, so whatever the write function refers to must outlive this object.
ExpansionText::~ExpansionText() {
  Flush();
}

void ExpansionText::Line(std::string_view text) {
  text_.append(text);
  text_.push_back('\n');
  // Only here does the buffer go out by size, at 64 KiB; positions and directives wait for a later
  // line or Flush.
  if (text_.size() >= (64u << 10)) Flush();
}

void ExpansionText::Position(std::string_view file, uint64_t line) {
  text_ += "#line " + std::to_string(line) + " \"";
  text_.append(file);
  text_ += "\"\n";
}

void ExpansionText::Directive(std::string_view text) {
  text_.append(text);
  text_.push_back('\n');
}

void ExpansionText::Warning(const CopyWarning& warning) {
  // A warning goes out at once while text may still wait in the buffer, so it can arrive before
  // the lines written ahead of it.
  if (warn_) warn_(warning);
}

void ExpansionText::Flush() {
  if (!text_.empty() && write_) write_(text_);
  text_.clear();
}

namespace {

// Auto format decides from this many lines at a file's beginning.
constexpr size_t kFormatHeadLines = 200;

// Serves one expansion. File and Include call each other, and each removes what it pushed on OPEN_
// or REPLACING_, so that on return the lists again describe the enclosing file. The constructor's
// arguments are kept as references and must outlive it.
class Expander {
 public:
  Expander(const SourceOptions& source, const SourceReading& reading, CopybookFinder& finder,
           ExpansionSink& sink)
      : source_(source), reading_(reading), finder_(finder), sink_(sink) {}

  // False when PATH cannot be opened.
  bool File(const std::string& path, SourceFormat format) {
    SourceReader reader(path, reading_);
    // Returns before anything is pushed or written, so a file that cannot be opened leaves no
    // trace in the output.
    if (!reader.ok()) return false;
    if (format == SourceFormat::kAuto) {
      format = DetectSourceFormat(reader.HeadLines(kFormatHeadLines), source_.tab_width);
    }
    open_.push_back(FileIdentity(path));
    const bool whole = format == SourceFormat::kWhole;
    // For whole lines the fixed format is only a filler: LINES is not asked then.
    SourceLines lines(whole ? SourceFormat::kFixed : format, source_);
    CopyParser parser(true);
    Buffers buffers;
    Output out{sink_, 1, 0, {}, false, {}, false, 0};
    sink_.Position(path, 1);
    std::string_view line;
    uint64_t n = 0;
    while (reader.Next(line, kMaxSourceLine)) {
      ++n;
      // Without a value the line holds no program text. It still gets a blank line from EndLine,
      // so the numbers after it stay right.
      std::optional<std::string_view> text = line;
      if (!whole) {
        const bool fixed = lines.format() == SourceFormat::kFixed;
        const LineText t = lines.Classify(line);
        text = t.text;
        if (t.kind == LineKind::kDirective || (!fixed && IsSetDirective(t.text))) {
          constexpr size_t kIndicator = 6;
          // In fixed format the first six columns are cut off; the minimum keeps substr from
          // throwing on a shorter line.
          const std::string_view directive = t.kind == LineKind::kDirective && fixed
                                                 ? line.substr(std::min(kIndicator, line.size()))
                                                 : line;
          for (const std::string& d : SetDirectiveLines(directive)) out.Directive(n, d);
          text.reset();
        } else if (t.kind == LineKind::kComment ||
                   (t.kind == LineKind::kDebug && source_.debug_lines_comment)) {
          text.reset();
        } else if (!parser.pending() &&
                   (IsOptionsLine(t.text) || comment_entries_.InEntry(t.text, fixed))) {
          text.reset();
        } else if (t.kind == LineKind::kContinuation && !parser.pending() &&
                   out.Continue(n, Replaced(t.text, buffers), fixed)) {
          text.reset();
        }
      }
      if (text) {
        // The COPY statements of a copybook are read as written: REPLACING applies to the
        // text around them.
        for (const CopyParser::Piece& piece : parser.Feed(n, *text)) {
          if (piece.replace != nullptr) {
            replace_.Apply(*piece.replace);
            continue;
          }
          if (piece.copy == nullptr) {
            out.Text(piece.line, Replaced(piece.text, buffers));
            continue;
          }
          if (piece.copy->unreadable) {
            sink_.Warning({CopyWarning::Kind::kUnreadable, path, piece.copy->line, piece.copy->name,
                           piece.copy->library});
            continue;
          }
          const CopyStatement statement = *piece.copy;
          // The lines of the statement come before the copybook, as cobc writes them: the text
          // before the word COPY, then blank lines.
          out.Text(statement.line, {});
          out.EndLine(statement.end_line);
          // The line held back must go out now, or it would come after the copybook's lines.
          out.Send();
          // The copybook is read in the format in force at this point, not in the one the file
          // began with.
          Include(statement, path, whole ? SourceFormat::kWhole : lines.format());
          sink_.Position(path, statement.end_line);
          out.Restart(statement.end_line);
        }
      }
      // While a statement is open its lines are not closed, because their text may still come back
      // under their own numbers.
      if (!parser.pending()) out.EndLine(n);
    }
    for (const CopyParser::Piece& piece : parser.Finish()) {
      if (piece.copy != nullptr) {
        sink_.Warning({CopyWarning::Kind::kUnreadable, path, piece.copy->line, piece.copy->name,
                       piece.copy->library});
        continue;
      }
      out.Text(piece.line, Replaced(piece.text, buffers));
    }
    out.EndLine(n);
    // Output holds its last line back, so without this the end of the file would be lost.
    out.Send();
    // Only files still being read count as a cycle; the same copybook may be included again later.
    open_.pop_back();
    return true;
  }

 private:
  // The lines of one file on their way to the sink, one for each of its lines. The last line
  // is held back until the next, which may continue its literal, is known.
  struct Output {
    ExpansionSink& sink;
    uint64_t next = 1;  // the line number the sink gives the next line
    uint64_t building = 0;
    std::string text;
    bool have = false;
    std::string last;
    bool last_held = false;
    uint64_t last_line = 0;

    void Text(uint64_t line, std::string_view piece) {
      if (have && line != building) Flush();
      while (next < line) Blank();
      building = line;
      have = true;
      text.append(piece);
    }
    void Flush() {
      if (!have) return;
      Put(std::move(text));
      text.clear();
      have = false;
    }
    void Blank() { Put({}); }
    // A line for no source line, before the line LINE.
    void Directive(uint64_t line, std::string_view d) {
      if (have && line != building) Flush();
      while (next < line) Blank();
      // Sent first to keep the order. A directive does not advance NEXT, and with no line held
      // back afterwards, a continuation is not joined across it.
      Send();
      sink.Directive(d);
    }
    void Put(std::string line) {
      Send();
      last = std::move(line);
      last_held = true;
      last_line = next++;
    }
    void Send() {
      if (last_held) sink.Line(last);
      last_held = false;
    }
    void Restart(uint64_t line) {
      Send();
      // Sets the count back to the line the sink was just told. Unsent text is dropped here, so
      // EndLine has to come before.
      next = line;
      have = false;
      text.clear();
    }
    // Completes the output up to LINE. A second call for the same line adds nothing, since NEXT is
    // already past it.
    void EndLine(uint64_t line) {
      Flush();
      while (next <= line) Blank();
    }
    // Joins TEXT, the continuation line LINE, to the literal that the line before it left
    // open, as cobc -E does: the open literal runs to column 72, the continuation from the
    // character after its first quote. False when there is no such line before it.
    bool Continue(uint64_t line, std::string_view t, bool fixed) {
      // The line held back must be the one directly before. A comment line between them has left a
      // blank line there, which is refused as empty.
      if (have || !last_held || last_line + 1 != line || last.empty()) return false;
      const size_t quote = t.find_first_of("\"'");
      if (quote == std::string_view::npos) return false;
      constexpr size_t kAreaWidth = 65;
      // A literal whose line was cut short includes the blanks up to column 72: 40 characters get
      // 25 blanks to reach 65.
      if (fixed && last.size() < kAreaWidth) last.resize(kAreaWidth, ' ');
      // The joined text keeps the number of the first line, and the caller's EndLine then puts a
      // blank line for the continuation.
      last.append(t.substr(quote + 1));
      return true;
    }
  };

  struct Buffers {
    std::vector<std::string> copy;
    std::vector<std::string> replace;
  };
  // TEXT with the REPLACING of every enclosing COPY applied, the innermost first, then the
  // REPLACE statements in force, into BUFFERS.
  std::string_view Replaced(std::string_view text, Buffers& buffers) {
    if (!replacing_.empty()) {
      // One buffer for each level, since the text read at one level may be a view of the buffer of
      // the level inside it.
      buffers.copy.resize(replacing_.size());
      for (size_t i = replacing_.size(); i-- > 0;) {
        text = ApplyReplacing(text, replacing_[i], buffers.copy[i]);
      }
    }
    return replace_.Replaced(text, buffers.replace);
  }

  void Include(const CopyStatement& statement, const std::string& includer, SourceFormat format) {
    CopyWarning warning{CopyWarning::Kind::kNotFound, includer, statement.line, statement.name,
                        statement.library};
    bool library_ignored = false;
    std::optional<std::string> found =
        finder_.Find(statement, includer, &warning.kind, &library_ignored);
    if (!found) {
      sink_.Warning(warning);
      return;
    }
    if (library_ignored) {
      sink_.Warning({CopyWarning::Kind::kLibraryIgnored, includer, statement.line, statement.name,
                     statement.library});
    }
    // OPEN_ holds the whole chain down to the current file, so cycles through several copybooks
    // are caught as well as a direct one.
    if (std::find(open_.begin(), open_.end(), FileIdentity(*found)) != open_.end()) {
      warning.kind = CopyWarning::Kind::kCycle;
      sink_.Warning(warning);
      return;
    }
    // OPEN_ counts the program itself too. With a limit of 3, the program and three copybooks make
    // 4, and a further copybook is refused.
    if (open_.size() > kMaxCopyDepth) {
      warning.kind = CopyWarning::Kind::kTooDeep;
      sink_.Warning(warning);
      return;
    }
    sink_.Included(*found, includer, statement.line);
    // In force only while the copybook and those it includes are read; File returns before the pop
    // in either case.
    replacing_.push_back(statement.replacing);
    const bool opened = File(*found, format);
    replacing_.pop_back();
    // Find succeeded and left the kind alone, so a copybook that exists but cannot be opened is
    // told as not found.
    if (!opened) sink_.Warning(warning);
  }

  const SourceOptions& source_;
  const SourceReading& reading_;
  CopybookFinder& finder_;
  ExpansionSink& sink_;
  CommentEntries comment_entries_;  // of the program, across its copybooks
  ReplaceStack replace_;            // the REPLACE statements in force, across the copybooks
  std::vector<std::string> open_;   // identities of the files on the way to the current one
  std::vector<std::vector<Replacement>> replacing_;  // of each enclosing COPY, outermost first
};

}  // namespace

// Fails only when the reading cannot be prepared or the program itself cannot be opened. Trouble
// with a copybook goes to the sink as a warning, and the expansion goes on without it.
Status ExpandSource(const std::string& path, const SourceOptions& source, CopybookFinder& finder,
                    ExpansionSink& sink) {
  auto reading = SourceReading::Prepare(source.encoding, source.record_length);
  if (!reading) return reading.error();
  Expander expander(source, *reading, finder, sink);
  if (!expander.File(path, source.format)) return Error{"Cannot read " + path};
  return {};
}

}  // namespace datehunt
