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

ModelledFile ModelOne(const std::string& path, const ModelOptions& options, CopybookFinder& finder,
                      const std::function<void(std::string& out, const ProgramModel&)>& records) {
  ModelledFile file;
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

void ModelFiles(const std::vector<std::string>& files, const ModelOptions& options,
                const CopybookOptions& copybooks, unsigned jobs,
                const std::function<void(std::string& out, const ProgramModel&)>& records,
                const std::function<void(size_t index, ModelledFile&& file)>& done) {
  const size_t workers = std::min<size_t>(std::max(jobs, 1u), std::max<size_t>(files.size(), 1));
  if (workers <= 1) {
    CopybookFinder finder(copybooks);
    for (size_t i = 0; i < files.size(); ++i) done(i, ModelOne(files[i], options, finder, records));
    return;
  }
  std::mutex mutex;
  std::condition_variable ready;                   // a file is finished
  std::condition_variable room;                    // the caller took a file
  std::deque<std::optional<ModelledFile>> window;  // files [taken, taken + window.size())
  size_t taken = 0;                                // the next file the caller takes
  size_t claimed = 0;                              // the next file a worker claims
  const size_t ahead = workers * kModelFilesAhead;

  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (size_t w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      CopybookFinder finder(copybooks);
      for (;;) {
        size_t index = 0;
        {
          std::unique_lock lock(mutex);
          room.wait(lock, [&] { return claimed >= files.size() || claimed < taken + ahead; });
          if (claimed >= files.size()) return;
          index = claimed++;
          window.resize(std::max(window.size(), index - taken + 1));
        }
        ModelledFile file = ModelOne(files[index], options, finder, records);
        {
          std::lock_guard lock(mutex);
          window[index - taken] = std::move(file);
        }
        ready.notify_all();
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
    room.notify_all();
    done(i, std::move(file));
  }
  for (std::thread& t : threads) t.join();
}

}  // namespace datehunt
