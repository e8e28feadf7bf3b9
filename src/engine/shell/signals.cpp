#include "engine/shell/signals.h"

#include "engine/platform/platform.h"

namespace datehunt {

namespace {

std::atomic<bool> g_cancelled{false};
std::atomic<int> g_signal{0};

extern "C" void OnCancelSignal(int sig) {
  if (g_cancelled.exchange(true)) {
    // The second one: the run did not stop, so the program ends the way the signal ends it.
    platform::EndBySignal(sig);
    return;
  }
  g_signal.store(sig);
}

}  // namespace

CancelSignals::CancelSignals() {
  g_cancelled.store(false);
  g_signal.store(0);
  platform::CatchCancelSignals(OnCancelSignal);
}

CancelSignals::~CancelSignals() {
  platform::RestoreCancelSignals();
}

const std::atomic<bool>* CancelSignals::flag() {
  return &g_cancelled;
}

int CancelSignals::signal_number() {
  return g_signal.load();
}

}  // namespace datehunt
