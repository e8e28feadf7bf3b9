// The viewer's code view: a read-only text view of a whole file with a gutter of line numbers,
// the current line highlighted and kept centred when it is moved to, the hit lines tinted and the
// matched words marked, and case-insensitive Find that wraps round the file.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextFormat>
#include <vector>

namespace datehunt {

// What an extra selection of the code view marks, as its format's kCodeMarkProperty says.
inline constexpr int kCodeMarkProperty = QTextFormat::UserProperty + 1;
enum class CodeMark { kHitLine = 1, kCurrentLine = 2, kWord = 3 };

// A matched word: characters [start, start + length) of line LINE (from 0).
struct CodeWord {
  int line = 0;
  int start = 0;
  int length = 0;
};

class CodeView : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit CodeView(QWidget* parent);

  // The whole text in one go: one block per line, no undo history.
  void SetLines(const QString& text);
  // The hit lines (from 0) and the words that made them hit.
  void SetHits(std::vector<int> lines, const std::vector<CodeWord>& words);
  const std::vector<int>& hit_lines() const { return hit_lines_; }

  // The line of the cursor, from 0.
  int CurrentLine() const { return textCursor().blockNumber(); }
  // Puts the cursor at the start of LINE (from 0) and centres it.
  void GoToLine(int line);

  // Selects the next (or previous) occurrence of TEXT after (before) the cursor, ignoring case,
  // round the end (start) of the file when there is none; false when the file has none. WRAPPED
  // tells whether the search went round.
  bool Find(const QString& text, bool backward, bool* wrapped);

  int GutterWidth() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  friend class CodeGutter;
  void PaintGutter(QPaintEvent* event);
  void UpdateGutterWidth();
  void UpdateGutter(const QRect& rect, int dy);
  void UpdateCurrentLine();

  QWidget* gutter_;
  std::vector<int> hit_lines_;
  QList<QTextEdit::ExtraSelection> tints_;  // of the hit lines
  QList<QTextEdit::ExtraSelection> words_;  // the matched words
  bool centre_on_show_ = true;
};

}  // namespace datehunt
