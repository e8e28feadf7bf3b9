/*
 * Reads the copybook report and adds its figures to the programs of the assessment. The report
 * comes in groups parted by lines of dashes; a group's first line tells whether a copybook or a
 * program follows, and so how the lines below it are read. Counts and names go straight into the
 * program views, while hit lines and replaced hits are kept aside, as the distinct copybook lines
 * can be worked out only once the whole report is read.
 */
#include <set>
#include <string_view>
#include <unordered_map>

#include "engine/page/assessment_readers.h"
#include "engine/shell/line_reader.h"

namespace datehunt {

void ReadCopyReport(const DataDir& dir, Assessment& a) {
  LineReader reader(dir.Input(kCopyReportFile));
  if (!reader.ok()) return;
  std::unordered_map<std::string, size_t> by_name;
  for (size_t i = 0; i < a.programs.size(); ++i) by_name.emplace(a.programs[i].name, i);
  std::unordered_map<std::string, std::set<uint64_t>> book_lines;  // hit lines by copybook
  struct Program {
    size_t view;
    std::vector<std::string> rests;  // of its "Replaced" lines
  };
  std::vector<Program> programs;
  // Reads the leading digits of T into N and returns how many there were: "120  X" gives 3 and
  // sets N to 120, a text without digits gives 0.
  auto digits = [](std::string_view t, uint64_t& n) {
    size_t k = 0;
    n = 0;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9')
      n = n * 10 + static_cast<uint64_t>(t[k++] - '0');
    return k;
  };
  enum class Group { kNone, kCopybook, kProgram, kUnknown };
  Group group = Group::kNone;
  std::string book;
  ProgramView* view = nullptr;
  std::string_view line;
  bool head = true;  // the title and the blank line after it
  while (reader.Next(line)) {
    if (head) {
      if (line.empty()) head = false;
      continue;
    }
    if (!line.empty() && line.find_first_not_of('-') == std::string_view::npos) {
      group = Group::kNone;
      view = nullptr;
      continue;
    }
    if (group == Group::kNone) {
      auto it = by_name.end();
      if (line.rfind("Copybook ", 0) == 0) {
        group = Group::kCopybook;
        book = std::string(line.substr(9));
        // Adds the copybook even when no hit line follows, as an empty map means below that the
        // report names none.
        book_lines[book];
        it = by_name.find(book);
      } else if (line.rfind("Program ", 0) == 0) {
        group = Group::kProgram;
        it = by_name.find(std::string(line.substr(8)));
        if (it != by_name.end()) programs.push_back({it->second, {}});
      } else {
        group = Group::kUnknown;
      }
      view = it == by_name.end() ? nullptr : &a.programs[it->second];
      if (view != nullptr && group == Group::kCopybook) view->copybook = true;
      // From here on a kProgram group has a view and an entry at the back of PROGRAMS, and its
      // lines rely on both.
      if (group == Group::kProgram && view == nullptr) group = Group::kUnknown;
      continue;
    }
    uint64_t n = 0;
    if (group == Group::kCopybook) {
      if (line.rfind("Included by ", 0) == 0) {
        if (view != nullptr) view->included_by.emplace_back(line.substr(12));
      } else if (size_t k = digits(line, n); k > 0 && line.substr(k, 2) == "  ") {
        book_lines[book].insert(n);
      }
    } else if (group == Group::kProgram) {
      if (line.rfind("From ", 0) == 0) {
        // "From A: 3" has its colon at 6, so the name is the text from 5 up to it and the count is
        // 3.
        const size_t colon = line.rfind(": ");
        if (colon == std::string_view::npos || colon < 5) continue;
        const std::string_view count = line.substr(colon + 2);
        if (digits(count, n) != count.size() || count.empty()) continue;
        view->copybooks.emplace_back(std::string(line.substr(5, colon - 5)), n);
        view->copybook_hits += n;
      } else if (line.rfind("Replaced ", 0) == 0) {
        const std::string_view rest = line.substr(9);
        const size_t k = digits(rest, n);
        if (k == 0 || k >= rest.size() || rest[k] != ' ') continue;
        ++view->replaced_hits;
        programs.back().rests.emplace_back(rest.substr(k + 1));
      }
    }
  }
  if (book_lines.empty()) return;
  a.has_copybooks = true;
  for (const Program& p : programs) {
    ProgramView& v = a.programs[p.view];
    for (const auto& [name, hits] : v.copybooks) v.copybook_lines += book_lines[name].size();
    // A replaced hit's copybook is one of the program's: the longest name that fits
    // "NAME:MMMMMM " decides where the name ends.
    std::set<std::pair<std::string, uint64_t>> extra;
    for (const std::string& rest : p.rests) {
      const std::pair<std::string, uint64_t>* best = nullptr;
      uint64_t best_line = 0;
      for (const auto& c : v.copybooks) {
        const std::string& name = c.first;
        if (rest.size() <= name.size() + 1 || rest.compare(0, name.size(), name) != 0 ||
            rest[name.size()] != ':')
          continue;
        uint64_t m = 0;
        // For DATES in "DATES:000120 " the digits start at 6, k is 6 and m is 120, and the
        // character at 12 must be the blank.
        const size_t k = digits(std::string_view(rest).substr(name.size() + 1), m);
        if (k == 0 || (name.size() + 1 + k < rest.size() && rest[name.size() + 1 + k] != ' '))
          continue;
        if (best == nullptr || name.size() > best->first.size()) {
          best = &c;
          best_line = m;
        }
      }
      // A line with a hit of its own is in the sum already. With 3 such lines, one of them 120,
      // replaced hits on 120 and twice on 130 give 3 + 1 = 4.
      if (best != nullptr && book_lines[best->first].count(best_line) == 0) {
        extra.emplace(best->first, best_line);
      }
    }
    v.copybook_lines += extra.size();
  }
}

}  // namespace datehunt
