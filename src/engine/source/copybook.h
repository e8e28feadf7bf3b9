// Copybooks: where the file a COPY statement names is found, what is told when it is not, and
// the expansion of a source file with its copybooks in place (as cobc -E writes it).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/shell/result.h"
#include "engine/source/copy_statement.h"
#include "engine/source/source_format.h"

namespace datehunt {

// Where copybooks are looked for. With no folder, COPY statements are not resolved.
struct CopybookOptions {
  std::vector<std::string> folders;  // searched in order, after the folder of the including file
  // Endings tried after the name, each as written and in upper case ("" is the name alone).
  std::vector<std::string> extensions{"", ".cpy", ".cbl", ".cob"};

  bool enabled() const { return !folders.empty(); }
};

// "none,.cpy,cbl" into endings ("none" or an empty item is the name alone; a dot is added
// where it is missing); an error for a list with nothing in it.
Result<std::vector<std::string>> CopybookExtensions(std::string_view list);

// A COPY statement that could not be followed, told and passed over; or one whose library was
// ignored, told and followed.
struct CopyWarning {
  enum class Kind {
    kNotFound,
    kLibraryNotFound,
    kLibraryIgnored,  // not in the library: found under its name alone, and followed
    kCycle,
    kTooDeep,
    kUnreadable,
  };
  Kind kind = Kind::kNotFound;
  std::string file;  // the file that holds the COPY statement
  uint64_t line = 0;
  std::string name;     // the copybook's name as written
  std::string library;  // as written; empty without

  // "FILE:LINE: COPY NAME: copybook not found" and the like.
  std::string Text() const;
};

// Resolves COPY names to files, each name looked up once for each folder it is asked from.
class CopybookFinder {
 public:
  explicit CopybookFinder(CopybookOptions options);

  // The path of the copybook STATEMENT names, COPYed from file INCLUDER; nullopt when there is
  // none (NOT_FOUND then says whether it was the library that was missing). A copybook that is
  // in no folder of its library is looked for under its name alone, as cobc does; LIBRARY_IGNORED
  // then tells that it was found so.
  std::optional<std::string> Find(const CopyStatement& statement, const std::string& includer,
                                  CopyWarning::Kind* not_found = nullptr,
                                  bool* library_ignored = nullptr);

  const CopybookOptions& options() const { return options_; }

 private:
  std::optional<std::string> Search(const std::string& folder, const std::string& library,
                                    const std::string& name, bool& library_seen) const;

  CopybookOptions options_;
  struct Found {
    std::optional<std::string> path;
    CopyWarning::Kind kind;
    bool library_ignored;
  };
  std::map<std::string, Found> found_;  // by includer folder, library and name
};

// The same file whatever name it was reached by: its canonical path, or PATH itself.
std::string FileIdentity(const std::string& path);

// Copybooks included inside copybooks this deep are not followed.
inline constexpr size_t kMaxCopyDepth = 50;

// Where an expansion goes: the lines of text and the places the file changes, as cobc -E
// writes them ('#line N "FILE"'), and the warnings.
class ExpansionSink {
 public:
  virtual ~ExpansionSink() = default;
  // The next line of text: the program text of a source line, empty for a comment line.
  virtual void Line(std::string_view text) = 0;
  // The lines that follow are FILE's from line LINE on.
  virtual void Position(std::string_view file, uint64_t line) = 0;
  // A line that stands for no source line, as cobc -E writes for a $SET directive
  // ('#OPTION ANS85').
  virtual void Directive(std::string_view text) = 0;
  virtual void Warning(const CopyWarning& warning) = 0;
  // Copybook PATH was found for the COPY statement at LINE of INCLUDER.
  virtual void Included(std::string_view path, std::string_view includer, uint64_t line) {
    (void)path;
    (void)includer;
    (void)line;
  }
};

// An expansion as text: each line with its line end, each change of file as a line
// '#line N "FILE"', handed to WRITE in pieces of about 64 KiB; warnings go to WARN.
class ExpansionText : public ExpansionSink {
 public:
  ExpansionText(std::function<void(std::string_view)> write,
                std::function<void(const CopyWarning&)> warn);
  ~ExpansionText() override;
  ExpansionText(const ExpansionText&) = delete;
  ExpansionText& operator=(const ExpansionText&) = delete;

  void Line(std::string_view text) override;
  void Position(std::string_view file, uint64_t line) override;
  void Directive(std::string_view text) override;
  void Warning(const CopyWarning& warning) override;
  // Hands what is gathered to WRITE.
  void Flush();

 private:
  std::function<void(std::string_view)> write_;
  std::function<void(const CopyWarning&)> warn_;
  std::string text_;
};

// Writes PATH with every COPY statement replaced by its copybook's lines, REPLACING applied
// (the REPLACING of every enclosing COPY too), nested copybooks in place, each file read in
// the format in force where it is included. In fixed and free format the lines are written as
// cobc -E writes them: comment lines, debugging lines unless read as code, PROCESS and CBL lines
// and comment entries (AUTHOR. ...) blank, a $SET directive as its '#OPTION' lines and a blank
// line. A copybook that is not found, that includes
// itself or lies too deep is a warning and leaves nothing in place of its statement. Only the
// files on the way from PATH to the current copybook are open at any time. An error when PATH
// cannot be read.
Status ExpandSource(const std::string& path, const SourceOptions& source, CopybookFinder& finder,
                    ExpansionSink& sink);

}  // namespace datehunt
