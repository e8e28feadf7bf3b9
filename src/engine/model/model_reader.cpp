/*
 * Turns the expanded lines of one source file into program models. A sink receives the lines,
 * keeps the current place, and follows division and section headers to decide which reader gets a
 * line. Data lines go to a data division reader that lives until the data division ends, and
 * procedure lines go to the reader the options make. The finished model is moved to the caller at
 * END PROGRAM, at the next identification header or at the end of the file. Until a first
 * identification header there is no model, and lines are dropped.
 */
#include "engine/model/model_reader.h"

#include <optional>
#include <vector>

#include "engine/model/cobol_words.h"
#include "engine/model/data_division.h"

namespace datehunt {
namespace {

// What part of a program the lines are in.
enum class Part { kNone, kIdentification, kEnvironment, kData, kProcedure };

// There are three outcomes: a section that is modelled, a known section that is not (KNOWN true,
// nullopt returned), and a name that is no section here (KNOWN false). Header takes the line in
// the first two cases.
std::optional<DataSection> SectionNamed(std::string_view name, bool* known) {
  *known = true;
  if (name == "FILE") return DataSection::kFile;
  if (name == "WORKING-STORAGE") return DataSection::kWorkingStorage;
  if (name == "LOCAL-STORAGE") return DataSection::kLocalStorage;
  if (name == "LINKAGE") return DataSection::kLinkage;
  *known = name == "SCREEN" || name == "REPORT" || name == "COMMUNICATION";
  return std::nullopt;
}

std::string UpperWord(std::string_view word) {
  std::string out(word);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A name as a PROGRAM-ID paragraph gives it: a word in upper case, a literal without quotes.
std::string ProgramName(const CobolWord& word) {
  // 'pay01' gives pay01 with its case kept, while the plain word pay01 gives PAY01. The size test
  // keeps the subtraction from wrapping on a one-character literal.
  if (word.kind == CobolWord::Kind::kLiteral && word.text.size() >= 2) {
    return std::string(word.text.substr(1, word.text.size() - 2));
  }
  return UpperWord(word.text);
}

// The first letter of the line's first word, in upper case; 0 for a blank line.
char FirstLetter(std::string_view text) {
  for (char c : text) {
    // The cast makes bytes above 127 count as text where char is signed; they would otherwise
    // compare as negative and pass for blanks.
    if (static_cast<unsigned char>(c) > ' ')
      return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  return 0;
}

// Follows the lines of an expansion: the programs, their divisions and sections, the data
// entries, and the procedure division's lines for the statement reader.
class ModelSink : public ExpansionSink {
 public:
  ModelSink(const std::string& path, const ModelOptions& options,
            const std::function<void(ProgramModel&&)>& program,
            const std::function<void(const CopyWarning&)>& warning)
      : path_(path), options_(options), program_(program), warning_(warning) {
    // One reader serves every program of the file, so its Begin must clear what the program before
    // left behind.
    if (options_.procedures) procedures_ = options_.procedures();
  }

  void Line(std::string_view text) override {
    Process(text);
    // Counted after the line is processed, so place_ names the line at hand while the readers use
    // it. Position sets the number outright for the line that follows it.
    ++place_.line;
  }
  void Position(std::string_view file, uint64_t line) override {
    // The copybook name is worked out again only when the file changes. It stays empty for the
    // main file; a copybook at copy/DATES.cpy gives DATES.cpy.
    if (file != place_.file) {
      place_.file = std::string(file);
      place_.copybook.clear();
      if (place_.file != path_) {
        const size_t slash = place_.file.find_last_of("/\\");
        place_.copybook = slash == std::string::npos ? place_.file : place_.file.substr(slash + 1);
      }
    }
    place_.line = line;
  }
  void Directive(std::string_view text) override { (void)text; }
  void Warning(const CopyWarning& warning) override {
    if (warning_) warning_(warning);
  }

  void Finish() { EndProgram(); }

 private:
  void Process(std::string_view text) {
    const char first = FirstLetter(text);
    if (first == 0) return;
    // A shortcut for the bulk of the lines: the headers that can close a procedure division begin
    // with E or I (END PROGRAM, ENVIRONMENT, ID, IDENTIFICATION). MOVE goes straight to the
    // reader, while IF and EVALUATE are split into words first and reach it through the switch
    // below. A new header that is to be seen here needs its first letter in this test.
    if (part_ == Part::kProcedure && first != 'E' && first != 'I') {
      if (procedures_) procedures_->Line(text, place_);
      return;
    }
    words_.clear();
    SplitCobolWords(text, words_);
    if (words_.empty()) return;
    if (Header(text)) return;
    switch (part_) {
      case Part::kNone:
        break;
      case Part::kIdentification:
        ProgramId();
        break;
      case Part::kEnvironment:
        SpecialNames();
        break;
      case Part::kData:
        if (data_) data_->Line(words_, place_);
        break;
      case Part::kProcedure:
        if (procedures_) procedures_->Line(text, place_);
        break;
    }
  }

  // Whether the line begins a program, a division or a data section, or ends a program;
  // the model follows it when it does.
  bool Header(std::string_view text) {
    // A header needs two plain words in front, so a literal or a period in either place rules the
    // line out.
    if (words_.size() < 2 || words_[0].kind != CobolWord::Kind::kWord ||
        words_[1].kind != CobolWord::Kind::kWord) {
      return false;
    }
    const std::string a = UpperWord(words_[0].text);
    const std::string b = UpperWord(words_[1].text);
    if (b == "DIVISION") {
      if (a == "IDENTIFICATION" || a == "ID") {
        BeginProgram();
        return true;
      }
      if (!model_) return false;
      if (a == "ENVIRONMENT") {
        EndData();
        part_ = Part::kEnvironment;
        return true;
      }
      if (a == "DATA") {
        part_ = Part::kData;
        // The reader is given decimal_comma_ as it stands now, so SPECIAL-NAMES must have been
        // read before. A repeated header keeps the reader already at work.
        if (!data_) data_.emplace(*model_, options_.dialect, decimal_comma_);
        return true;
      }
      if (a == "PROCEDURE") {
        // The data reader finishes first because Begin promises that the data items are all read.
        EndData();
        part_ = Part::kProcedure;
        if (procedures_) {
          procedures_->Begin(*model_);
          procedures_->Line(text, place_);
        }
        return true;
      }
      return false;
    }
    if (a == "END" && b == "PROGRAM") {
      EndProgram();
      return true;
    }
    if (b == "SECTION" && part_ == Part::kData && data_) {
      bool known = false;
      const std::optional<DataSection> section = SectionNamed(a, &known);
      // With an unknown name the line falls through and is read as a data entry.
      if (known) {
        data_->Section(section);
        return true;
      }
    }
    return false;
  }

  void ProgramId() {
    size_t i = 0;
    // The name may stand on a later line than PROGRAM-ID, so want_id_ carries the wait over from
    // line to line. In PROGRAM-ID. PAY01. the first period is skipped and PAY01 is taken.
    if (!want_id_) {
      if (words_[0].kind != CobolWord::Kind::kWord) return;
      const std::string a = UpperWord(words_[0].text);
      if (a != "PROGRAM-ID" && a != "FUNCTION-ID") return;
      want_id_ = true;
      i = 1;
    }
    for (; i < words_.size(); ++i) {
      if (words_[i].kind == CobolWord::Kind::kPeriod) continue;
      model_->program_id = ProgramName(words_[i]);
      want_id_ = false;
      return;
    }
  }

  // DECIMAL-POINT IS COMMA, which the pictures read.
  void SpecialNames() {
    // Stopping one word early means there is a word at j, and the IS step is taken only when
    // another follows it.
    for (size_t i = 0; i + 1 < words_.size(); ++i) {
      if (WordIs(words_[i].text, "DECIMAL-POINT")) {
        size_t j = i + 1;
        if (WordIs(words_[j].text, "IS") && j + 1 < words_.size()) ++j;
        if (WordIs(words_[j].text, "COMMA")) decimal_comma_ = true;
      }
    }
  }

  void BeginProgram() {
    // The program before must be handed on first, since emplace would destroy its model.
    EndProgram();
    model_.emplace();
    model_->file = path_;
    model_->line = place_.line;
    part_ = Part::kIdentification;
    want_id_ = false;
    decimal_comma_ = false;
  }

  void EndData() {
    if (data_) {
      // The reader was made on *model_, so it has to finish while that model is still in place.
      data_->Finish();
      data_.reset();
    }
  }

  void EndProgram() {
    // Makes a second call harmless, as when END PROGRAM is the last line and Finish follows.
    if (!model_) return;
    EndData();
    // Both readers write into *model_, so they end before it is moved out. The model is then reset
    // and the part cleared before the callback runs, which leaves the sink ready for the next
    // header.
    if (part_ == Part::kProcedure && procedures_) procedures_->End();
    ProgramModel done = std::move(*model_);
    model_.reset();
    part_ = Part::kNone;
    program_(std::move(done));
  }

  // These four refer to the caller's objects, so the sink must not outlive the ModelFile call.
  const std::string& path_;
  const ModelOptions& options_;
  const std::function<void(ProgramModel&&)>& program_;
  const std::function<void(const CopyWarning&)>& warning_;
  std::unique_ptr<ProcedureReader> procedures_;
  SourcePlace place_;
  std::vector<CobolWord> words_;
  Part part_ = Part::kNone;
  std::optional<ProgramModel> model_;
  std::optional<DataDivisionReader> data_;
  bool want_id_ = false;
  bool decimal_comma_ = false;
};

}  // namespace

Status ModelFile(const std::string& path, const ModelOptions& options, CopybookFinder& finder,
                 const std::function<void(ProgramModel&&)>& program,
                 const std::function<void(const CopyWarning&)>& warning) {
  ModelSink sink(path, options, program, warning);
  Status expanded = ExpandSource(path, options.source, finder, sink);
  // On an error the program being read is not handed on, though programs that ended earlier in the
  // file already were.
  if (!expanded) return expanded;
  sink.Finish();
  return {};
}

}  // namespace datehunt
