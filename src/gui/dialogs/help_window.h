// DHHELP "DATEHUNT Quick Help": the shipped dhhelp.txt shown line by line, and a button that
// prints the window without itself on the printout.
#pragma once

#include <QDialog>

class QToolButton;

namespace datehunt {

class EntryList;
struct GuiContext;

class HelpWindow final : public QDialog {
  Q_OBJECT

 public:
  // Loads dhhelp.txt of the data directory; a missing file shows an empty list. CONTEXT must
  // outlive the window.
  HelpWindow(GuiContext& context, QWidget* parent);

 private:
  void Print();

  GuiContext& context_;
  EntryList* list_ = nullptr;     // LIST1
  QToolButton* print_ = nullptr;  // IMBTN1
};

}  // namespace datehunt
