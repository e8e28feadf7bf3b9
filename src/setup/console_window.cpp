/*
 * Shows the console buffer as a window of equal character cells. The window is the buffer's
 * listener: a changed span is repainted and a scroll shifts the picture, while paintEvent reads
 * the characters back from the buffer. Painting relies on the cell size and ascent from
 * MeasureCell, which has to run after each font change, and on origin_, the cell shown at the top
 * left.
 */
#include "setup/console_window.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <algorithm>
#include <cstdint>

namespace datehunt::setup {

// Reads a decimal number, or a hexadecimal one after '$', with red in the lowest byte: "$FF8000"
// gives red 0, green 128, blue 255. Trailing blanks are dropped; an empty number or any other
// character gives no colour.
std::optional<QColor> ParseColor(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  unsigned base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is. Bits
    // above the lowest 24 are accepted but do not affect the colour.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

// A window larger than the screen gets a negative origin and sticks out on both sides.
QPoint CenteredOrigin(QSize screen, QSize window) {
  return QPoint((screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2);
}

// Sizes the font in pixels so that it follows the given dpi: 10 points at 96 dpi give (960 + 36) /
// 72 = 13.
QFont ConsoleFont(const QString& face, int points, int dpi, bool bold, bool italic) {
  QFont font(face);
  // Rounded as a multiply-divide does: points * dpi / 72 to the nearest pixel.
  font.setPixelSize((points * dpi + 36) / 72);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  font.setItalic(italic);
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

ConsoleWindow::ConsoleWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint),
      text_color_(palette().color(QPalette::WindowText)),
      background_color_(palette().color(QPalette::Window)),
      font_(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {
  // Qt no longer clears the background before painting, so paintEvent must fill the whole exposed
  // area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  buffer_.set_listener(this);
  MeasureCell();
}

void ConsoleWindow::SetTextColor(const QColor& color) {
  text_color_ = color;
  update();
}

void ConsoleWindow::SetBackgroundColor(const QColor& color) {
  background_color_ = color;
  update();
}

void ConsoleWindow::SetConsoleFont(const QFont& font) {
  font_ = font;
  MeasureCell();
  update();
}

void ConsoleWindow::MeasureCell() {
  QFontMetrics metrics(font_, this);
  // The widest character sets the cell width. At least 1 in each direction, because paintEvent
  // divides by both.
  cell_ = QSize(std::max(1, metrics.maxWidth()), std::max(1, metrics.height() + metrics.leading()));
  ascent_ = metrics.ascent();
}

void ConsoleWindow::Center() {
  QScreen* on = screen();
  if (on == nullptr) return;
  QSize frame = frameGeometry().size();
  QPoint corner = CenteredOrigin(on->geometry().size(), frame);
  // The centred corner is relative to the screen, whose own top left need not be at 0, 0 when
  // there are several screens.
  move(on->geometry().topLeft() + corner);
}

void ConsoleWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  painter.fillRect(area, background_color_);
  painter.setFont(font_);
  painter.setPen(text_color_);
  // Only cells touched by the exposed area are drawn. With cells 8 pixels wide and no origin
  // offset, pixels 20 to 35 give columns 2 up to, not including, 5.
  const int first_column = std::max(0, area.left() / cell_.width() + origin_.x());
  const int end_column =
      std::min(ConsoleBuffer::kColumns, area.right() / cell_.width() + 1 + origin_.x());
  const int first_row = std::max(0, area.top() / cell_.height() + origin_.y());
  const int end_row =
      std::min(ConsoleBuffer::kRows, area.bottom() / cell_.height() + 1 + origin_.y());
  for (int row = first_row; row < end_row; ++row) {
    std::string_view text = buffer_.Row(row);
    const int y = (row - origin_.y()) * cell_.height();
    for (int column = first_column; column < end_column; ++column) {
      char c = text[static_cast<size_t>(column)];
      // The fill above has already painted blanks.
      if (c == ' ') continue;
      const int x = (column - origin_.x()) * cell_.width();
      // Each character is placed on its own, so the font's advance widths cannot shift later
      // columns. drawText takes the baseline, hence the added ascent.
      painter.drawText(QPoint(x, y + ascent_), QString(QChar::fromLatin1(c)));
    }
  }
}

void ConsoleWindow::RowChanged(int row, int first_column, int end_column) {
  QRect changed((first_column - origin_.x()) * cell_.width(), (row - origin_.y()) * cell_.height(),
                (end_column - first_column) * cell_.width(), cell_.height());
  // Unlike update, repaint paints before it returns, so progress shows even while the caller keeps
  // the event loop waiting.
  repaint(changed);
}

void ConsoleWindow::Scrolled() {
  // Moves the pixels already on screen; Qt then asks for a paint of the uncovered strip alone.
  scroll(0, -cell_.height());
}

void ConsoleWindow::Bell() {
  QApplication::beep();
}

}  // namespace datehunt::setup
