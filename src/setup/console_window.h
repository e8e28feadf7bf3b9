// Setup's output window: a frame without caption that shows a ConsoleBuffer as a grid of
// character cells in one font and two colours, repainting only what changed.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>
#include <optional>
#include <string_view>

#include "setup/console_buffer.h"

namespace datehunt::setup {

// A colour written as a number whose low three bytes are, from the lowest, red, green and blue:
// hexadecimal after a leading '$', decimal otherwise; trailing blanks are ignored. Nothing when
// TEXT is not such a number.
std::optional<QColor> ParseColor(std::string_view text);

// The top-left corner that puts a window of WINDOW size in the middle of SCREEN.
QPoint CenteredOrigin(QSize screen, QSize window);

// The font as the window asks for it: POINTS high at DPI, weight and slant as given, fixed pitch
// preferred when FACE is not installed.
QFont ConsoleFont(const QString& face, int points, int dpi, bool bold, bool italic);

class ConsoleWindow : public QWidget, public TextSink, private ConsoleListener {
 public:
  explicit ConsoleWindow(QWidget* parent = nullptr);

  void Write(std::string_view text) override { buffer_.Write(text); }
  void EndLine() override { buffer_.EndLine(); }

  void SetTextColor(const QColor& color);
  void SetBackgroundColor(const QColor& color);
  // Measures the character cell again and repaints.
  void SetConsoleFont(const QFont& font);
  // Moves the window, keeping its size, so that its centre is the screen's centre.
  void Center();

  const ConsoleBuffer& buffer() const { return buffer_; }
  QSize cell_size() const { return cell_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void RowChanged(int row, int first_column, int end_column) override;
  void Scrolled() override;
  void Bell() override;
  void MeasureCell();

  ConsoleBuffer buffer_;
  QColor text_color_;
  QColor background_color_;
  QFont font_;
  QSize cell_;
  int ascent_ = 0;
  QPoint origin_{0, 0};  // buffer column and row shown at the top left
};

}  // namespace datehunt::setup
