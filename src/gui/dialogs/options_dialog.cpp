#include "gui/dialogs/options_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "engine/shell/fixed_text.h"
#include "engine/shell/shared_items.h"
#include "gui/shell/forms.h"
#include "gui/shell/gui_context.h"

namespace datehunt {
namespace {

QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

}  // namespace

OptionsDialog::OptionsDialog(GuiContext& context, QWidget* parent)
    : QDialog(parent), items_(context.items) {
  SetUpWindow(this, "DHOPT", "DH-Options");

  auto* ignore = MakeLabel("LABEL1", "Ignore Comments:", this);
  // The picture field of mask 999: up to three digits, nothing else.
  column_ = new QLineEdit(this);
  column_->setObjectName("PIC1");
  column_->setMaxLength(static_cast<int>(SharedItems::kCommentNumberWidth));
  column_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), column_));
  column_->setPlaceholderText("000");
  code_ = new QLineEdit(this);
  code_->setObjectName("EDIT1");
  auto* column_caption = MakeLabel("LABEL3", "&Starts in Column", this);
  column_caption->setBuddy(column_);
  auto* code_caption = MakeLabel("LABEL4", "&Comment code ", this);
  code_caption->setBuddy(code_);
  auto* bypass = MakeLabel("LABEL5", "Lines of code with this comment tag will be bypassed", this);
  auto* exit = MakeButton("E&XIT", "PUSH1", this);
  start_ = new QCheckBox("Start at &Environment Division", this);
  start_->setObjectName("CHECK1");
  auto* cobol = MakeLabel("LABEL6", "COBOL:", this);
  auto* note =
      MakeLabel("LABEL7", "Note: Options are valid only until this Windows is re-opened.", this);
  note->setWordWrap(true);

  auto* layout = new QGridLayout(this);
  layout->addWidget(ignore, 0, 0, 1, 3);
  layout->addWidget(column_caption, 1, 0);
  layout->addWidget(column_, 1, 1);
  layout->addWidget(code_caption, 2, 0);
  layout->addWidget(code_, 2, 1);
  layout->addWidget(bypass, 3, 0, 1, 3);
  layout->addWidget(cobol, 4, 0);
  layout->addWidget(start_, 4, 1, 1, 2);
  layout->addWidget(note, 5, 0, 1, 3);
  layout->addWidget(exit, 6, 2, Qt::AlignRight);
  layout->setColumnStretch(2, 1);

  start_->setChecked(false);
  items_.remarks = " ";
  items_.comment_value = "  ";
  items_.comment_number = "000";

  connect(column_, &QLineEdit::textChanged, this, &OptionsDialog::ColumnEdited);
  connect(column_, &QLineEdit::returnPressed, this, &OptionsDialog::ColumnEdited);
  connect(code_, &QLineEdit::textChanged, this, &OptionsDialog::CodeEdited);
  connect(start_, &QCheckBox::clicked, this, &OptionsDialog::StartClicked);
  connect(exit, &QPushButton::clicked, this, &QDialog::accept);
  SetTabChain({column_, code_, start_, exit});
  SetAccessibleNames(this);
  column_->setFocus();
}

void OptionsDialog::ColumnEdited() {
  // The validator lets only digits in, so the text is the field's number; blank is zero.
  const unsigned column = column_->text().toUInt();
  items_.comment_number = Digits(column % 1000, SharedItems::kCommentNumberWidth);
}

void OptionsDialog::CodeEdited() {
  const QByteArray code = code_->text().left(SharedItems::kCommentValueWidth).toUtf8();
  items_.comment_value = Fit(std::string_view(code.constData(), static_cast<size_t>(code.size())),
                             SharedItems::kCommentValueWidth);
}

void OptionsDialog::StartClicked() {
  // Clearing the box does not switch the start off again; only a new opening does.
  if (start_->isChecked()) items_.remarks = "Y";
}

}  // namespace datehunt
