// DHOPT "DH-Options": the comment code with its column and the ENVIRONMENT DIVISION start,
// written straight into the shared items as the user edits them and reset at every opening;
// beside them the "Source format" group (format, debugging lines, tab width, encoding, record
// length, copybook folders with a Browse button), kept the same way in the context's source and
// copybook options.
#pragma once

#include <QDialog>

#include "engine/source/copybook.h"
#include "engine/source/source_format.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace datehunt {

struct GuiContext;
struct SharedItems;

class OptionsDialog final : public QDialog {
  Q_OBJECT

 public:
  // Resets the three options of the shared items at once: no comment skipping, no ENVIRONMENT
  // DIVISION start; and the source options: whole lines, Latin-1. CONTEXT must outlive the
  // window.
  OptionsDialog(GuiContext& context, QWidget* parent);

 private:
  void ColumnEdited();
  void CodeEdited();
  void StartClicked();
  void SourceEdited();
  // Adds a folder picked in a folder dialog to the copybook folders, unless it is listed.
  void BrowseCopybookFolder();

  SharedItems& items_;
  SourceOptions& source_;
  QLineEdit* column_ = nullptr;            // PIC1
  QLineEdit* code_ = nullptr;              // EDIT1
  QCheckBox* start_ = nullptr;             // CHECK1
  QComboBox* format_ = nullptr;            // COMBO1
  QCheckBox* debug_ = nullptr;             // CHECK2
  QLineEdit* tab_width_ = nullptr;         // PIC2
  QComboBox* encoding_ = nullptr;          // COMBO2
  QLineEdit* record_length_ = nullptr;     // PIC3
  QLineEdit* copybook_folders_ = nullptr;  // EDIT2
  CopybookOptions& copybooks_;
};

}  // namespace datehunt
