// The SZDD decoder of setup on any bytes: it never yields more than the header's expanded size,
// a stream that is not compressed passes unchanged, and the bytes do not depend on how much is
// asked for at a time.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "setup/lz_expand.h"

namespace {

using datehunt::setup::LzReader;
using datehunt::setup::LzStatus;

struct Decoded {
  std::string bytes;
  LzStatus status;
  bool compressed;
  uint32_t expanded_size;
};

Decoded Decode(std::string_view input, size_t piece) {
  std::istringstream in{std::string(input)};
  LzReader reader(in);
  Decoded d{{}, LzStatus::kOk, reader.compressed(), reader.expanded_size()};
  std::string buffer(piece, '\0');
  for (;;) {
    const size_t n = reader.Read(buffer.data(), piece);
    if (n == 0) break;
    datehunt::fuzz::Check(n <= piece, "Read returned more than was asked for");
    d.bytes.append(buffer, 0, n);
  }
  d.status = reader.status();
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using datehunt::fuzz::Check;
  const std::string_view input = datehunt::fuzz::AsText(data, size);
  const Decoded whole = Decode(input, 4096);
  const Decoded bytewise = Decode(input, 1);
  Check(whole.bytes == bytewise.bytes && whole.status == bytewise.status,
        "the bytes depend on the size of the reads");
  if (whole.compressed) {
    Check(whole.bytes.size() <= whole.expanded_size, "more bytes than the expanded size");
    if (whole.status == LzStatus::kOk) {
      Check(whole.bytes.size() == whole.expanded_size, "a whole stream ended short");
    }
  } else {
    Check(whole.status == LzStatus::kOk && whole.bytes == input, "a plain stream was changed");
  }
  return 0;
}
