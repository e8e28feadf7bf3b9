// The common frame of the two table windows, DHXREF and DHSUM: a table of hits (text, line
// number, file name), a double-click that hands the hit to the file viewer, Close, and two
// buttons that print the window. An empty table says that there are no hits.
#pragma once

#include <QDialog>
#include <QPageLayout>
#include <functional>
#include <string>
#include <vector>

#include "engine/reports/report_tables.h"
#include "gui/app/gui_context.h"

class QLabel;
class QTableWidget;
class QToolButton;

namespace datehunt {

// Opens the file viewer on the hit now in the shared items, modal over PARENT.
using ViewerOpener = std::function<void(QWidget* parent)>;

// The opener of the program: DHCODE over PARENT, on CONTEXT's shared items.
ViewerOpener CodeViewerOpener(GuiContext& context);

class HitTableWindow : public QDialog {
  Q_OBJECT

 public:
  // What tells the two windows apart: names, captions and the optional note of LABEL5.
  struct Captions {
    const char* object_name;
    const char* title;
    const char* label1;
    const char* first_column;
    const char* third_column;
    const char* label5;  // nullptr: the window has no LABEL5
  };

  HitTableWindow(const Captions& captions, GuiContext& context, ViewerOpener open_viewer,
                 QWidget* parent);

 protected:
  // Sizes the table to ROW_COUNT rows (at most kMaxTableRows) and fills them from ROWS in order;
  // rows beyond the table are not shown, and table rows without a record stay empty.
  void ShowRows(const std::vector<TableRow>& rows, uint64_t row_count);
  // Shows NOTE below the table (how many of the rows it shows).
  void ShowNote(const QString& note);
  // A message to show over the window once it is on screen (the file could not be read).
  void ShowMessageWhenOpen(QString text) { pending_message_ = std::move(text); }

  void showEvent(QShowEvent* event) override;

 private:
  // Stores the hit of table row ROW (from 0; -1 for none) in the shared items and opens the
  // viewer; nothing in a table without rows.
  void OpenHit(int row);
  void Print(QPageLayout::Orientation orientation);
  bool eventFilter(QObject* watched, QEvent* event) override;

  GuiContext& context_;
  ViewerOpener open_viewer_;
  QString pending_message_;
  QTableWidget* table_ = nullptr;
  QLabel* note_ = nullptr;            // NOTE, hidden until there is one
  QLabel* empty_ = nullptr;           // EMPTY, over the table while it has no rows
  QToolButton* portrait_ = nullptr;   // IMBTN8
  QToolButton* landscape_ = nullptr;  // IMBTN7
};

}  // namespace datehunt
