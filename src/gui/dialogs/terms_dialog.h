// DHENTER "Enter Search Terms": the list of single-word search terms in user.txt, one term per
// Return, saved whole on DONE.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace datehunt {

class EntryList;
struct GuiContext;

class TermsDialog final : public QDialog {
  Q_OBJECT

 public:
  // Loads user.txt of the data directory into the list. CONTEXT must outlive the window.
  TermsDialog(GuiContext& context, QWidget* parent);

 private:
  void CheckEntry();
  void Done();
  // MEASURE: the noise of the terms shown, on the files of the last scan, in DHNOISE.
  void Measure();
  // Shows the warning of a list past the entries a scan searches, hides it within them.
  void ShowLimitWarning();

  GuiContext& context_;
  QLineEdit* entry_ = nullptr;  // EDIT1
  EntryList* list_ = nullptr;   // LIST1
  QLabel* limit_ = nullptr;     // LABEL5: shown while the list holds more than 500 entries
};

}  // namespace datehunt
