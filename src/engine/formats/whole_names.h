// The whole names of the files of the last scan, read from scannames.txt: one name a line, in
// scan order, one line for each file heading of scanprt.txt. A file's number in that order (from
// 0) is how the reports and the windows find the whole name behind a record's cut name field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace datehunt {

class WholeNames {
 public:
  WholeNames() = default;
  explicit WholeNames(std::vector<std::string> names);

  // The names of DATA_DIR/scannames.txt; none when the file is missing (a hand-made report, or
  // one written before the file existed).
  static WholeNames Load(const std::string& data_dir);

  size_t size() const { return names_.size(); }

  // True when the first WIDTH characters of NAME, or those that WholeCharacterCut keeps, without
  // trailing spaces, are CUT without its trailing spaces: NAME is what a record field of WIDTH
  // characters holding CUT was cut from.
  static bool CutFrom(std::string_view name, std::string_view cut, size_t width);

  // The whole name of file NUMBER when CUT, a name field of WIDTH characters, was cut from it;
  // else CUT without trailing spaces. So a missing or older side file falls back to the field.
  std::string_view Resolve(size_t number, std::string_view cut, size_t width) const;

  // The number of the first scanned file of the same whole name as file NUMBER, when CUT (a
  // name field of WIDTH characters) was cut from it; else kNone. A file listed twice is one file
  // to the reports, while two files whose names only begin alike are two.
  static constexpr size_t kNone = SIZE_MAX;
  size_t FirstNumber(size_t number, std::string_view cut, size_t width) const;

  // The whole name behind the name field CUT of WIDTH characters where no file number is known:
  // CANDIDATE when it is a scanned file's name that CUT was cut from, else the one scanned file
  // that CUT was cut from, else CUT without trailing spaces (no file, or several that share
  // their first WIDTH characters).
  std::string_view Find(std::string_view cut, size_t width, std::string_view candidate = {}) const;

 private:
  std::vector<std::string> names_;
  std::unordered_set<std::string_view> known_;  // views of names_
  std::vector<size_t> first_;                   // by number: the first number of its name
};

}  // namespace datehunt
