// The sink of a cross-reference or summary run: its progress lines for LIST1 and the lines that
// the run writes to standard output. Run-ending messages come back in the run's Result.
#pragma once

#include <cstdint>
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
  // The first stage has ended and written RECORDS records (the hit records of map.txt, the
  // records of summary.txt, the count record not counted); its progress lines have been sent.
  // From here on a front end ends the run with the run's end line, whatever the second stage does.
  virtual void FirstStageEnded(uint64_t records) { (void)records; }
  // Asked between the stages of a run: true stops the run there (the front end's Cancel). A stage
  // that has begun runs to its end, so every file is either the new one or the earlier run's.
  virtual bool Cancelled() const { return false; }
};

}  // namespace datehunt
