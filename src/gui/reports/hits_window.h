// DHHITS "Hits of the Last Scan": the last scan's hits grouped by file, each file with its whole
// name and hit count and, below it, its hit lines whole; a filter of the file names, sorting by
// name or count, and the viewer opened at a hit with Return or a double-click. A viewer opened
// here walks on with F8 past a file's last hit into the next file of the list at its first hit
// (Shift+F8 past the first: the previous file at its last hit).
#pragma once

#include <QDialog>
#include <functional>

#include "gui/app/gui_context.h"

class QLabel;
class QLineEdit;
class QTreeView;

namespace datehunt {

class HitsModel;

class HitsWindow final : public QDialog {
  Q_OBJECT

 public:
  // Opens a viewer on the hit now in the shared items, modal over PARENT, and returns its exec()
  // result (kViewerNextFile and kViewerPreviousFile ask for the neighbouring file).
  using Viewer = std::function<int(QWidget* parent)>;

  // Indexes scanprt.txt of CONTEXT's data directory; VIEWER defaults to DHCODE walking beyond
  // its file.
  HitsWindow(GuiContext& context, QWidget* parent, Viewer viewer = {});

  // The message of a report that could not be read (shown once the window is open), or empty.
  const QString& load_message() const { return load_message_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Opens the viewer at the hit of ROW (a file row: its first hit), and walks on from file to
  // file as long as the viewer asks for it.
  void OpenAt(const QModelIndex& row);

  GuiContext& context_;
  Viewer viewer_;
  HitsModel* model_ = nullptr;
  QTreeView* tree_ = nullptr;
  QLineEdit* filter_ = nullptr;
  QLabel* count_ = nullptr;
  QString load_message_;
  bool message_shown_ = false;
};

}  // namespace datehunt
