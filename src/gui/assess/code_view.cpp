#include "gui/assess/code_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

#include "gui/shell/forms.h"

namespace datehunt {

class CodeGutter : public QWidget {
 public:
  explicit CodeGutter(CodeView* view) : QWidget(view), view_(view) {
    setObjectName(QStringLiteral("qt_code_gutter"));
  }
  QSize sizeHint() const override { return QSize(view_->GutterWidth(), 0); }

 protected:
  void paintEvent(QPaintEvent* event) override { view_->PaintGutter(event); }

 private:
  CodeView* view_;
};

namespace {

QTextEdit::ExtraSelection Mark(const QTextCursor& cursor, CodeMark kind) {
  QTextEdit::ExtraSelection selection;
  selection.cursor = cursor;
  selection.format.setProperty(kCodeMarkProperty, static_cast<int>(kind));
  switch (kind) {
    case CodeMark::kHitLine:
      selection.format.setBackground(QColor(0xFF, 0xF8, 0xDC));
      selection.format.setProperty(QTextFormat::FullWidthSelection, true);
      break;
    case CodeMark::kCurrentLine:
      selection.format.setBackground(QColor(0xCC, 0xE4, 0xFF));
      selection.format.setProperty(QTextFormat::FullWidthSelection, true);
      break;
    case CodeMark::kWord:
      selection.format.setBackground(QColor(0xFF, 0xD7, 0x00));
      selection.format.setForeground(Qt::black);
      selection.format.setFontWeight(QFont::Bold);
      break;
  }
  return selection;
}

}  // namespace

CodeView::CodeView(QWidget* parent) : QPlainTextEdit(parent), gutter_(new CodeGutter(this)) {
  setReadOnly(true);
  // Read-only, yet the keyboard moves the cursor, so that the current line can be walked.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setTabChangesFocus(true);
  setFont(FixedFont());
  document()->setUndoRedoEnabled(false);
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateGutterWidth(); });
  connect(this, &QPlainTextEdit::updateRequest, this, &CodeView::UpdateGutter);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeView::UpdateCurrentLine);
  UpdateGutterWidth();
  UpdateCurrentLine();
}

void CodeView::SetLines(const QString& text) {
  setPlainText(text);
  UpdateGutterWidth();
  UpdateCurrentLine();
}

void CodeView::SetHits(std::vector<int> lines, const std::vector<CodeWord>& words) {
  hit_lines_ = std::move(lines);
  std::sort(hit_lines_.begin(), hit_lines_.end());
  hit_lines_.erase(std::unique(hit_lines_.begin(), hit_lines_.end()), hit_lines_.end());
  tints_.clear();
  words_.clear();
  QTextDocument* doc = document();
  for (int line : hit_lines_) {
    const QTextBlock block = doc->findBlockByNumber(line);
    if (!block.isValid()) continue;
    tints_.append(Mark(QTextCursor(block), CodeMark::kHitLine));
  }
  for (const CodeWord& word : words) {
    const QTextBlock block = doc->findBlockByNumber(word.line);
    if (!block.isValid() || word.start < 0 || word.length <= 0 ||
        word.start + word.length > block.length() - 1) {
      continue;
    }
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + word.start);
    cursor.setPosition(block.position() + word.start + word.length, QTextCursor::KeepAnchor);
    words_.append(Mark(cursor, CodeMark::kWord));
  }
  UpdateCurrentLine();
}

void CodeView::GoToLine(int line) {
  const QTextBlock block = document()->findBlockByNumber(line);
  if (!block.isValid()) return;
  setTextCursor(QTextCursor(block));
  centerCursor();
}

bool CodeView::Find(const QString& text, bool backward, bool* wrapped) {
  if (wrapped != nullptr) *wrapped = false;
  if (text.isEmpty()) return false;
  const QTextDocument::FindFlags flags =
      backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  QTextCursor found = document()->find(text, textCursor(), flags);
  if (found.isNull()) {
    QTextCursor from(document());
    if (backward) from.movePosition(QTextCursor::End);
    found = document()->find(text, from, flags);
    if (found.isNull()) return false;
    if (wrapped != nullptr) *wrapped = true;
  }
  setTextCursor(found);
  centerCursor();
  return true;
}

int CodeView::GutterWidth() const {
  int digits = 1;
  for (int n = std::max(1, blockCount()); n >= 10; n /= 10) ++digits;
  return fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 4) + 10;
}

void CodeView::UpdateGutterWidth() {
  setViewportMargins(GutterWidth(), 0, 0, 0);
}

void CodeView::UpdateGutter(const QRect& rect, int dy) {
  if (dy != 0) {
    gutter_->scroll(0, dy);
  } else {
    gutter_->update(0, rect.y(), gutter_->width(), rect.height());
  }
}

void CodeView::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect area = contentsRect();
  gutter_->setGeometry(QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

void CodeView::showEvent(QShowEvent* event) {
  QPlainTextEdit::showEvent(event);
  // Only a view that has its size can put the current line in its middle.
  if (centre_on_show_) {
    centre_on_show_ = false;
    centerCursor();
    // Once more when the window has its final size.
    QTimer::singleShot(0, this, [this] { centerCursor(); });
  }
}

void CodeView::UpdateCurrentLine() {
  // The current line lies over the tint of the hit lines and under the marked words.
  QList<QTextEdit::ExtraSelection> selections = tints_;
  QTextCursor line = textCursor();
  line.clearSelection();
  selections.append(Mark(line, CodeMark::kCurrentLine));
  selections.append(words_);
  setExtraSelections(selections);
  gutter_->update();
}

void CodeView::PaintGutter(QPaintEvent* event) {
  QPainter painter(gutter_);
  painter.setFont(font());
  painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
  const int current = textCursor().blockNumber();
  QTextBlock block = firstVisibleBlock();
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  int bottom = top + qRound(blockBoundingRect(block).height());
  const int width = gutter_->width() - 5;
  while (block.isValid() && top <= event->rect().bottom()) {
    if (block.isVisible() && bottom >= event->rect().top()) {
      QFont font = painter.font();
      font.setBold(block.blockNumber() == current);
      painter.setFont(font);
      painter.setPen(palette().color(QPalette::PlaceholderText));
      painter.drawText(0, top, width, fontMetrics().height(), Qt::AlignRight,
                       QString::number(block.blockNumber() + 1));
    }
    block = block.next();
    top = bottom;
    bottom = top + qRound(blockBoundingRect(block).height());
  }
}

}  // namespace datehunt
