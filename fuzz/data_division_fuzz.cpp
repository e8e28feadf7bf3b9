// The data-division reader on any text. The input is the lines of a data division, fed to the
// reader as the words of each line (the first word of a line may be a section header), and
// then a whole program read from a file with ModelFile in fixed and free format. Every item
// lies within its record, a level 88 where its item lies, the entries not understood are
// counted at least as often as they are listed, and the list stays short.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/data_division.h"
#include "engine/model/model_reader.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace datehunt;

constexpr uint64_t kBig = UINT64_MAX / 8;

uint64_t End(const DataItem& item) {
  const uint64_t times = item.occurs.max == 0 ? 1 : item.occurs.max;
  if (item.size > kBig / times || item.offset > kBig) return kBig;
  return item.offset + item.size * times;
}

void CheckProgram(const ProgramModel& program) {
  fuzz::Check(program.not_understood.size() <= kMaxNotUnderstoodKept, "too many listed");
  fuzz::Check(program.items_not_understood >= program.not_understood.size(),
              "fewer counted than listed");
  const DataItem* record = nullptr;
  const DataItem* owner = nullptr;
  for (const DataItem& item : program.items) {
    const uint32_t l = item.level;
    fuzz::Check((l >= 1 && l <= 49) || l == 66 || l == 77 || l == 88, "a level out of range");
    fuzz::Check(!item.name.empty(), "an item without a name");
    if (l == 1 || l == 77) {
      record = &item;
      fuzz::Check(item.offset == 0, "a record that does not begin at 0");
    }
    fuzz::Check(record != nullptr, "an item outside a record");
    if (record->size >= kBig) continue;
    if (l == 88) {
      fuzz::Check(owner != nullptr && item.offset == owner->offset && item.size == owner->size,
                  "a level 88 apart from its item");
      continue;
    }
    if (l != 66) owner = &item;
    // A record's first item's occurrences are not its own to count.
    const uint64_t end = &item == record ? item.offset + item.size : End(item);
    fuzz::Check(end <= record->size || l == 66, "an item past the end of its record");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  {
    ProgramModel program;
    DataDivisionReader reader(program, size % 2 == 0 ? Dialect::kIbm : Dialect::kDefault,
                              size % 3 == 0);
    SourcePlace place{"F.cbl", 0, {}};
    std::vector<CobolWord> words;
    for (std::string_view line : fuzz::SplitLines(input)) {
      ++place.line;
      words.clear();
      SplitCobolWords(line, words);
      for (const CobolWord& w : words) {
        fuzz::Check(!w.text.empty(), "an empty word");
        fuzz::Check(w.text.data() >= line.data() &&
                        w.text.data() + w.text.size() <= line.data() + line.size(),
                    "a word outside its line");
      }
      if (words.size() >= 2 && WordIs(words[1].text, "SECTION")) {
        reader.Section(WordIs(words[0].text, "LINKAGE") ? std::optional(DataSection::kLinkage)
                                                        : std::optional(DataSection::kFile));
        continue;
      }
      reader.Line(words, place);
    }
    reader.Finish();
    CheckProgram(program);
  }

  // A name with '/' in it would send COPY to files outside the scratch folder.
  if (input.find('/') != std::string_view::npos) return 0;
  const std::filesystem::path folder = fuzz::ScratchDir() / "model";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "P.cbl").string();
  fuzz::WriteBytes(path, input);
  CopybookOptions copybooks;
  copybooks.folders = {folder.string()};
  CopybookFinder finder(copybooks);
  for (SourceFormat format : {SourceFormat::kFixed, SourceFormat::kFree}) {
    ModelOptions options;
    options.source.format = format;
    Status s = ModelFile(path, options, finder, [](ProgramModel&& p) { CheckProgram(p); });
    fuzz::Check(s.ok(), "the input cannot be read");
  }
  return 0;
}
