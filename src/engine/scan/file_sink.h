// What the scan of one file tells as it goes, to every output that takes a file's records: the
// file begins, each hit, the file ends, or it could not be read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/scan/hit.h"
#include "engine/source/source_format.h"

namespace datehunt {

class FileSink {
 public:
  virtual ~FileSink() = default;
  // The file is open and read as FACTS tell, before any line.
  virtual void Begin(const SourceFacts& facts) = 0;
  // Whether the sink takes every line read (Line); asked once, after Begin.
  virtual bool WantsLines() const { return false; }
  // Every line read, before it is tested; false once the sink needs no more lines of the file.
  virtual bool Line(std::string_view line) {
    (void)line;
    return false;
  }
  // HIT of LINE, line LINE_NUMBER of the file, in the order found. RAW, when not empty, is the
  // line's bytes in the file, of which LINE is the decoded text (a file read as UTF-8).
  virtual void AddHit(uint64_t line_number, const Hit& hit, std::string_view line,
                      std::string_view raw) = 0;
  // The file was read to its end, LINES lines (of a chunk: those of the chunk).
  virtual void End(uint64_t lines) = 0;
  // The file could not be opened, for the reason TEXT tells ("File not found: NAME").
  virtual void Unreadable(std::string_view text) = 0;
  // The bytes of records the sink holds, which the scan hands on once they grow large.
  virtual size_t held() const = 0;
};

// The sinks of one file, told each event in turn: those a run writes, chosen once for the run.
class FileSinks final : public FileSink {
 public:
  // Adds SINK, which must outlive this.
  void Add(FileSink& sink) { sinks_[count_++] = &sink; }
  // The sink to tell: the one added when there is one, else this.
  FileSink& Target() { return count_ == 1 ? *sinks_[0] : *this; }

  void Begin(const SourceFacts& facts) override {
    for (size_t i = 0; i < count_; ++i) sinks_[i]->Begin(facts);
  }
  bool WantsLines() const override {
    for (size_t i = 0; i < count_; ++i) {
      if (sinks_[i]->WantsLines()) return true;
    }
    return false;
  }
  bool Line(std::string_view line) override {
    bool more = false;
    for (size_t i = 0; i < count_; ++i) more = sinks_[i]->Line(line) || more;
    return more;
  }
  void AddHit(uint64_t line_number, const Hit& hit, std::string_view line,
              std::string_view raw) override {
    for (size_t i = 0; i < count_; ++i) sinks_[i]->AddHit(line_number, hit, line, raw);
  }
  void End(uint64_t lines) override {
    for (size_t i = 0; i < count_; ++i) sinks_[i]->End(lines);
  }
  void Unreadable(std::string_view text) override {
    for (size_t i = 0; i < count_; ++i) sinks_[i]->Unreadable(text);
  }
  size_t held() const override {
    size_t bytes = 0;
    for (size_t i = 0; i < count_; ++i) bytes += sinks_[i]->held();
    return bytes;
  }

 private:
  std::array<FileSink*, 2> sinks_{};
  size_t count_ = 0;
};

}  // namespace datehunt
