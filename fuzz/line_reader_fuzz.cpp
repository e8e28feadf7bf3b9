// The line reader on any bytes, with buffers from 1 byte up and reads cut short: it hands out
// exactly the lines of the simple rule (split at LF, one CR before it dropped, or at CR in a file
// without LF; cut to the limit, and says which it cut), whatever the buffer and the pieces the
// reads return.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/shell/line_reader.h"
#include "engine/shell/read_fault.h"
#include "fuzz/fuzz_support.h"

namespace {

size_t g_read_limit = 0;

size_t ShortRead(int fd, void* buffer, size_t size, int& error) {
  const ssize_t n = read(fd, buffer, std::min(size, g_read_limit));
  if (n < 0) error = EIO;
  return n > 0 ? static_cast<size_t>(n) : 0;
}

// The lines of TEXT by the rule, each with whether it was cut.
std::vector<std::pair<std::string, bool>> Expected(std::string_view text, size_t max_length) {
  std::vector<std::pair<std::string, bool>> lines;
  for (std::string_view line : datehunt::fuzz::ReaderLines(text)) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line.substr(0, std::min(line.size(), max_length)), line.size() > max_length);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace datehunt;
  if (size < 2) return 0;
  // First byte: the buffer (1 to 64 bytes, or the usual size) and how much a read returns.
  const size_t buffer = (data[0] & 0x40) != 0 ? LineReader::kDefaultBufferSize : 1 + data[0] % 64;
  static constexpr size_t kReadLimits[] = {SIZE_MAX, 1, 3, 4096};
  g_read_limit = kReadLimits[data[0] >> 6];
  // Second byte: the longest line handed out, 0 for no limit.
  const size_t max_length = data[1] == 0 ? std::string::npos : data[1];
  const std::string_view text = fuzz::AsText(data + 2, size - 2);

  fuzz::MemoryFile file(text);
  SetReadFunctionForTesting(ShortRead);
  std::vector<std::pair<std::string, bool>> lines;
  {
    LineReader reader(file.path(), buffer);
    fuzz::Check(reader.ok(), "a regular file did not open");
    std::string_view line;
    while (reader.Next(line, max_length)) lines.emplace_back(line, reader.cut());
    fuzz::Check(reader.error() == 0, "a read failed");
    fuzz::Check(!reader.Next(line, max_length), "a line after the end");
  }
  SetReadFunctionForTesting(nullptr);
  fuzz::Check(lines == Expected(text, max_length), "the lines differ from the rule");
  return 0;
}
