// The output window's text grid: cursor rules, wrapping, the turning ring and change reports.
#include "setup/console_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace datehunt::setup {
namespace {

// Pins down the text grid by writing strings into a buffer and comparing whole rows, the cursor
// and the reported changes. A row is read back as a full 80-column string, so expected text of at
// most 80 characters is first filled up with blanks. Where reports matter, a listener turns the
// callbacks into short strings, so that their order and column ranges compare as one vector. Each
// table case starts with a buffer of its own and depends on no other case.
std::string Padded(const std::string& text) {
  return text + std::string(80 - text.size(), ' ');
}

// Column ranges leave out their end: "row 0 3-5" says that columns 3 and 4 of row 0 changed.
class Recorder : public ConsoleListener {
 public:
  void RowChanged(int row, int first_column, int end_column) override {
    events.push_back("row " + std::to_string(row) + " " + std::to_string(first_column) + "-" +
                     std::to_string(end_column));
  }
  void Scrolled() override { events.push_back("scroll"); }
  void Bell() override { events.push_back("bell"); }
  std::vector<std::string> events;
};

TEST(ConsoleBuffer, CursorRules) {
  struct Case {
    const char* what;
    std::string written;
    std::vector<std::string> rows;  // the first rows of the screen
    int column;
    int row;
  };
  // The cursor leaves a full row at once. After 80 x it stands at the start of row 1, so CR LF
  // moves it to row 2 and z lands there, with row 1 blank.
  const Case cases[] = {
      {"starts blank at the top left", "", {Padded("")}, 0, 0},
      {"text moves the cursor right", "abc", {Padded("abc")}, 3, 0},
      {"CR starts a new line", "ab\rcd", {Padded("ab"), Padded("cd")}, 2, 1},
      {"LF is ignored", "ab\ncd", {Padded("abcd")}, 4, 0},
      {"CR LF moves down one row", "ab\r\ncd", {Padded("ab"), Padded("cd")}, 2, 1},
      {"backspace blanks the cell to the left", "abc\b", {Padded("ab")}, 2, 0},
      {"backspace then text overwrites", "abc\bX", {Padded("abX")}, 3, 0},
      {"backspace stops at column 0", "\b\bab\b\b\bc", {Padded("c")}, 1, 0},
      {"other control characters are ignored",
       std::string("a\x01\tb\x1b", 5),
       {Padded("ab")},
       2,
       0},
      {"bell stores nothing", "a\ab", {Padded("ab")}, 2, 0},
      {"column 80 starts a new line",
       std::string(80, 'x') + "y",
       {std::string(80, 'x'), Padded("y")},
       1,
       1},
      {"a full line and CR LF leave one row",
       std::string(80, 'x') + "\r\nz",
       {std::string(80, 'x'), Padded(""), Padded("z")},
       1,
       2},
      {"bytes above 127 are characters", "\xe9\xfc", {Padded("\xe9\xfc")}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleBuffer buffer;
    buffer.Write(c.written);
    for (size_t row = 0; row < c.rows.size(); ++row) {
      EXPECT_EQ(buffer.Row(static_cast<int>(row)), c.rows[row]) << "row " << row;
    }
    EXPECT_EQ(buffer.cursor_column(), c.column);
    EXPECT_EQ(buffer.cursor_row(), c.row);
  }
}

TEST(ConsoleBuffer, RingTurnsAtTheLastRow) {
  ConsoleBuffer buffer;
  Recorder recorder;
  buffer.set_listener(&recorder);
  // The screen has rows 0 to 24. 24 line ends bring the cursor to row 24; the 25th finds no row
  // below and turns the ring.
  for (int line = 0; line < 25; ++line) {
    buffer.Write("line " + std::to_string(line));
    buffer.EndLine();
  }
  // The 25th line end turned the ring once: line 0 is gone, the last row is blank.
  EXPECT_EQ(buffer.Row(0), Padded("line 1"));
  EXPECT_EQ(buffer.Row(23), Padded("line 24"));
  EXPECT_EQ(buffer.Row(24), Padded(""));
  EXPECT_EQ(buffer.cursor_row(), 24);
  EXPECT_EQ(recorder.events.back(), "scroll");

  // After 60 line ends the 24 newest lines stand above the blank last row, so the top one is 60 -
  // 24 = 36.
  for (int line = 25; line < 60; ++line) {
    buffer.Write("line " + std::to_string(line));
    buffer.EndLine();
  }
  EXPECT_EQ(buffer.Row(0), Padded("line 36"));
  EXPECT_EQ(buffer.Row(23), Padded("line 59"));
  EXPECT_EQ(buffer.Row(24), Padded(""));
  buffer.Write(std::string(85, 'w'));
  EXPECT_EQ(buffer.Row(22), Padded("line 59"));
  EXPECT_EQ(buffer.Row(23), std::string(80, 'w'));
  EXPECT_EQ(buffer.Row(24), Padded("wwwww"));
}

TEST(ConsoleBuffer, ReportsTheChangedPartOfEachRow) {
  struct Case {
    const char* what;
    std::string first;
    std::string second;
    std::vector<std::string> events;  // reported by the second write
  };
  const Case cases[] = {
      {"text after text", "abc", "de", {"row 0 3-5"}},
      {"line end reports before moving", "", "ab\r\ncd", {"row 0 0-2", "row 1 0-2"}},
      {"backspace reports the blanked cell", "abc", "\b\b", {"row 0 1-3"}},
      {"nothing changed, nothing reported", "abc", "\n\x01", {}},
      {"bell is reported at once", "", "a\ab", {"bell", "row 0 0-2"}},
      {"wrap reports the full row", std::string(78, ' '), "xyz", {"row 0 78-80", "row 1 0-1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleBuffer buffer;
    buffer.Write(c.first);
    Recorder recorder;
    // Attached after the first write, so that only the second write is recorded.
    buffer.set_listener(&recorder);
    buffer.Write(c.second);
    EXPECT_EQ(recorder.events, c.events);
  }
}

}  // namespace
}  // namespace datehunt::setup
