// The shared items: the one program-wide record through which windows pass the picked hit,
// the summary count and the scan options. Every field is fixed-width text.
#pragma once

#include <array>
#include <string>

namespace datehunt {

struct SharedItems {
  static constexpr size_t kSaveFilenameWidth = 120;
  static constexpr size_t kSaveLinenoWidth = 7;
  static constexpr size_t kSaveCountWidth = 5;
  static constexpr size_t kCommentNumberWidth = 3;
  static constexpr size_t kCommentValueWidth = 2;
  static constexpr size_t kRemarksWidth = 1;

  // The file name and 7-digit line number of the last picked hit, for the viewer.
  std::string save_filename = std::string(kSaveFilenameWidth, '0');
  std::string save_lineno = "0000000";
  // The number of summary records, 5 digits: the rows of the summary window.
  std::string save_count = "00000";
  // The options window's comment column (3 digits, 000 for none) and comment code (2 characters),
  // and "Y" when each file is tested from its ENVIRONMENT DIVISION on.
  std::string comment_number = "000";
  std::string comment_value = "  ";
  std::string remarks = " ";
  // The whole file name of the picked hit when it is longer than save_filename can hold; the
  // viewer opens this one. Empty when save_filename holds the whole name.
  std::string save_filename_full;

  // The scan options in the scan's own terms, as the windows hand them to a run.
  // The comment column from comment_number: 0 (no comment test) unless it is all digits.
  size_t CommentColumn() const {
    size_t column = 0;
    for (char c : comment_number) {
      if (c < '0' || c > '9') return 0;
      column = column * 10 + static_cast<size_t>(c - '0');
    }
    return column;
  }
  // The comment code from comment_value, padded with spaces to its two characters.
  std::array<char, 2> CommentCode() const {
    return {comment_value.size() > 0 ? comment_value[0] : ' ',
            comment_value.size() > 1 ? comment_value[1] : ' '};
  }
  // Whether remarks switches the start at the ENVIRONMENT DIVISION on ("Y" or "y").
  bool FromEnvironmentDivision() const { return remarks == "Y" || remarks == "y"; }
};

}  // namespace datehunt
