// Which progress lines of a scan are warnings: a file that could not be opened or read, lines
// cut, a COPY that could not be followed, a name listed twice. dhbatch prints them without
// --verbose, and the main window keeps them in its list of the run's warnings.
#pragma once

#include <string_view>

#include "engine/scan/scan_run.h"
#include "engine/shell/open_failure.h"

namespace datehunt {

inline bool IsScanWarning(std::string_view line) {
  return (line.starts_with(' ') && IsOpenFailureText(line.substr(1))) ||
         line.starts_with(" Cannot read ") || line.starts_with(" Cannot scan ") ||
         line.starts_with(" Warning: ") || line.starts_with(kCopyWarningPrefix);
}

}  // namespace datehunt
