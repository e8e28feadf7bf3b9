#include "engine/model/model_run.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/shell/line_reader.h"
#include "engine/shell/open_failure.h"

namespace datehunt {
namespace {

// The records of a file are written into BUFFER, an earlier file's emptied text: a file's
// records run to many times its size, and growing a fresh text for each file costs the
// allocator and the system far more than reusing one.
ModelledFile ModelOne(const std::string& path, const ModelOptions& options, CopybookFinder& finder,
                      const std::function<void(std::string& out, const ProgramModel&)>& records,
                      std::string buffer = {}) {
  ModelledFile file;
  buffer.clear();
  file.records = std::move(buffer);
  Status s = ModelFile(
      path, options, finder, [&](ProgramModel&& program) { records(file.records, program); },
      [&](const CopyWarning& w) { file.warnings.push_back(w.Text()); });
  if (!s) {
    // The expansion says only that the file could not be read; the reason comes from opening it.
    LineReader reader(path);
    file.error = reader.ok() ? s.error().message : OpenFailureText(path, reader.open_error());
  }
  return file;
}

}  // namespace

bool ModelFiles(const std::vector<std::string>& files, const ModelOptions& options,
                const CopybookOptions& copybooks, unsigned jobs,
                const std::function<void(std::string& out, const ProgramModel&)>& records,
                const std::function<void(size_t index, ModelledFile& file)>& done,
                const std::atomic<bool>* cancel) {
  const auto cancelled = [cancel] { return cancel != nullptr && cancel->load(); };
  const size_t workers = std::min<size_t>(std::max(jobs, 1u), std::max<size_t>(files.size(), 1));
  if (workers <= 1) {
    CopybookFinder finder(copybooks);
    std::string spare;  // the last file's text, once handed on
    for (size_t i = 0; i < files.size(); ++i) {
      if (cancelled()) return false;
      ModelledFile file = ModelOne(files[i], options, finder, records, std::move(spare));
      if (cancelled()) return false;
      done(i, file);
      spare = std::move(file.records);
    }
    return true;
  }
  std::mutex mutex;
  std::condition_variable ready;                   // a file is finished
  std::condition_variable room;                    // the caller took a file
  std::deque<std::optional<ModelledFile>> window;  // files [taken, taken + window.size())
  size_t taken = 0;                                // the next file the caller takes
  size_t claimed = 0;                              // the next file a worker claims
  std::vector<std::string> spares;                 // texts of files handed on, for reuse
  const size_t ahead = workers * kModelFilesAhead;

  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (size_t w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      CopybookFinder finder(copybooks);
      std::string spare;
      for (;;) {
        size_t index = 0;
        {
          std::unique_lock lock(mutex);
          room.wait(lock, [&] { return claimed >= files.size() || claimed < taken + ahead; });
          if (claimed >= files.size()) return;
          index = claimed++;
          window.resize(std::max(window.size(), index - taken + 1));
          if (!spares.empty()) {
            spare = std::move(spares.back());
            spares.pop_back();
          }
        }
        // Once cancelled, the files left are passed over, each as an empty result.
        ModelledFile file =
            cancelled() ? ModelledFile{}
                        : ModelOne(files[index], options, finder, records, std::move(spare));
        spare.clear();  // emptied by the move; the next claim may bring another
        {
          std::lock_guard lock(mutex);
          window[index - taken] = std::move(file);
        }
        ready.notify_one();  // only the caller waits for it
      }
    });
  }
  for (size_t i = 0; i < files.size(); ++i) {
    ModelledFile file;
    {
      std::unique_lock lock(mutex);
      ready.wait(lock, [&] { return !window.empty() && window.front().has_value(); });
      file = std::move(*window.front());
      window.pop_front();
      ++taken;
    }
    // The file taken makes room for one more claim.
    room.notify_one();
    if (!cancelled()) done(i, file);
    // A text more than twice the size of its records was grown by an earlier, larger file: kept,
    // it would hold that file's memory through every file it went on to, many such at once.
    if (file.records.capacity() != 0 && file.records.capacity() <= 2 * file.records.size()) {
      // At most one text a worker waits: the files under way and ahead hold the others.
      std::lock_guard lock(mutex);
      if (spares.size() < workers) spares.push_back(std::move(file.records));
    }
  }
  {
    // Every file is claimed: the workers still waiting for room are to end.
    std::lock_guard lock(mutex);
  }
  room.notify_all();
  for (std::thread& t : threads) t.join();
  return !cancelled();
}

}  // namespace datehunt
