// The forms layer: the small helpers over Qt Widgets that every window of the program uses for
// its set-up, messages, lists, buttons and printing, so that all windows look and behave alike.
#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <QIcon>
#include <QListView>
#include <QPageLayout>
#include <QSize>
#include <QString>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/shell/messages.h"

class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace datehunt {

// Characters of a line that a list box is made wide enough to show.
inline constexpr int kListWidth = 64;

// The EIMAGE icon that every window carries.
QIcon WindowIcon();

// A picture shipped with the program (PORT.BMP, LAND.BMP, DATEHUNT.BMP) from its built-in copy.
QPixmap ShippedPicture(const QString& name);

// Gives WINDOW its name (object name), its title verbatim and the EIMAGE icon; a QDialog also
// becomes modal. In the window, Return on a focused button presses it, as Space does, and the
// window fits its screen each time it is shown (FitWindowToScreen).
void SetUpWindow(QWidget* window, const char* name, const QString& title);

// The smallest screen every window fits, in logical pixels: 1920 by 1080 at 200%.
inline constexpr QSize kSmallestScreen{960, 540};

// Bounds WINDOW's size by its screen's available geometry and its minimum size by that and by
// kSmallestScreen (its frame aside), moves its controls into a scroll area when they need more
// room than that, and moves the window so that its frame is inside the available geometry (a
// dialog that nobody has placed once it has been centred over its parent, as it shows).
// SetUpWindow has it done each time the window is shown.
void FitWindowToScreen(QWidget* window);

// Tab walks ORDER from first to last (and round again): the controls as the eye reads the
// window, top to bottom and left to right.
void SetTabChain(std::initializer_list<QWidget*> order);

// What to do next after the message TEXT, when the program knows it; else empty.
QString NextStepAfter(const QString& text);

// A modal message box with TEXT under TITLE, and the next step (NextStepAfter) as its informative
// text; returns when the user closes it.
void ShowMessage(QWidget* parent, const QString& text, const QString& title);
// The same under kErrorTitle.
void ShowMessage(QWidget* parent, const QString& text);
// A modal message box with TEXT under TITLE and the next step NEXT_STEP as its informative text.
void ShowMessage(QWidget* parent, const QString& text, const QString& title,
                 const QString& next_step);

// The fixed-pitch font of list boxes, the viewer and the report tables.
QFont FixedFont();

// Bytes of a file or list line as display text: UTF-8 when they are valid UTF-8, else Latin-1, so
// that every byte shows as one character and nothing is lost.
QString DisplayText(std::string_view bytes);

// The text a list box shows for LINE: its first WIDTH characters.
QString ListText(std::string_view line, int width = kListWidth);

// TEXT when it has at most WIDTH characters, else its start and its end around an ellipsis, WIDTH
// characters in all: a long path keeps its folder's start and its file name.
QString ElideMiddle(const QString& text, int width);

// Appends the first kListWidth characters of LINE to a short list.
void ListAdd(QListWidget* list, std::string_view line);

// A push button with CAPTION (access key with &) and object name NAME that is never the default
// button, so Return in an edit field never presses it.
QPushButton* MakeButton(const QString& caption, const char* name, QWidget* parent);

// Gives every control under ROOT that has no accessible name one: its caption, or the text of
// the label that names it as buddy. Never its object name: a control with neither is named by
// its purpose where it is made.
void SetAccessibleNames(QWidget* root);

// The lines of a long list (LIST1 can hold a million): whole lines are kept as they came. The
// view shows their first display_width characters, or with kWholeLines their whole text, which
// the view elides to its width; the tooltip of a line is its whole text.
class LineListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // The whole line of an item, as a QByteArray.
  static constexpr int kWholeLineRole = Qt::UserRole + 1;
  static constexpr int kWholeLines = 0;

  explicit LineListModel(QObject* parent = nullptr, int display_width = kWholeLines)
      : QAbstractListModel(parent), display_width_(display_width) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  void Append(std::string line);
  void Append(std::vector<std::string> lines);
  void Clear();
  const std::vector<std::string>& lines() const { return lines_; }
  // Row ROW shows SHOWN instead of its line (elided in the middle to display_width characters
  // unless the list shows whole lines), and whole in its tooltip. The line itself stays as it was.
  void SetShown(int row, std::string shown);

 private:
  std::vector<std::string> lines_;
  std::unordered_map<int, std::string> shown_;
  int display_width_;
};

// A list box over a LineListModel of whole lines: uniform rows, fixed-pitch font, single
// selection; a line too long for the list is elided in the middle (ElideItemsInTheMiddle).
class LineList : public QListView {
  Q_OBJECT

 public:
  LineList(const char* name, QWidget* parent);

  void ListAdd(std::string line) { model_->Append(std::move(line)); }
  void ListClear() { model_->Clear(); }
  int ListCount() const { return model_->rowCount(); }
  // The whole line at ROW (from 0).
  const std::string& ListItemAt(int row) const { return model_->lines()[static_cast<size_t>(row)]; }
  // Row of the current item, or -1.
  int ListSelectedIndex() const;
  LineListModel* lines() const { return model_; }

 signals:
  // An item was double-clicked or activated with Return.
  void ItemActivated(int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  LineListModel* model_;
};

// Where a printed window goes: the default printer when one is installed and allowed, else a
// PDF at pdf_path.
struct PrintTarget {
  QString pdf_path;
  bool use_printer = true;
};

struct PrintResult {
  bool ok = false;
  QString where;  // the printer's name or the PDF's path
  QString error;  // why it failed
};

// Prints the image of WINDOW on one page in ORIENTATION, scaled to fit the page.
PrintResult PrintWindow(QWidget* window, QPageLayout::Orientation orientation,
                        const PrintTarget& target);

// Prints LINES under the document name TITLE in the fixed-pitch font, portrait, on as many pages
// as they need.
PrintResult PrintLines(const QStringList& lines, const QString& title, const PrintTarget& target);

// The status line (object name PRINTSTATUS) on which a dialog confirms its prints; the main
// window confirms them on its status bar.
QLabel* MakePrintStatus(QWidget* parent);

// Prints by PRINT with HIDDEN hidden, so that they do not appear on paper, shows them again, and
// confirms the print the one way every window does: its status line says "Printed to " and the
// printer's name or the PDF's path. A print that failed is shown in a message box under the
// window's title, its reason verbatim.
PrintResult PrintAndConfirm(QWidget* window, std::initializer_list<QWidget*> hidden,
                            const std::function<PrintResult()>& print);

}  // namespace datehunt
