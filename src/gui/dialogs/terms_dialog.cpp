/*
 * Edits the user's search terms in a list on screen. The constructor loads the stored file into
 * the list; typing, deleting and loading defaults then change the list alone, and the file is
 * saved when the user presses DONE. Whatever changes the list must call ShowLimitWarning
 * afterwards, since the warning is recounted there and nowhere else. Measuring takes the terms as
 * shown, saved or not, and the files named by the last scan report.
 */
#include "gui/dialogs/terms_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/dialogs/entry_checks.h"
#include "engine/reports/scanned_files.h"
#include "engine/scan/term_noise.h"
#include "engine/scan/term_table.h"
#include "engine/shell/data_dir.h"
#include "gui/app/forms.h"
#include "gui/app/gui_context.h"
#include "gui/dialogs/entry_field.h"
#include "gui/dialogs/entry_list.h"
#include "gui/dialogs/term_noise_window.h"

namespace datehunt {

TermsDialog::TermsDialog(GuiContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
  SetUpWindow(this, "DHENTER", "Enter Search Terms");

  auto* done = MakeButton("&DONE", "PUSH1", this);
  entry_ = new QLineEdit(this);
  entry_->setObjectName("EDIT1");
  entry_->setFont(FixedFont());
  auto* caption = new QLabel("Enter &search terms", this);
  caption->setObjectName("LABEL2");
  caption->setBuddy(entry_);
  list_ = new EntryList("LIST1", this);
  list_->setAccessibleName("Search terms");
  auto* delete_text = MakeButton("DELETE &TEXT", "PUSH2", this);
  // The product's own text, misspellings included: "chartacters" and "Pres ENTER" are what the
  // window has always said; they are not to be corrected.
  auto* note = new QLabel(
      "Enter up to 500 single-words (1 - 30 chartacters) for DATEHUNT to match. Pres ENTER at "
      "the end of each line. If you wish to delete a term you've already entered, select it and "
      "then press the DELETE TEXT button. When you are done press the DONE button to return to "
      "the main screen.",
      this);
  note->setObjectName("LABEL4");
  note->setWordWrap(true);
  // The window takes every entry; this only tells the user that a scan will not search them all.
  limit_ = new QLabel(this);
  limit_->setObjectName("LABEL5");
  limit_->setWordWrap(true);
  limit_->setStyleSheet("color: #a00000; font-weight: bold;");
  limit_->hide();
  auto* load_defaults = MakeButton("&LOAD DEFAULTS", "PUSH3", this);
  load_defaults->setToolTip(
      "Adds the default search terms of criteria.txt below the terms shown; press DELETE ALL "
      "first to replace them.");
  auto* delete_all = MakeButton("DELETE &ALL", "PUSH4", this);
  auto* measure = MakeButton("&MEASURE", "PUSH5", this);
  measure->setToolTip(
      "Shows, for each term shown, its hits on the files of the last scan and how many stand "
      "inside a longer word.");

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(delete_text);
  buttons->addWidget(delete_all);
  buttons->addWidget(load_defaults);
  buttons->addWidget(measure);
  buttons->addStretch();
  buttons->addWidget(done);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note);
  layout->addWidget(caption);
  layout->addWidget(entry_);
  layout->addWidget(list_, 1);
  layout->addWidget(limit_);
  layout->addLayout(buttons);
  resize(560, 460);

  connect(entry_, &QLineEdit::returnPressed, this, &TermsDialog::CheckEntry);
  connect(done, &QPushButton::clicked, this, &TermsDialog::Done);
  // Each change of the list is followed by the limit warning's update.
  connect(delete_text, &QPushButton::clicked, this, [this] {
    list_->RemoveSelected();
    ShowLimitWarning();
  });
  // The path is worked out once and copied into the lambda, which runs long after the constructor
  // has returned.
  connect(load_defaults, &QPushButton::clicked, this,
          [this, criteria = context_.data_dir.File(kCriteriaFile)] {
            list_->AppendFile(criteria);
            ShowLimitWarning();
          });
  connect(delete_all, &QPushButton::clicked, this, [this] {
    // Empties only the list on screen; the stored terms stay until DONE saves over them.
    list_->clear();
    ShowLimitWarning();
  });
  connect(measure, &QPushButton::clicked, this, &TermsDialog::Measure);
  SetTabChain({entry_, list_, delete_text, delete_all, load_defaults, measure, done});

  list_->OpenFile(context_.data_dir.File(kUserFile), true);
  // No button was pressed for this load, so the warning is updated by hand; a stored list that is
  // already too long warns at opening.
  ShowLimitWarning();
  SetAccessibleNames(this);
  entry_->setFocus();
}

// Runs on Return in the entry field. CheckTerm judges the typed text, and ApplyEntryCheck acts on
// the result with the field and the list. The recount follows whatever the result, and changes
// nothing if the list stayed the same.
void TermsDialog::CheckEntry() {
  ApplyEntryCheck(CheckTerm(TypedEntry(entry_->text())), entry_, list_);
  ShowLimitWarning();
}

void TermsDialog::Measure() {
  std::optional<std::vector<std::string>> files =
      FilesOfScanReport(context_.data_dir.File(kScanReportFile));
  // A report that gives no list and one that names no files end here alike, so the code below can
  // dereference files and has at least one to measure.
  if (!files || files->empty()) {
    ShowMessage(this,
                "MEASURE reads the files of the last scan, and there is none: scan the files "
                "first, then measure the terms.",
                "DATEHUNT : Search Term Noise");
    return;
  }
  NoiseRequest request;
  // Built anew from the list at each press, so a term typed a moment ago takes part without being
  // saved.
  request.table = TermTableOfLines(list_->Lines());
  request.files = *files;
  // The measurement runs in the window's own thread and holds up the user interface until it ends.
  // Qt stacks override cursors, so each set needs its restore: a return added between the two
  // would leave the wait cursor over the whole application.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  NoiseTable noise = MeasureTermNoise(request);
  QApplication::restoreOverrideCursor();
  // Gets the number of files asked for, which the window sets against those opened. The result is
  // a local variable, which is enough because exec returns only when the window is closed.
  TermNoiseWindow window(noise, files->size(), this);
  window.exec();
}

// An empty warning text means that the list is within the limit, and it decides the visibility:
// 501 counted entries show the label, and deleting one hides it again. The accessible name is set
// here too, because the text changes after the constructor has named the widgets.
void TermsDialog::ShowLimitWarning() {
  const std::string warning = SearchLimitWarning("The list", CountSearchEntries(list_->Lines()));
  limit_->setText(QString::fromStdString(warning));
  limit_->setAccessibleName(limit_->text());
  limit_->setVisible(!warning.empty());
}

// The window closes only if the save succeeds; otherwise it stays open with the list still in it,
// so the user can try again.
void TermsDialog::Done() {
  if (SaveList(this, *list_, context_.data_dir.File(kUserFile))) accept();
}

}  // namespace datehunt
