// The file viewer DHCODE: shows the file of the picked hit, one item per line with the hit line
// selected, and below it the whole file with line numbers, the hits of the last scan marked,
// Find and a walk from hit to hit; starts the user's editor on it.
#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <string_view>

#include "engine/shell/shared_items.h"
#include "gui/app/gui_context.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace datehunt {

class CodeView;

inline constexpr char kViewerFileNotFound[] = "File not found. Restart Scan. Ending Run.";
inline constexpr char kViewerEmptyFile[] =
    "Restart scan. You tried to access code without running scan";

// Stores a picked hit for the viewer: FILE_NAME whole (the 120-character shared item holds its
// start, the whole name is kept beside it when longer) and LINE_NUMBER (7 digits).
void StoreHitPick(SharedItems& items, std::string_view file_name, std::string_view line_number);

// The name of the file the viewer shows for the shared items: the whole picked name.
std::string ViewedFileName(const SharedItems& items);

// The item of line NUMBER (from 1): the 7-digit number, three blanks and the line's text.
std::string ViewerItem(uint64_t number, std::string_view text);

// The message of the file NAME that did not open for ERROR (an errno value or a platform reason):
// kViewerFileNotFound when nothing has the name, else the reason, as in "Cannot open NAME:
// Permission denied."
std::string ViewerOpenFailure(std::string_view name, int error);

// What exec() of a viewer that walks beyond its file returns when F8 passed the file's last hit
// (kViewerNextFile) or Shift+F8 its first (kViewerPreviousFile).
inline constexpr int kViewerNextFile = 2;
inline constexpr int kViewerPreviousFile = 3;

class ViewerWindow : public QDialog {
  Q_OBJECT

 public:
  // Loads the file of the hit in CONTEXT's shared items and the editor field from editor.txt.
  ViewerWindow(GuiContext& context, QWidget* parent);

  // The message of a file that could not be opened (shown when the window opens), or empty.
  const QString& load_message() const { return load_message_; }
  // F8 on the last hit (Shift+F8 on the first) closes the window with kViewerNextFile
  // (kViewerPreviousFile) instead of stopping there, for a caller that opens the next file.
  void SetWalkBeyondFile(bool walk) { walk_beyond_file_ = walk; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void LoadFile();
  void OpenEditor();
  void FindText(bool backward);
  void StepHit(bool backward);
  // Keeps the combo box and the code view on the same line.
  void ComboMoved(int index);
  void ViewMoved();

  GuiContext& context_;
  QComboBox* lines_;
  CodeView* code_;
  QLineEdit* find_;
  QLabel* status_;
  QLineEdit* editor_;
  int line_count_ = 0;  // lines of the file shown, in the combo box and the code view alike
  bool syncing_ = false;
  QString load_message_;
  bool message_shown_ = false;
  bool walk_beyond_file_ = false;
};

// Opens DHCODE on the hit in the shared items and returns when it closes.
void OpenViewer(GuiContext& context, QWidget* parent);

}  // namespace datehunt
