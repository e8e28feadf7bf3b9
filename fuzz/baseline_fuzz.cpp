// The baseline reader on any bytes: it accepts or refuses with a reason, never crashes, and what
// it accepts is each fingerprint once, found again by Find, the same however often it is read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scan/baseline.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace datehunt;
  const std::string_view text = fuzz::AsText(data, size);
  Baseline baseline;
  const Status loaded = baseline.LoadText(text, "fuzz");
  if (!loaded.ok()) {
    fuzz::Check(baseline.size() == 0, "a refused baseline kept hits");
    fuzz::Check(loaded.error().message.rfind("not a baseline: fuzz ", 0) == 0,
                "a refusal that does not say it is no baseline");
    return 0;
  }
  for (size_t i = 0; i < baseline.size(); ++i) {
    const Baseline::Hit& hit = baseline.hit(i);
    fuzz::Check(!hit.fingerprint.empty(), "a hit without its fingerprint");
    fuzz::Check(baseline.Find(hit.fingerprint) == static_cast<int64_t>(i),
                "a fingerprint not found at its place");
    (void)Baseline::PathOfUri(hit.path);
  }
  const size_t once = baseline.size();
  fuzz::Check(baseline.LoadText(text, "fuzz").ok(), "a baseline accepted once is refused again");
  fuzz::Check(baseline.size() == once, "a baseline read twice holds its hits twice");
  return 0;
}
