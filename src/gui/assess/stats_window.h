// DHSTAT "Impact Analysis Calculation": three masked cost factors, CALCULATE, which runs the
// statistics over scanstat.txt and appends its trace to LIST2, EXIT and two print buttons.
#pragma once

#include <QDialog>
#include <QPageLayout>
#include <cstdint>

#include "gui/app/gui_context.h"

class QLineEdit;
class QListWidget;
class QToolButton;

namespace datehunt {

class StatsWindow : public QDialog {
  Q_OBJECT

 public:
  StatsWindow(GuiContext& context, QWidget* parent);

 private:
  void Calculate();
  void Print(QPageLayout::Orientation orientation);

  GuiContext& context_;
  QLineEdit* cost_per_line_ = nullptr;   // PIC1
  QLineEdit* hourly_rate_ = nullptr;     // PIC2
  QLineEdit* hours_per_year_ = nullptr;  // PIC3
  QListWidget* trace_ = nullptr;         // LIST2
  QToolButton* portrait_ = nullptr;      // IMBTN11
  QToolButton* landscape_ = nullptr;     // IMBTN12
};

// The value of a masked numeric field's text in units of its last digit: the digits of TEXT with
// the mask's literals ($ , .) left out and a position not typed into counting as 0.
// "$01.10" is 110, "$033" is 33, "$02,000" is 2000.
uint64_t MaskedNumber(const QString& text);

}  // namespace datehunt
