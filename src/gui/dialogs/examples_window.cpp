/*
 * Builds a window of fixed texts: three framed sample records on the left and five explanations on
 * the right, with no signal connected. The explanations name the records by number and rely on
 * their words, so a change to a record means checking each explanation against it.
 */
#include "gui/dialogs/examples_window.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "gui/app/forms.h"

namespace datehunt {
namespace {

// FIXED sets two things together: a sample record gets the fixed font and stays on one line, while
// an explanation wraps to the width of its column.
QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent, bool fixed = false) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setWordWrap(!fixed);
  if (fixed) label->setFont(FixedFont());
  return label;
}

}  // namespace

ExamplesWindow::ExamplesWindow(QWidget* parent) : QDialog(parent) {
  SetUpWindow(this, "DHSAMPLE", "Boolean Examples");

  auto* title = MakeLabel("LABEL10", "FILE TO BE SCANNED", this);
  auto* records = new QFrame(this);
  records->setObjectName("RECT1");
  records->setFrameShape(QFrame::Box);
  auto* record_layout = new QVBoxLayout(records);
  record_layout->addWidget(MakeLabel("LABEL2", "1. abc", records, true));
  record_layout->addWidget(MakeLabel("LABEL3", "2. abc def", records, true));
  record_layout->addWidget(MakeLabel("LABEL4", "3. abc ghi", records, true));

  auto* texts = new QVBoxLayout;
  // Only record 2 holds both words. The operatives are in capitals and the records in small
  // letters, so the examples take case as not mattering.
  texts->addWidget(MakeLabel("LABEL5",
                             "The records to the left are contained within the file to be "
                             "scanned. If the boolean operatives entered were ABC AND DEF then "
                             "only record 2 will be reported on.",
                             this));
  texts->addWidget(MakeLabel(
      "LABEL6",
      "If the boolean operatives were ABC NOT DEF, then records 1 and 3 will be reported on.",
      this));
  // No record holds ZZZ, but ABC alone is enough for all three.
  texts->addWidget(MakeLabel("LABEL7",
                             "If the boolean operatives entered were ABC OR ZZZ, then records 1, "
                             "2 and 3 will be reported on.",
                             this));
  // DEF stands only in record 2 and GHI only in record 3, so no record has all three words.
  texts->addWidget(MakeLabel("LABEL8",
                             "If the boolean operatives entered were ABC AND DEF AND GHI, then no "
                             "records will be reported on.",
                             this));
  // NOT DEF drops record 2 and NOT GHI drops record 3, which leaves record 1.
  texts->addWidget(MakeLabel("LABEL9",
                             "If the boolean operatives entered were ABC NOT DEF NOT GHI, then "
                             "only record 1 will be reported on. Notice that it is incorrect to "
                             "say ABC NOT DEF OR GHI. You must use NOT for each negative entry.",
                             this));
  texts->addStretch();

  auto* layout = new QGridLayout(this);
  layout->addWidget(title, 0, 0);
  layout->addWidget(records, 1, 0);
  // Spans rows 0 to 2, beside the title, the records and the spare row, so long texts do not
  // stretch the frame's row alone.
  layout->addLayout(texts, 0, 1, 3, 1);
  // The frame stays the height of its three records; spare height goes below it.
  layout->setRowStretch(2, 1);
  layout->setColumnStretch(1, 1);
  resize(620, 260);
  SetAccessibleNames(this);
}

}  // namespace datehunt
