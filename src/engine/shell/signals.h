// Ctrl-C, SIGTERM and SIGHUP as a cancel of the run: the first one sets a flag that the run polls,
// so that it ends as cancelled with the previous outputs kept and its temporary files removed.
// A second one ends the program at once, even when it is stuck in a read that never returns;
// what it leaves behind is removed by the next run in the directory.
#pragma once

#include <atomic>

namespace datehunt {

class CancelSignals {
 public:
  // Installs the handlers for as long as the object lives; a signal that the process was started
  // with ignored (nohup) stays ignored.
  CancelSignals();
  ~CancelSignals();
  CancelSignals(const CancelSignals&) = delete;
  CancelSignals& operator=(const CancelSignals&) = delete;

  // Set once a cancelling signal has arrived.
  static const std::atomic<bool>* flag();
  static bool cancelled() { return flag()->load(); }
  // The signal that set the flag, 0 while none has arrived.
  static int signal_number();
};

}  // namespace datehunt
