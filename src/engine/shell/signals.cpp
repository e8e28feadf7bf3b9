#include "engine/shell/signals.h"

#include <signal.h>

#include <cstring>

namespace datehunt {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<bool> g_cancelled{false};
std::atomic<int> g_signal{0};
struct sigaction g_previous[3];
bool g_installed[3] = {false, false, false};

extern "C" void OnCancelSignal(int sig) {
  if (g_cancelled.exchange(true)) {
    // The second one: the run did not stop, so the program ends the way the signal ends it.
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  g_signal.store(sig);
}

}  // namespace

CancelSignals::CancelSignals() {
  g_cancelled.store(false);
  g_signal.store(0);
  for (size_t i = 0; i < 3; ++i) {
    struct sigaction current {};
    if (sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnCancelSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls restart: a write cut short by a signal would read as a failure.
    action.sa_flags = SA_RESTART;
    g_installed[i] = sigaction(kSignals[i], &action, &g_previous[i]) == 0;
  }
}

CancelSignals::~CancelSignals() {
  for (size_t i = 0; i < 3; ++i) {
    if (g_installed[i]) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed[i] = false;
  }
}

const std::atomic<bool>* CancelSignals::flag() {
  return &g_cancelled;
}

int CancelSignals::signal_number() {
  return g_signal.load();
}

}  // namespace datehunt
