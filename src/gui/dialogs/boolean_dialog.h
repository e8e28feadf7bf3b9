// DHBOOLAN "Advanced Search": the list of boolean phrases in user.txt, shared with the search
// terms window. The first Return after a DONE (or in a fresh program run) appends the marker line
// that makes the scan read the list as phrases.
#pragma once

#include <QDialog>

class QLineEdit;

namespace datehunt {

class EntryList;
struct GuiContext;

class BooleanDialog final : public QDialog {
  Q_OBJECT

 public:
  // Loads user.txt of the data directory into the list. The marker rule follows the program
  // run's one header-pending flag in CONTEXT, which must outlive the window.
  BooleanDialog(GuiContext& context, QWidget* parent);

 private:
  void CheckEntry();
  void Done();
  void ShowExamples();

  GuiContext& context_;
  QLineEdit* entry_ = nullptr;  // EDIT1
  EntryList* list_ = nullptr;   // LIST1
};

}  // namespace datehunt
