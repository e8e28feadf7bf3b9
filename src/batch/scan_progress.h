// A scan seen from a terminal: its messages, the files it could not read and, with --verbose,
// its progress lines on stderr; a counter that rewrites its own line when stderr is a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/platform/platform.h"
#include "engine/scan/scan_run.h"
#include "engine/scan/scan_warning.h"
#include "engine/shell/open_failure.h"
#include "engine/source/source_format.h"

namespace datehunt::batch {

class BatchObserver : public ScanObserver {
 public:
  explicit BatchObserver(bool verbose)
      : verbose_(verbose),
        tty_(platform::IsTerminal(stderr)),
        start_(std::chrono::steady_clock::now()) {}

  void Progress(std::string_view line) override {
    // A file that could not be opened or read, or a COPY that could not be followed, is told
    // even without --verbose: the summary alone would hide it.
    if (!verbose_ && !IsScanWarning(line)) return;
    ClearCounter();
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
  void FileRead(std::string_view name, const SourceFacts& facts) override {
    if (!verbose_) return;
    ClearCounter();
    std::string line = DescribeSource(name, facts);
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  void Message(std::string_view text, std::string_view title) override {
    (void)title;
    ClearCounter();
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  }
  void Counts(uint64_t files_done, uint64_t files_total, uint64_t lines) override {
    if (!tty_) return;
    auto now = std::chrono::steady_clock::now();
    if (files_done < files_total && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    double seconds = std::chrono::duration<double>(now - start_).count();
    double rate = seconds > 0 ? static_cast<double>(lines) / seconds : 0;
    std::fprintf(stderr, "\r%llu of %llu files, %.0f lines/s ",
                 static_cast<unsigned long long>(files_done),
                 static_cast<unsigned long long>(files_total), rate);
    counter_shown_ = true;
  }
  void Finished(ScanEnd end, const ScanTotals& totals) override {
    ClearCounter();
    end_ = end;
    totals_ = totals;
  }

  ScanEnd end() const { return end_; }
  const ScanTotals& totals() const { return totals_; }

 private:
  void ClearCounter() {
    if (!counter_shown_) return;
    std::fprintf(stderr, "\r\033[K");
    counter_shown_ = false;
  }

  bool verbose_;
  bool tty_;
  bool counter_shown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_{};
  ScanEnd end_ = ScanEnd::kError;
  ScanTotals totals_;
};

}  // namespace datehunt::batch
