/*
 * Shows a file in a scroll area whose vertical bar counts lines, not pixels: its value is the
 * first line drawn, and a repaint visits only lines near the exposed area. LineText turns stored
 * bytes into shown characters, and hits, selection and XOf all count positions in that text. Keys,
 * clicks, Find and GoToLine move through SetCurrent, which clamps, scrolls, repaints and signals.
 * Look combines the current line with the sorted hits for painting. SetLines leaves the hits as
 * they are; SetHits replaces them.
 */
#include "gui/assess/code_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

#include "gui/app/forms.h"

namespace datehunt {

// Sits in the view's left margin, outside the viewport, so horizontal scrolling does not move it.
// The view does the painting, since it holds the scroll position and the current line.
class CodeGutter : public QWidget {
 public:
  explicit CodeGutter(CodeView* view) : QWidget(view), view_(view) {
    setObjectName(QStringLiteral("qt_code_gutter"));
  }

 protected:
  void paintEvent(QPaintEvent* event) override { view_->PaintGutter(event); }

 private:
  CodeView* view_;
};

namespace {

constexpr int kTextMargin = 4;  // pixels between the gutter and the text
// XOf measures and paintEvent draws with the same flags; if they differed, marks after a tab would
// not line up with the text.
constexpr int kExpandTabs = Qt::TextExpandTabs | Qt::TextSingleLine;

}  // namespace

CodeView::CodeView(QWidget* parent) : QAbstractScrollArea(parent), gutter_(new CodeGutter(this)) {
  // Set first, because GutterWidth below measures with this font.
  setFont(FixedFont());
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(true);
  viewport()->setBackgroundRole(QPalette::Base);
  // The numbers depend on the bar's value, so the gutter must be repainted when it changes.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { gutter_->update(); });
  setViewportMargins(GutterWidth(), 0, 0, 0);
}

void CodeView::SetLines(CodeLines lines) {
  lines_ = std::move(lines);
  current_ = 0;
  selection_ = {-1, 0, 0};
  // The gutter may need more digits for the new line count. The margin is set before the scroll
  // bars because it changes the viewport width their ranges use.
  setViewportMargins(GutterWidth(), 0, 0, 0);
  UpdateScrollBars();
  viewport()->update();
  gutter_->update();
}

void CodeView::SetHits(std::vector<int> lines, std::vector<CodeWord> words) {
  hit_lines_ = std::move(lines);
  // Look searches both lists by bisection, so they must be sorted. Repeated lines are dropped: 7,
  // 3, 7 becomes 3, 7.
  std::sort(hit_lines_.begin(), hit_lines_.end());
  hit_lines_.erase(std::unique(hit_lines_.begin(), hit_lines_.end()), hit_lines_.end());
  words_ = std::move(words);
  std::sort(words_.begin(), words_.end(), [](const CodeWord& a, const CodeWord& b) {
    return a.line != b.line ? a.line < b.line : a.start < b.start;
  });
  viewport()->update();
}

QString CodeView::LineText(int line) const {
  if (line < 0 || line >= LineCount()) return {};
  QString text = DisplayText(lines_[static_cast<size_t>(line)]);
  // A control character shows as its picture, one character for one, so positions hold.
  for (QChar& c : text) {
    // For example 0x1B becomes 0x241B. A tab stays, as drawing expands it.
    if (c.unicode() < 0x20 && c != u'\t') c = QChar(0x2400 + c.unicode());
  }
  return text;
}

CodeLineLook CodeView::Look(int line) const {
  CodeLineLook look;
  look.current = line == current_;
  look.hit = std::binary_search(hit_lines_.begin(), hit_lines_.end(), line);
  // The current line's colour wins over the hit colour, but look.hit still tells that it is a hit.
  if (look.current) {
    look.background = kCurrentLine;
  } else if (look.hit) {
    look.background = kHitLine;
  }
  auto word = std::lower_bound(words_.begin(), words_.end(), line,
                               [](const CodeWord& w, int at) { return w.line < at; });
  for (; word != words_.end() && word->line == line; ++word) look.words.push_back(*word);
  return look;
}

int CodeView::LineHeight() const {
  return fontMetrics().height();
}

int CodeView::FirstVisibleLine() const {
  return verticalScrollBar()->value();
}

int CodeView::VisibleLines() const {
  // Whole lines only: 205 pixels at 20 a line give 10. At least 1, so paging still moves in a very
  // low view.
  return std::max(1, viewport()->height() / LineHeight());
}

int CodeView::XOf(const QString& text, int index) const {
  // Measures the text before INDEX, since a tab's width depends on where it starts. An index past
  // the end gives the whole line's width.
  return fontMetrics().size(kExpandTabs, text.left(index)).width();
}

void CodeView::UpdateScrollBars() {
  const int visible = VisibleLines();
  verticalScrollBar()->setRange(0, std::max(0, LineCount() - visible));
  verticalScrollBar()->setPageStep(visible);
  verticalScrollBar()->setSingleStep(1);
  // An estimate from the longest line's byte count, so no line has to be measured: 80 bytes at 8
  // pixels plus margins make 648, which leaves a range of 48 in a viewport of 600.
  const int width =
      static_cast<int>(lines_.widest()) * fontMetrics().horizontalAdvance(QLatin1Char('M')) +
      2 * kTextMargin;
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(fontMetrics().horizontalAdvance(QLatin1Char('M')));
}

void CodeView::SetCurrent(int line, bool centre) {
  if (LineCount() == 0) return;
  line = std::clamp(line, 0, LineCount() - 1);
  const bool moved = line != current_;
  current_ = line;
  const int visible = VisibleLines();
  QScrollBar* bar = verticalScrollBar();
  if (centre) {
    // The bar limits the value itself, so near either end of the file the line stands off the
    // middle.
    bar->setValue(line - visible / 2);
  } else if (line < bar->value()) {
    bar->setValue(line);
  } else if (line >= bar->value() + visible) {
    bar->setValue(line - visible + 1);
  }
  viewport()->update();
  gutter_->update();
  // Sent last, so a receiver sees the new line and scroll position, and not sent when the line
  // stays the same.
  if (moved) emit CurrentLineChanged(current_);
}

void CodeView::GoToLine(int line) {
  // Without a selection the next Find starts at the beginning of the new line.
  selection_ = {-1, 0, 0};
  SetCurrent(line, true);
}

bool CodeView::Find(const QString& text, bool backward, bool* wrapped) {
  if (wrapped != nullptr) *wrapped = false;
  if (text.isEmpty() || LineCount() == 0) return false;
  const int count = LineCount();
  // Where the search starts in the current line: after (before) the selection, else its start.
  int from = 0;
  // One past the selection's start, not its end, so overlapping matches are found: "aa" in "aaa"
  // is selected at 0, then at 1.
  if (selection_.line == current_) from = backward ? selection_.start : selection_.start + 1;
  // Runs to count inclusive, so the current line is visited twice: first the part beyond the
  // starting point, last the rest.
  for (int step = 0; step <= count; ++step) {
    const int line = backward ? (current_ - step + count) % count : (current_ + step) % count;
    const QString shown = LineText(line);
    qsizetype at = -1;
    if (step == 0) {
      // Going backward, a match must start before FROM. With FROM at 0 nothing lies before it, so
      // the search goes straight to the previous line.
      at = backward ? (from > 0 ? shown.lastIndexOf(text, from - 1, Qt::CaseInsensitive) : -1)
                    : shown.indexOf(text, from, Qt::CaseInsensitive);
    } else if (step == count) {
      // Round again to the current line: the part not searched at the first step.
      at = backward ? shown.lastIndexOf(text, -1, Qt::CaseInsensitive)
                    : shown.indexOf(text, 0, Qt::CaseInsensitive);
      // Matches on the side already searched are refused. A sole occurrence that is already
      // selected passes and is selected again, with wrapped set.
      if (at >= 0 && (backward ? at < from : at >= from)) at = -1;
    } else {
      at = backward ? shown.lastIndexOf(text, -1, Qt::CaseInsensitive)
                    : shown.indexOf(text, 0, Qt::CaseInsensitive);
    }
    if (at < 0) continue;
    // Must be worked out before SetCurrent changes current_.
    if (wrapped != nullptr)
      *wrapped = backward ? line > current_ || step == count : line < current_ || step == count;
    selection_ = {line, static_cast<int>(at), static_cast<int>(text.size())};
    SetCurrent(line, true);
    // The found text in sight across, too.
    const int x = XOf(shown, static_cast<int>(at));
    QScrollBar* across = horizontalScrollBar();
    // Scrolls only if the match starts out of sight or within 40 pixels of the right edge, and
    // then puts it a third of the way in: x 900 in a viewport of 600 scrolls to 700.
    if (x < across->value() || x > across->value() + viewport()->width() - 40) {
      across->setValue(std::max(0, x - viewport()->width() / 3));
    }
    return true;
  }
  return false;
}

QString CodeView::SelectedText() const {
  if (selection_.line < 0) return {};
  // Taken from the line, so it has the file's upper and lower case, not that of the text searched
  // for.
  return LineText(selection_.line).mid(selection_.start, selection_.length);
}

int CodeView::GutterWidth() const {
  int digits = 1;
  // Counts the digits of the highest number: 12345 lines give 5. The floor of 4 keeps one width
  // for files up to 9999 lines.
  for (int n = std::max(1, LineCount()); n >= 10; n /= 10) ++digits;
  return fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 4) + 10;
}

