// The shared items: the one program-wide record through which windows pass the picked hit,
// the summary count and the scan options. Every field is fixed-width text.
#pragma once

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
};

}  // namespace datehunt
