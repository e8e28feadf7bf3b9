// Setup's output window drawn offscreen: where the progress line lands, in which colours.
#include "setup/console_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "setup/setup_window.h"

namespace datehunt::setup {
namespace {

// Draws the output window into an image and counts pixels of exact colours, which shows where text
// lands without comparing letter shapes. The regions to count are derived from the window's own
// cell size, so the checks hold for whichever font the machine supplies. Colour parsing, centring
// and font size are checked by value, without drawing. Tests that make fonts or windows call App
// first, because Qt needs its application object before any widget.
int argc = 1;
char arg0[] = "console_window_test";
char* argv[] = {arg0, nullptr};

// QApplication keeps a reference to argc and uses argv for its whole life, so both are globals.
// The first call builds the object and later calls share it, as a process may have only one.
QApplication& App() {
  static QApplication app(argc, argv);
  return app;
}

const QColor kCyan(0, 255, 255);
const QColor kGray(128, 128, 128);

// Pixels of COLOR inside RECT of IMAGE.
int CountColor(const QImage& image, const QRect& rect, const QColor& color) {
  // The bottom and right of a QRect are the last pixels inside it, hence the <= in both loops. A
  // region wholly of one colour therefore counts width times height.
  int count = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (image.pixelColor(x, y) == color) ++count;
    }
  }
  return count;
}

// The image starts black, so a pixel the window failed to paint is not mistaken for its gray
// background.
QImage Render(ConsoleWindow& window) {
  QImage image(window.size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  window.render(&image);
  return image;
}

void WriteProgress(ConsoleWindow& window) {
  window.EndLine();
  window.EndLine();
  window.Write("         Initializing Install ...");
  window.EndLine();
}

TEST(ParseColor, ReadsTheLowThreeBytesAsRedGreenBlue) {
  struct Case {
    const char* text;
    std::optional<QColor> expected;
  };
  // The lowest byte is red: $00FFFF00 has red 00, green FF and blue FF, which is cyan. A fourth
  // byte is dropped, so $02123456 gives red 56, green 34, blue 12. Without $ the number is
  // decimal: 65280 is FF00, pure green. Blanks may follow but not lead, and $100000000 no longer
  // fits 32 bits.
  const Case cases[] = {
      {"$00FFFF00", QColor(0, 255, 255)},
      {"$00808080", QColor(128, 128, 128)},
      {"$000000FF", QColor(255, 0, 0)},
      {"$ff", QColor(255, 0, 0)},
      {"$00FF0000  ", QColor(0, 0, 255)},
      {"65280", QColor(0, 255, 0)},
      {"$02123456", QColor(0x56, 0x34, 0x12)},
      {"", std::nullopt},
      {"$", std::nullopt},
      {" $00FFFF00", std::nullopt},
      {"$00GG0000", std::nullopt},
      {"FF", std::nullopt},
      {"$100000000", std::nullopt},
      {"-5", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseColor(c.text), c.expected);
  }
  EXPECT_EQ(SetupTextColor(), kCyan);
  EXPECT_EQ(SetupBackgroundColor(), kGray);
}

TEST(CenteredOrigin, UsesIntegerHalves) {
  // The difference is halved, not each size: (768 - 125) / 2 is 321, while 384 - 62 would give
  // 322.
  EXPECT_EQ(CenteredOrigin(QSize(1024, 768), QSize(380, 125)), QPoint(322, 321));
  EXPECT_EQ(CenteredOrigin(QSize(801, 601), QSize(380, 125)), QPoint(210, 238));
  EXPECT_EQ(CenteredOrigin(QSize(300, 100), QSize(380, 125)), QPoint(-40, -12));
}

TEST(ConsoleFont, IsSixteenPointsBoldItalicAtTheScreensResolution) {
  App();
  QFont font = ConsoleFont("TIMES NEW ROMAN", 16, 96, true, true);
  // 16 points at 96 dots per inch are 16 * 96 / 72 = 21.33 pixels, and at 120 they are 26.67, so
  // 21 and 27 show rounding to the nearest pixel.
  EXPECT_EQ(font.pixelSize(), 21);
  EXPECT_EQ(ConsoleFont("X", 16, 120, true, true).pixelSize(), 27);
  EXPECT_EQ(font.weight(), QFont::Bold);
  EXPECT_TRUE(font.italic());
}

TEST(SetupWindow, ShowsTheProgressLineOnTheThirdRowFromTheTenthColumnInCyanOnGray) {
  App();
  std::unique_ptr<ConsoleWindow> window = CreateSetupWindow("setup");
  EXPECT_EQ(window->size(), QSize(380, 125));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowTitleHint);
  const QSize cell = window->cell_size();
  ASSERT_GT(cell.width(), 0);
  ASSERT_GE(cell.height(), 16) << "cell measured from the 16-point font";
  ASSERT_LT(10 * cell.width(), 380) << "the tenth column must be visible";

  WriteProgress(*window);
  QImage image = Render(*window);

  const int width = image.width();
  const QRect above(0, 0, width, 2 * cell.height());
  // The two pixels before the text, and two below its row, are left unchecked, so a slanted letter
  // may lean out of its cell.
  const QRect left_of_text(0, 2 * cell.height(), 9 * cell.width() - 2, cell.height());
  const QRect text(9 * cell.width(), 2 * cell.height(), width - 9 * cell.width(), cell.height());
  const QRect first_cell(9 * cell.width(), 2 * cell.height(), cell.width(), cell.height());
  const QRect below(0, 3 * cell.height() + 2, width, image.height() - 3 * cell.height() - 2);
  EXPECT_EQ(CountColor(image, above, kGray), above.width() * above.height());
  EXPECT_EQ(CountColor(image, left_of_text, kGray), left_of_text.width() * left_of_text.height());
  EXPECT_GT(CountColor(image, first_cell, kCyan), 10) << "the I of Initializing";
  EXPECT_GT(CountColor(image, text, kCyan), 100);
  EXPECT_EQ(CountColor(image, below, kGray), below.width() * below.height());
}

