// What a scan run tells each of its outputs, in file order on the run's thread: a file begins,
// each piece of it is handed over, it ends or could not be read, and the run ends. Each output is
// one sink, chosen once for the run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scan/copy_report.h"
#include "engine/scan/scan_chunks.h"
#include "engine/scan/scan_file.h"
#include "engine/shell/result.h"

namespace datehunt {

class ScanPool;
struct Slot;

// The piece of a file whose turn it is: the pool that scanned it, its slot (the sink may take the
// records the slot holds for it), the file's name and the piece.
struct HandOver {
  ScanPool& pool;
  Slot& slot;
  const std::string& name;
  const Piece& piece;
};

// What the run knows once its last file is handed over.
struct RunEnd {
  const CopyAttribution& attribution;
  const std::vector<std::string>& entries;  // of the search table
  bool copybooks = false;                   // COPY statements were followed
  uint64_t lines = 0;
  uint64_t hits = 0;
};

class RunSink {
 public:
  virtual ~RunSink() = default;
  // The first piece of a file is next.
  virtual void FileBegins(const HandOver& h) { (void)h; }
  // A piece of a file read without an error so far, or of one that could not be opened; false
  // when its records that did not fit in memory could not be kept.
  virtual bool Piece(const HandOver& h) {
    (void)h;
    return true;
  }
  // A piece of a file whose reading failed, in it or in an earlier piece: the file's records
  // are dropped.
  virtual void PieceFailed(const HandOver& h) { (void)h; }
  // After its last piece: the file was read to its end (WHOLE, the scan of all its pieces), with
  // HITS hits.
  virtual void FileEnds(const HandOver& h, const FileScan& whole, uint64_t hits) {
    (void)h;
    (void)whole;
    (void)hits;
  }
  // After its last piece: the file could not be opened, or its reading failed (WHOLE says why).
  virtual void FileUnreadable(const HandOver& h, const FileScan& whole) {
    (void)h;
    (void)whole;
  }
  // Every file is handed over; the sink writes what it holds and puts its files in place.
  virtual Status RunEnds(const RunEnd& end) {
    (void)end;
    return {};
  }
};

// The sinks of a run, told each event in the order they were added.
class RunSinks {
 public:
  void Add(std::unique_ptr<RunSink> sink) { sinks_.push_back(std::move(sink)); }

  void FileBegins(const HandOver& h) {
    for (auto& s : sinks_) s->FileBegins(h);
  }
  bool Piece(const HandOver& h) {
    bool kept = true;
    for (auto& s : sinks_) kept = s->Piece(h) && kept;
    return kept;
  }
  void PieceFailed(const HandOver& h) {
    for (auto& s : sinks_) s->PieceFailed(h);
  }
  void FileEnds(const HandOver& h, const FileScan& whole, uint64_t hits) {
    for (auto& s : sinks_) s->FileEnds(h, whole, hits);
  }
  void FileUnreadable(const HandOver& h, const FileScan& whole) {
    for (auto& s : sinks_) s->FileUnreadable(h, whole);
  }
  // The first error of a sink, after every sink was told.
  Status RunEnds(const RunEnd& end) {
    Status first;
    for (auto& s : sinks_) {
      Status ended = s->RunEnds(end);
      if (!ended && first) first = ended;
    }
    return first;
  }

 private:
  std::vector<std::unique_ptr<RunSink>> sinks_;
};

}  // namespace datehunt
