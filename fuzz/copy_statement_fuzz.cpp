// COPY and REPLACE statements in any program text, and the expansion of any file. The input is
// the lines of a program. The parser's pieces come in the order of their lines; the REPLACE
// statements found, applied to the text around them, give the same text with and without the
// places of their replacements, and every place maps back into the text it was made from. The
// expansion of the input as a file (a copybook is none but itself) writes a line for each of its
// lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/source/copy_statement.h"
#include "engine/source/copybook.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace datehunt;

// Checks the REPLACE sets of STACK on TEXT: the spans of each set map every offset of what it
// made into what it was made from, ends not before beginnings.
void CheckReplaced(const ReplaceStack& stack, std::string_view text) {
  std::vector<std::string> buffers;
  std::vector<std::vector<ReplacedSpan>> spans;
  const std::string with = std::string(stack.Replaced(text, buffers, &spans));
  std::vector<std::string> plain_buffers;
  fuzz::Check(stack.Replaced(text, plain_buffers) == with, "the spans change the replaced text");
  // The text after each set, to check each set's spans against the text it was made from.
  std::vector<std::string> steps = {std::string(text)};
  const auto& sets = stack.sets();
  for (size_t k = sets.size(); k-- > 0;) {
    std::string out;
    steps.emplace_back(ApplyReplacing(steps.back(), sets[k], out));
  }
  fuzz::Check(steps.back() == with, "the sets applied one by one give another text");
  for (size_t level = 0; level < spans.size(); ++level) {
    const size_t before = steps[level].size();
    const size_t after = steps[level + 1].size();
    for (size_t at = 0; at <= after; ++at) {
      const size_t begin = OffsetBefore(spans[level], at, false);
      const size_t end = OffsetBefore(spans[level], at, true);
      fuzz::Check(begin <= before && end <= before, "a replaced offset maps past its text");
    }
  }
}

class Lines : public ExpansionSink {
 public:
  void Line(std::string_view) override { ++lines; }
  void Position(std::string_view, uint64_t) override {}
  void Directive(std::string_view) override {}
  void Warning(const CopyWarning&) override {}
  uint64_t lines = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  const std::vector<std::string_view> lines = fuzz::SplitLines(input);
  CopyParser parser(true);
  ReplaceStack stack;
  uint64_t last = 0;
  auto take = [&](const std::vector<CopyParser::Piece>& pieces, uint64_t fed) {
    for (const CopyParser::Piece& piece : pieces) {
      fuzz::Check(piece.line >= last && piece.line <= fed, "a piece out of the order of lines");
      last = piece.line;
      if (piece.replace != nullptr) {
        stack.Apply(*piece.replace);
        continue;
      }
      if (piece.copy == nullptr) CheckReplaced(stack, piece.text);
    }
  };
  for (size_t i = 0; i < lines.size(); ++i) take(parser.Feed(i + 1, lines[i]), i + 1);
  take(parser.Finish(), lines.size());

  // A name with '/' in it would send the expansion to files outside its folder.
  if (input.find('/') != std::string_view::npos) return 0;
  const std::filesystem::path folder = fuzz::ScratchDir() / "expand";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "P.cbl").string();
  fuzz::WriteBytes(path, input);
  CopybookOptions options;
  options.folders = {folder.string()};
  CopybookFinder finder(options);
  for (SourceFormat format : {SourceFormat::kWhole, SourceFormat::kFixed, SourceFormat::kFree}) {
    SourceOptions source;
    source.format = format;
    Lines out;
    fuzz::Check(ExpandSource(path, source, finder, out).ok(), "the input cannot be read");
    fuzz::Check(out.lines >= lines.size(), "the expansion has fewer lines than the file");
  }
  return 0;
}
