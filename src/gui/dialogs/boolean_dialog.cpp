/*
 * Edits the phrase list of one file: the constructor loads it, Return in the entry field runs
 * CheckEntry, and Done writes it back and closes. The buttons that delete work on the list
 * directly, and this dialog saves the list only in Done. The header-pending flag lives in the
 * shared context, so it outlasts the dialog: CheckEntry takes the marker from it and Done resets
 * it.
 */
#include "gui/dialogs/boolean_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/dialogs/entry_checks.h"
#include "engine/shell/data_dir.h"
#include "gui/app/forms.h"
#include "gui/app/gui_context.h"
#include "gui/dialogs/entry_field.h"
#include "gui/dialogs/entry_list.h"
#include "gui/dialogs/examples_window.h"

namespace datehunt {

BooleanDialog::BooleanDialog(GuiContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
  SetUpWindow(this, "DHBOOLAN", "Advanced Search");

  entry_ = new QLineEdit(this);
  entry_->setObjectName("EDIT1");
  entry_->setFont(FixedFont());
  list_ = new EntryList("LIST1", this);
  list_->setAccessibleName("Boolean phrases");
  auto* caption = new QLabel(
      "Enter &search words separated by AND, OR, NOT (i.e. Julian OR Century NOT Millenium). "
      "Search terms are not case dependent.",
      this);
  caption->setObjectName("LABEL1");
  caption->setWordWrap(true);
  // Lets the mnemonic in the caption, Alt+S, move the focus to the entry field.
  caption->setBuddy(entry_);
  auto* delete_text = MakeButton("DELETE &TEXT", "PUSH1", this);
  auto* done = MakeButton("&DONE", "PUSH2", this);
  auto* note = new QLabel(
      "Enter phrase which is a series of up to 5 search words (1 - 30 characters) each separated "
      "by a boolean operative. When done press the return key. The phrase will be entered into "
      "the display below. If you wish to delete any of the phrases, select it and then press "
      "DELETE. Press DONE to return to the prior dialog.",
      this);
  note->setObjectName("LABEL4");
  note->setWordWrap(true);
  auto* examples = MakeButton("&EXAMPLES", "PUSH3", this);
  auto* delete_all = MakeButton("DELETE &ALL", "PUSH4", this);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(delete_text);
  buttons->addWidget(delete_all);
  buttons->addWidget(examples);
  buttons->addStretch();
  buttons->addWidget(done);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note);
  layout->addWidget(caption);
  layout->addWidget(entry_);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  resize(600, 480);

  connect(entry_, &QLineEdit::returnPressed, this, &BooleanDialog::CheckEntry);
  connect(delete_text, &QPushButton::clicked, list_, &EntryList::RemoveSelected);
  connect(done, &QPushButton::clicked, this, &BooleanDialog::Done);
  connect(examples, &QPushButton::clicked, this, &BooleanDialog::ShowExamples);
  // Clears the list without asking first; user.txt keeps its phrases until DONE saves the emptied
  // list.
  connect(delete_all, &QPushButton::clicked, list_, &EntryList::clear);

  list_->OpenFile(context_.data_dir.File(kUserFile), true);
  SetTabChain({entry_, list_, delete_text, delete_all, examples, done});
  SetAccessibleNames(this);
  entry_->setFocus();
}

void BooleanDialog::CheckEntry() {
  // The marker goes in before the phrase is read, so it is appended even for a phrase that the
  // check then rejects.
  if (context_.header_pending.TakeMarker()) list_->Append(kBooleanMarker);
  // The result of the check is applied to field and list together, so this method does not itself
  // decide what becomes of the typed text.
  ApplyEntryCheck(CheckPhrase(TypedEntry(entry_->text())), entry_, list_);
}

void BooleanDialog::Done() {
  // A failed save keeps the dialog open with its list. The flag is reset only after a successful
  // save, so another Return after a failure does not append a second marker.
  if (!SaveList(this, *list_, context_.data_dir.File(kUserFile))) return;
  context_.header_pending.Reset();
  accept();
}

void BooleanDialog::ShowExamples() {
  // The local window is destroyed before its parent, so Qt's parent ownership does not delete it a
  // second time.
  ExamplesWindow examples(this);
  examples.exec();
}

}  // namespace datehunt
