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

  std::string save_filename = std::string(kSaveFilenameWidth, '0');  // WS-SAVE-FILENAME
  std::string save_lineno = "0000000";                               // WS-SAVE-LINENO
  std::string save_count = "00000";                                  // WS-SAVE-COUNT
  std::string comment_number = "000";                                // WS-COMMENT-NUMBER
  std::string comment_value = "  ";                                  // WS-COMMENT-VALUE
  std::string remarks = " ";                                         // WS-REMARKS
  // The whole file name of the picked hit when it is longer than save_filename can hold; the
  // viewer opens this one. Empty when save_filename holds the whole name.
  std::string save_filename_full;
};

}  // namespace datehunt
