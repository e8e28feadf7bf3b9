/*
 * Applies written characters to a grid and tells the listener what changed. Write widens one
 * pending column range on the cursor's row, which ReportChange hands over and empties. NewLine
 * reports before it moves the cursor, because the range carries no row of its own. At the bottom
 * it scrolls by turning the ring, so no text is copied.
 */
#include "setup/console_buffer.h"

#include <algorithm>

namespace datehunt::setup {

namespace {

constexpr char kBackspace = 8;
constexpr char kBell = 7;
constexpr char kCarriageReturn = 13;

}  // namespace

ConsoleBuffer::ConsoleBuffer() {
  cells_.fill(' ');
}

std::string_view ConsoleBuffer::Row(int row) const {
  // With first_row_ 3, screen row 24 is slot 27 % 25 = 2.
  int slot = (first_row_ + row) % kRows;
  return std::string_view(cells_.data() + static_cast<size_t>(slot) * kColumns, kColumns);
}

char* ConsoleBuffer::RowData(int row) {
  int slot = (first_row_ + row) % kRows;
  return cells_.data() + static_cast<size_t>(slot) * kColumns;
}

void ConsoleBuffer::Write(std::string_view text) {
  for (char c : text) {
    // The cast keeps bytes from 128 up printable where char is signed.
    if (static_cast<unsigned char>(c) >= ' ') {
      RowData(cursor_row_)[cursor_column_] = c;
      changed_first_ = std::min(changed_first_, cursor_column_);
      changed_end_ = std::max(changed_end_, cursor_column_ + 1);
      if (++cursor_column_ == kColumns) NewLine();
    } else if (c == kCarriageReturn) {
      // The line feed of "\r\n" matches no branch, so the pair advances one line.
      NewLine();
    } else if (c == kBackspace) {
      if (cursor_column_ > 0) {
        --cursor_column_;
        RowData(cursor_row_)[cursor_column_] = ' ';
        changed_first_ = std::min(changed_first_, cursor_column_);
        changed_end_ = std::max(changed_end_, cursor_column_ + 1);
      }
    } else if (c == kBell) {
      if (listener_ != nullptr) listener_->Bell();
    }
  }
  ReportChange();
}

void ConsoleBuffer::NewLine() {
  ReportChange();
  cursor_column_ = 0;
  if (cursor_row_ + 1 < kRows) {
    ++cursor_row_;
    return;
  }
  first_row_ = (first_row_ + 1) % kRows;
  // This slot still holds the text of the old top row.
  std::fill_n(RowData(kRows - 1), kColumns, ' ');
  if (listener_ != nullptr) listener_->Scrolled();
}

void ConsoleBuffer::ReportChange() {
  if (changed_first_ < changed_end_ && listener_ != nullptr) {
    listener_->RowChanged(cursor_row_, changed_first_, changed_end_);
  }
  changed_first_ = kColumns;
  changed_end_ = 0;
}

}  // namespace datehunt::setup
