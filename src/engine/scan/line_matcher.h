// The fast form of the per-line test: one pass of a byte automaton over a line finds the first
// occurrence of every searched word of the table (plain terms and the words of phrases), then
// the rules of ApplyWordChecks and EvaluateCompiled decide which entries hit. Its hits, with
// their word ranges, are exactly those of MatchEntry testing every entry on its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/scan/hit.h"
#include "engine/scan/matcher.h"
#include "engine/scan/term_table.h"

namespace datehunt {

class LineMatcher {
 public:
  // Built once per run; copies share the automaton and have their own scratch, one per thread.
  LineMatcher(const TermTable& table, const FuzzyBoxes& boxes);

  // Replaces HITS with the hits of LINE, in table order. LINE is the source line as read (no
  // line end, at most kMaxSourceLine characters); case is ignored. Reusing HITS from line to
  // line allocates nothing once it has grown.
  void Match(std::string_view line, std::vector<Hit>& hits);

  // Match with the line walked in one piece: the reference of Match, which walks long lines in
  // two overlapping halves at once. The hits are the same.
  void MatchOneWalk(std::string_view line, std::vector<Hit>& hits);

  // True when no line can be hit (no searchable word in the table).
  bool empty() const;

 private:
  struct Automaton;

  // Fill found_ (and the stamps) with the first occurrence of every pattern in LINE.
  void FindOneWalk(std::string_view line);
  void FindTwoWalks(std::string_view line);
  // The patterns that STATE ends at END, from the first half (Record) or the second (RecordLate).
  void Record(uint32_t state, size_t end);
  void RecordLate(uint32_t state, size_t end);
  // The hits of LINE from found_.
  void Decide(std::string_view line, std::vector<Hit>& hits);
  bool Found(uint32_t pattern, std::string_view line);
  WordRange RangeOf(uint32_t pattern) const;

  std::shared_ptr<const Automaton> automaton_;
  FuzzyBoxes boxes_;
  bool checked_;  // a box is on: a found word must pass ApplyWordChecks
  // Scratch of the current line: a pattern is found in it when its stamp is the line's (while
  // the second half is walked, one more marks a pattern found only there).
  uint64_t line_stamp_ = 0;
  std::vector<uint64_t> found_stamp_;
  std::vector<uint32_t> found_at_;
  std::vector<uint64_t> checked_stamp_;
  std::vector<uint8_t> check_passed_;
  std::vector<uint32_t> found_;
};

}  // namespace datehunt
