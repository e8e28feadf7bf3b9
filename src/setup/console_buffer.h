// The text grid behind setup's output window: 80 columns by 25 rows held as a ring of rows, with
// a cursor that follows terminal rules. Knows nothing of painting; a listener is told what changed.
#pragma once

#include <array>
#include <string_view>

namespace datehunt::setup {

// Where setup writes its progress: text written at a cursor, and line ends.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void Write(std::string_view text) = 0;
  // Ends the line as a text file does, with carriage return and line feed.
  virtual void EndLine() = 0;
};

// Told by the buffer what the picture must show anew.
class ConsoleListener {
 public:
  virtual ~ConsoleListener() = default;
  // Columns FIRST_COLUMN up to (not including) END_COLUMN of screen row ROW changed.
  virtual void RowChanged(int row, int first_column, int end_column) = 0;
  // Every row moved up by one; the last row is blank.
  virtual void Scrolled() = 0;
  virtual void Bell() = 0;
};

class ConsoleBuffer : public TextSink {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  ConsoleBuffer();

  // Without a listener (the default) changes are only stored.
  void set_listener(ConsoleListener* listener) { listener_ = listener; }

  // Writes TEXT one character at a time at the cursor; the changed part of the cursor's row is
  // reported at each new line and at the end of the write.
  void Write(std::string_view text) override;
  void EndLine() override { Write("\r\n"); }

  // Screen row ROW (0 at the top), all kColumns characters.
  std::string_view Row(int row) const;
  int cursor_column() const { return cursor_column_; }
  int cursor_row() const { return cursor_row_; }

 private:
  char* RowData(int row);
  void NewLine();
  void ReportChange();

  std::array<char, size_t{kColumns} * kRows> cells_;
  int first_row_ = 0;  // ring slot that holds screen row 0
  int cursor_column_ = 0;
  int cursor_row_ = 0;
  int changed_first_ = kColumns;  // changed columns of the cursor's row not yet reported
  int changed_end_ = 0;
  ConsoleListener* listener_ = nullptr;
};

}  // namespace datehunt::setup