TEST(ConsoleWindow, FollowsColourAndFontChanges) {
  App();
  ConsoleWindow window;
  window.resize(200, 80);
  window.SetConsoleFont(ConsoleFont("Liberation Mono", 10, 96, false, false));
  const QSize small = window.cell_size();
  window.SetConsoleFont(ConsoleFont("Liberation Mono", 20, 96, false, false));
  EXPECT_GT(window.cell_size().height(), small.height());
  EXPECT_GT(window.cell_size().width(), small.width());

  window.SetBackgroundColor(QColor(0, 0, 128));
  window.SetTextColor(QColor(255, 255, 0));
  window.Write("#");
  QImage image = Render(window);
  const QRect cell(QPoint(0, 0), window.cell_size());
  EXPECT_GT(CountColor(image, cell, QColor(255, 255, 0)), 5);
  EXPECT_EQ(CountColor(image, QRect(100, 0, 100, 80), QColor(0, 0, 128)), 100 * 80);
}

TEST(ConsoleWindow, TextBeyondTheWindowStaysInTheBuffer) {
  App();
  std::unique_ptr<ConsoleWindow> window = CreateSetupWindow("setup");
  const int visible_rows = 125 / window->cell_size().height();
  for (int line = 0; line < visible_rows + 3; ++line) {
    window->Write("line " + std::to_string(line));
    window->EndLine();
  }
  const std::string last = "line " + std::to_string(visible_rows + 2) + " ";
  EXPECT_EQ(window->buffer().Row(visible_rows + 2).substr(0, last.size()), last);
  // The cursor is on row visible_rows + 3 here. 80 characters fill that row and the other five
  // wrap to the next.
  window->Write(std::string(85, 'x'));
  EXPECT_EQ(window->buffer().Row(visible_rows + 4).substr(0, 5), "xxxxx");
}

}  // namespace
}  // namespace datehunt::setup
