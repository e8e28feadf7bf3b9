// The sink of a cross-reference or summary run: its progress lines for LIST1 and the lines that
// the run writes to standard output. Run-ending messages come back in the run's Result.
#pragma once

#include <string_view>

#include "engine/shell/messages.h"

namespace datehunt {

class ReportObserver {
 public:
  virtual ~ReportObserver() = default;
  // A progress line, whole ("Start XREF processing"); the window keeps its first 64 characters.
  virtual void Progress(std::string_view line) { (void)line; }
  // A diagnostic line meant for standard output ("+0016 sort status").
  virtual void Diagnostic(std::string_view line) { (void)line; }
  // Asked between the stages of a run: true stops the run there (the front end's Cancel).
  virtual bool Cancelled() const { return false; }
};

}  // namespace datehunt
