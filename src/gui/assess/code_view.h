// The viewer's code view: a read-only view of a whole file with a gutter of line numbers, the
// current line highlighted and kept centred when it is moved to, the hit lines tinted and the
// matched words marked, and case-insensitive Find that goes round the file. It keeps the lines
// as read and draws only those in sight, so a file of a hundred thousand lines opens at once.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace datehunt {

// A matched word: characters [start, start + length) of line LINE (from 0) as the view shows it.
struct CodeWord {
  int line = 0;
  int start = 0;
  int length = 0;

  bool operator==(const CodeWord&) const = default;
};

// The lines of a file in one buffer: a file of many lines costs two allocations, not one a line.
class CodeLines {
 public:
  void Add(std::string_view line) {
    starts_.push_back(bytes_.size());
    bytes_ += line;
    widest_ = std::max(widest_, line.size());
  }
  // Room for a file of BYTES bytes, so that the buffer is not copied as it grows.
  void Reserve(size_t bytes) {
    bytes_.reserve(bytes);
    starts_.reserve(bytes / 32);
  }
  size_t size() const { return starts_.size(); }
  std::string_view operator[](size_t i) const {
    const size_t end = i + 1 < starts_.size() ? starts_[i + 1] : bytes_.size();
    return std::string_view(bytes_).substr(starts_[i], end - starts_[i]);
  }
  size_t widest() const { return widest_; }

 private:
  std::string bytes_;
  std::vector<size_t> starts_;
  size_t widest_ = 0;
};

// How the view draws one line: its background and the words marked on it.
struct CodeLineLook {
  bool current = false;  // the current line
  bool hit = false;      // a hit line of the last scan
  QColor background;     // invalid: the view's own
  std::vector<CodeWord> words;
  bool operator==(const CodeLineLook&) const = default;
};

class CodeView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static inline const QColor kCurrentLine{0xCC, 0xE4, 0xFF};
  static inline const QColor kHitLine{0xFF, 0xF8, 0xDC};
  static inline const QColor kWord{0xFF, 0xD7, 0x00};

  explicit CodeView(QWidget* parent);

  // The lines of the file, each as read (UTF-8 when valid, else Latin-1); the current line
  // becomes the first.
  void SetLines(CodeLines lines);
  // The hit lines (from 0) and the words that made them hit.
  void SetHits(std::vector<int> lines, std::vector<CodeWord> words);

  int LineCount() const { return static_cast<int>(lines_.size()); }
  // Line LINE (from 0) as the view shows it.
  QString LineText(int line) const;
  const std::vector<int>& hit_lines() const { return hit_lines_; }
  CodeLineLook Look(int line) const;

  // The current line, from 0.
  int CurrentLine() const { return current_; }
  // Makes LINE (from 0) current and puts it in the middle of the view.
  void GoToLine(int line);
  // The first line in sight and how many whole lines the view shows.
  int FirstVisibleLine() const;
  int VisibleLines() const;

  // Selects the next (or previous) occurrence of TEXT after (before) the current selection or,
  // without one, the start of the current line, ignoring case, round the end (start) of the file
  // when there is none; false when the file has none. WRAPPED tells whether the search went round.
  bool Find(const QString& text, bool backward, bool* wrapped);
  // The text Find selected, or empty.
  QString SelectedText() const;

  int GutterWidth() const;

 signals:
  void CurrentLineChanged(int line);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  friend class CodeGutter;
  void PaintGutter(QPaintEvent* event);
  void UpdateScrollBars();
  // Makes LINE current; the view scrolls as little as needed to show it, or centres it.
  void SetCurrent(int line, bool centre);
  int LineHeight() const;
  // The x of character INDEX of TEXT (the line as read) in the drawn line.
  int XOf(const QString& text, int index) const;

  QWidget* gutter_;
  CodeLines lines_;
  std::vector<int> hit_lines_;   // sorted
  std::vector<CodeWord> words_;  // sorted by line, then start
  int current_ = 0;
  CodeWord selection_{-1, 0, 0};  // what Find selected
  bool centre_on_show_ = true;
};

}  // namespace datehunt
