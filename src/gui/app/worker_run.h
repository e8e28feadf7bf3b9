// A long run (scan, cross reference, summary) on a worker thread: the job reports list lines,
// messages and counts through a RunSink, and they reach the window on its own thread in the
// order they were sent.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace datehunt {

enum class RunEnd {
  kNormal,
  kError,      // ended after a message
  kCancelled,  // stopped through the sink's cancel flag
};

// What a job sees of the window. Every call may be made from the worker thread.
class RunSink {
 public:
  virtual ~RunSink() = default;
  virtual void ListAdd(std::string line) = 0;
  virtual void ListClear() = 0;
  // A modal message box; the window shows it before it handles anything sent later.
  virtual void Message(std::string text, std::string title) = 0;
  // For the progress bar: DONE of TOTAL work items, LINES read so far.
  virtual void Counts(uint64_t done, uint64_t total, uint64_t lines) = 0;
  // Set when the user cancels; the job stops at its next line.
  virtual const std::atomic<bool>* cancel() const = 0;
};

// What the window does with the events of a run, called on the window's thread.
struct RunView {
  std::function<void(std::vector<std::string>)> list_add;
  std::function<void()> list_clear;
  std::function<void(const std::string& text, const std::string& title)> message;
  std::function<void(uint64_t done, uint64_t total, uint64_t lines)> counts;
  std::function<void(RunEnd end)> finished;
};

using RunJob = std::function<RunEnd(RunSink& sink)>;

class WorkerRun : public QObject, private RunSink {
  Q_OBJECT

 public:
  WorkerRun(RunJob job, RunView view, QObject* parent);
  // Cancels a run that is still going and waits for its thread; its pending events are dropped.
  ~WorkerRun() override;

  void Start();
  void Cancel() { cancel_.store(true); }

 private:
  struct Event {
    enum Kind { kListAdd, kListClear, kMessage, kCounts, kFinished } kind;
    std::string text;
    std::string title;
    uint64_t done = 0, total = 0, lines = 0;
    RunEnd end = RunEnd::kNormal;
  };

  void ListAdd(std::string line) override;
  void ListClear() override;
  void Message(std::string text, std::string title) override;
  void Counts(uint64_t done, uint64_t total, uint64_t lines) override;
  const std::atomic<bool>* cancel() const override { return &cancel_; }

  void Post(Event event);
  // Hands the events queued so far to the view, on the window's thread, and leaves the window's
  // input to its event loop before it hands on more: events that keep coming wait for the next
  // turn, kDrainIntervalMs later. A message box opened here runs a nested event loop; events
  // that arrive meanwhile wait until it is closed.
  void Drain();

  // How often a busy run's events reach the window: often enough for a progress display, seldom
  // enough that the window takes its input between.
  static constexpr int kDrainIntervalMs = 20;

  RunJob job_;
  RunView view_;
  std::atomic<bool> cancel_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::deque<Event> events_;  // guarded by mutex_
  // The latest counts, kept apart from the other events: only the newest is shown, before the
  // run's end is handed on. Guarded by mutex_.
  std::optional<Event> counts_;
  bool wake_posted_ = false;  // guarded by mutex_
  bool draining_ = false;     // window thread only
};

}  // namespace datehunt
