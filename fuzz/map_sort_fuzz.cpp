// The cross reference's sort on any map.txt: sortmap.txt holds the same records, the count
// record first, then the others ascending by reference, file name and line number.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formats/map_layout.h"
#include "engine/reports/xref.h"
#include "engine/shell/fixed_text.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/map_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace datehunt;
  const auto dir = fuzz::ScratchDir();
  const std::string_view text = fuzz::AsText(data, size);
  fuzz::WriteBytes(dir / "map.txt", text);
  Result<XrefTotals> totals =
      SortMapFile((dir / "map.txt").string(), (dir / "sortmap.txt").string());
  fuzz::Check(totals.ok(), "the sort failed on a readable map.txt");
  fuzz::CheckSortedPermutation(fuzz::ReadBytes(dir / "map.txt"),
                               fuzz::ReadBytes(dir / "sortmap.txt"));
  return 0;
}
