#include "batch/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "batch/command_registry.h"
#include "engine/platform/platform.h"

namespace datehunt::batch {

void EndIfReaderGone(int err) {
  // At once: the files of a run under way stay uncommitted, as after a kill, and the next run
  // removes what they left.
  if (platform::ReaderGone(err)) std::_Exit(kExitError);
}

bool WriteStandardOutput(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size()) return true;
  EndIfReaderGone(errno);
  return false;
}

bool WriteStandardOutputLine(std::string_view line) {
  if (!WriteStandardOutput(line)) return false;
  if (std::fputc('\n', stdout) != EOF) return true;
  EndIfReaderGone(errno);
  return false;
}

}  // namespace datehunt::batch
