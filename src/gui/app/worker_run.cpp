/*
 * Runs a job on its own thread and passes what it reports to the window's thread. The job's calls
 * become events, which Post stores under mutex_ and Drain later hands to the view's functions in
 * batches. Counts skip the queue and overwrite each other, so the newest wins. The finishing event
 * comes last, and handling it joins the thread before the view hears of the end.
 */
#include "gui/app/worker_run.h"

#include <QMetaObject>
#include <QTimer>

#include "engine/shell/messages.h"

namespace datehunt {

WorkerRun::WorkerRun(RunJob job, RunView view, QObject* parent)
    : QObject(parent), job_(std::move(job)), view_(std::move(view)) {}

WorkerRun::~WorkerRun() {
  // The flag must be set before the join: the join waits for the job, which can only learn of the
  // cancel through it. A run not started, or already joined by Drain, has nothing to wait for.
  cancel_.store(true);
  if (thread_.joinable()) thread_.join();
}

void WorkerRun::Start() {
  thread_ = std::thread([this] {
    RunEnd end = RunEnd::kError;
    try {
      end = job_(*this);
    } catch (const std::exception& error) {
      Message(std::string("The run stopped: ") + error.what(), std::string(kErrorTitle));
    }
    // The thread's last act, so a message posted for an exception is shown before the run ends
    // with kError.
    Event finished{Event::kFinished, {}, {}};
    finished.end = end;
    Post(std::move(finished));
  });
}

void WorkerRun::ListAdd(std::string line) {
  Post({Event::kListAdd, std::move(line), {}});
}

void WorkerRun::ListClear() {
  Post({Event::kListClear, {}, {}});
}

void WorkerRun::Message(std::string text, std::string title) {
  Post({Event::kMessage, std::move(text), std::move(title)});
}

void WorkerRun::Counts(uint64_t done, uint64_t total, uint64_t lines) {
  Event event{Event::kCounts, {}, {}};
  event.done = done;
  event.total = total;
  event.lines = lines;
  Post(std::move(event));
}

void WorkerRun::Post(Event event) {
  std::lock_guard lock(mutex_);
  if (event.kind == Event::kCounts) {
    counts_ = std::move(event);
  } else {
    // A clear makes the lines still waiting before it pointless to show.
    if (event.kind == Event::kListClear) {
      // Stops at a message, which must still be shown: add, message, add, clear leaves add,
      // message, clear.
      while (!events_.empty() &&
             (events_.back().kind == Event::kListAdd || events_.back().kind == Event::kListClear)) {
        events_.pop_back();
      }
    }
    events_.push_back(std::move(event));
  }
  // One wake-up is pending at a time, however many events arrive. It is queued because Post runs
  // on the worker thread.
  if (!wake_posted_) {
    wake_posted_ = true;
    QMetaObject::invokeMethod(this, &WorkerRun::Drain, Qt::QueuedConnection);
  }
}

void WorkerRun::Drain() {
  // A message box of an earlier batch is open: this batch waits until it is closed.
  if (draining_) return;
  draining_ = true;
  std::deque<Event> batch;
  std::optional<Event> counts;
  {
    std::lock_guard lock(mutex_);
    // The view is called without the lock, so a slow view does not hold up the job.
    batch.swap(events_);
    counts.swap(counts_);
  }
  std::vector<std::string> lines;
  auto flush_lines = [&] {
    if (!lines.empty()) view_.list_add(std::exchange(lines, {}));
  };
  auto show_counts = [&] {
    if (counts) view_.counts(counts->done, counts->total, counts->lines);
    counts.reset();
  };
  while (!batch.empty()) {
    Event event = std::move(batch.front());
    batch.pop_front();
    if (event.kind == Event::kListAdd) {
      lines.push_back(std::move(event.text));
      continue;
    }
    flush_lines();
    switch (event.kind) {
      case Event::kListClear:
        view_.list_clear();
        break;
      case Event::kMessage:
        view_.message(event.text, event.title);
        break;
      case Event::kFinished:
        if (thread_.joinable()) thread_.join();
        // The run's last counts were posted before its end.
        {
          std::lock_guard lock(mutex_);
          if (counts_) counts.swap(counts_);
        }
        show_counts();
        draining_ = false;
        // The view may delete this run from here; nothing of it is used afterwards.
        view_.finished(event.end);
        return;
      case Event::kCounts:
      case Event::kListAdd:
        break;
    }
  }
  flush_lines();
  show_counts();
  draining_ = false;
  // Checked under the lock Post takes, so no event can slip in without a wake-up.
  std::lock_guard lock(mutex_);
  if (events_.empty() && !counts_) {
    wake_posted_ = false;
  } else {
    QTimer::singleShot(kDrainIntervalMs, this, &WorkerRun::Drain);
  }
}

}  // namespace datehunt
