#include "gui/app/worker_run.h"

#include <QMetaObject>

#include "engine/shell/messages.h"

namespace datehunt {

WorkerRun::WorkerRun(RunJob job, RunView view, QObject* parent)
    : QObject(parent), job_(std::move(job)), view_(std::move(view)) {}

WorkerRun::~WorkerRun() {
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
  // Only the latest counts matter: a newer count replaces one that is still waiting.
  if (event.kind == Event::kCounts && !events_.empty() && events_.back().kind == Event::kCounts) {
    events_.back() = std::move(event);
    return;
  }
  events_.push_back(std::move(event));
  if (!wake_posted_) {
    wake_posted_ = true;
    QMetaObject::invokeMethod(this, &WorkerRun::Drain, Qt::QueuedConnection);
  }
}

void WorkerRun::Drain() {
  if (draining_) return;
  draining_ = true;
  for (;;) {
    std::deque<Event> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(events_);
      if (batch.empty()) {
        wake_posted_ = false;
        break;
      }
    }
    std::vector<std::string> lines;
    auto flush_lines = [&] {
      if (!lines.empty()) view_.list_add(std::exchange(lines, {}));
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
        case Event::kCounts:
          view_.counts(event.done, event.total, event.lines);
          break;
        case Event::kFinished:
          if (thread_.joinable()) thread_.join();
          draining_ = false;
          // The view may delete this run from here; nothing of it is used afterwards.
          view_.finished(event.end);
          return;
        case Event::kListAdd:
          break;
      }
    }
    flush_lines();
  }
  draining_ = false;
}

}  // namespace datehunt