void CodeView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  const QRect area = contentsRect();
  // As high as the viewport, so the gutter ends above the horizontal scroll bar and its rows match
  // the text's.
  gutter_->setGeometry(QRect(area.left(), area.top(), GutterWidth(), viewport()->height()));
  UpdateScrollBars();
}

void CodeView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  // Only a view that has its size can put the current line in its middle; once more when the
  // window has its final size.
  if (centre_on_show_) {
    // Only the first show centres; later ones keep the place the user scrolled to.
    centre_on_show_ = false;
    UpdateScrollBars();
    SetCurrent(current_, true);
    QTimer::singleShot(0, this, [this] { SetCurrent(current_, true); });
  }
}

void CodeView::keyPressEvent(QKeyEvent* event) {
  const bool control = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_Up:
      SetCurrent(current_ - 1, false);
      break;
    case Qt::Key_Down:
      SetCurrent(current_ + 1, false);
      break;
    case Qt::Key_PageUp:
      SetCurrent(current_ - VisibleLines(), false);
      break;
    case Qt::Key_PageDown:
      SetCurrent(current_ + VisibleLines(), false);
      break;
    case Qt::Key_Home:
      if (control) {
        SetCurrent(0, false);
      } else {
        horizontalScrollBar()->setValue(0);
      }
      break;
    case Qt::Key_End:
      if (control) {
        // In an empty file this passes -1, which SetCurrent ignores.
        SetCurrent(LineCount() - 1, false);
      } else {
        horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
      }
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      // Returns early, so keys not handled here leave Find's selection alone.
      return;
  }
  selection_ = {-1, 0, 0};
  event->accept();
}

