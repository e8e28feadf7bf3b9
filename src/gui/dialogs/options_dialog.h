// DHOPT "DH-Options": the comment code with its column and the ENVIRONMENT DIVISION start,
// written straight into the shared items as the user edits them and reset at every opening.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace datehunt {

struct GuiContext;
struct SharedItems;

class OptionsDialog final : public QDialog {
  Q_OBJECT

 public:
  // Resets the three options of the shared items at once: no comment skipping, no ENVIRONMENT
  // DIVISION start. CONTEXT must outlive the window.
  OptionsDialog(GuiContext& context, QWidget* parent);

 private:
  void ColumnEdited();
  void CodeEdited();
  void StartClicked();

  SharedItems& items_;
  QLineEdit* column_ = nullptr;  // PIC1
  QLineEdit* code_ = nullptr;    // EDIT1
  QCheckBox* start_ = nullptr;   // CHECK1
};

}  // namespace datehunt