void CodeView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    selection_ = {-1, 0, 0};
    SetCurrent(FirstVisibleLine() + static_cast<int>(event->position().y()) / LineHeight(), false);
  }
  QAbstractScrollArea::mousePressEvent(event);
}

void CodeView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.setFont(font());
  const int height = LineHeight();
  const int ascent = fontMetrics().ascent();
  const int left = kTextMargin - horizontalScrollBar()->value();
  const int width = viewport()->width();
  const int first = FirstVisibleLine();
  const int last = std::min(LineCount() - 1, first + event->rect().bottom() / height + 1);
  // Starts at the first row the exposed area touches: a top of 45 at 20 a line skips two rows.
  for (int line = first + event->rect().top() / height; line <= last; ++line) {
    const int top = (line - first) * height;
    const CodeLineLook look = Look(line);
    // Painted from back to front: line colour, word marks, selection, then text, so each layer
    // stays visible over the one before.
    if (look.background.isValid()) painter.fillRect(0, top, width, height, look.background);
    const QString text = LineText(line);
    for (const CodeWord& w : look.words) {
      const int x = left + XOf(text, w.start);
      painter.fillRect(x, top, XOf(text, w.start + w.length) - XOf(text, w.start), height, kWord);
    }
    if (selection_.line == line) {
      const int x = left + XOf(text, selection_.start);
      painter.fillRect(x, top, XOf(text, selection_.start + selection_.length) - (x - left), height,
                       palette().color(QPalette::Highlight));
    }
    // The line's text but where its marked words stand; they are drawn in bold.
    QRegion plain(0, top, width, height);
    QFont bold = font();
    bold.setBold(true);
    for (const CodeWord& w : look.words) {
      const int x = left + XOf(text, w.start);
      // Cut out of the clip, so the normal letters do not show through beneath the bold ones.
      plain -= QRegion(x, top, left + XOf(text, w.start + w.length) - x, height);
    }
    painter.setClipRegion(plain);
    painter.setPen(palette().color(QPalette::Text));
    // The very wide rectangle keeps long lines from being cut at its right edge.
    painter.drawText(QRect(left, top, 1 << 24, height), kExpandTabs, text);
    painter.setClipping(false);
    painter.setFont(bold);
    // Black whatever the palette, because kWord behind it is a fixed light colour.
    painter.setPen(Qt::black);
    for (const CodeWord& w : look.words) {
      painter.drawText(QPoint(left + XOf(text, w.start), top + ascent),
                       text.mid(w.start, w.length));
    }
    painter.setFont(font());
    // Drawn last, since the selection may cover plain text, a marked word or both.
    if (selection_.line == line) {
      painter.setPen(palette().color(QPalette::HighlightedText));
      painter.drawText(QPoint(left + XOf(text, selection_.start), top + ascent),
                       text.mid(selection_.start, selection_.length));
    }
  }
}

void CodeView::PaintGutter(QPaintEvent* event) {
  QPainter painter(gutter_);
  painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
  const int height = LineHeight();
  const int first = FirstVisibleLine();
  // One row more than fits, for a line partly in sight at the bottom. With no lines, last is -1
  // and nothing is drawn.
  const int last = std::min(LineCount() - 1, first + gutter_->height() / height + 1);
  QFont plain = font();
  QFont bold = font();
  bold.setBold(true);
  painter.setPen(palette().color(QPalette::PlaceholderText));
  for (int line = first; line <= last; ++line) {
    painter.setFont(line == current_ ? bold : plain);
    // Lines count from 0 inside the view and from 1 on the screen.
    painter.drawText(0, (line - first) * height, gutter_->width() - 5, height, Qt::AlignRight,
                     QString::number(line + 1));
  }
}

}  // namespace datehunt
