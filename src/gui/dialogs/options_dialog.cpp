/*
 * Builds the options window and stores each edit at once in items_, source_ and copybooks_; there
 * is no apply step, and EXIT only closes the window. The constructor creates the fields, puts the
 * options back to their defaults and only then connects the signals, so filling the boxes does not
 * run the handlers. The comment fields and the start box have a handler each, while all the source
 * format fields share SourceEdited, which reads the whole group again. Browsing for a folder only
 * changes the text of the folders field and leaves the storing to that same handler.
 */
#include "gui/dialogs/options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "engine/shell/fixed_text.h"
#include "engine/shell/shared_items.h"
#include "gui/app/forms.h"
#include "gui/app/gui_context.h"

namespace datehunt {
namespace {

QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

}  // namespace

OptionsDialog::OptionsDialog(GuiContext& context, QWidget* parent)
    : QDialog(parent),
      items_(context.items),
      source_(context.source),
      copybooks_(context.copybooks) {
  SetUpWindow(this, "DHOPT", "DH-Options");

  auto* ignore = MakeLabel("LABEL1", "Ignore Comments:", this);
  // The picture field of mask 999: up to three digits, nothing else.
  column_ = new QLineEdit(this);
  column_->setObjectName("PIC1");
  column_->setMaxLength(static_cast<int>(SharedItems::kCommentNumberWidth));
  // The pattern also accepts an empty text, so the field can be cleared; ColumnEdited then reads
  // it as zero.
  column_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), column_));
  column_->setPlaceholderText("000");
  code_ = new QLineEdit(this);
  code_->setObjectName("EDIT1");
  auto* column_caption = MakeLabel("LABEL3", "&Starts in Column", this);
  // A label cannot take the focus itself: as its buddy, the field gets it when the caption's & key
  // is pressed.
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

  // The source format group, on the right of the comment options.
  auto* group = new QGroupBox("Source format", this);
  group->setObjectName("GROUP1");
  format_ = new QComboBox(group);
  format_->setObjectName("COMBO1");
  // The texts shown are the names from NameOf, and SourceEdited turns the chosen text back into a
  // format with SourceFormatNamed, so both must know the same names. The first one added, kWhole,
  // is the one selected at the start.
  for (SourceFormat f :
       {SourceFormat::kWhole, SourceFormat::kFixed, SourceFormat::kFree, SourceFormat::kAuto}) {
    // The length is passed along, so the name need not end in a null character.
    format_->addItem(QString::fromLatin1(NameOf(f).data(), static_cast<int>(NameOf(f).size())));
  }
  auto* format_caption = MakeLabel("LABEL8", "&Format", group);
  format_caption->setBuddy(format_);
  debug_ = new QCheckBox("&Debugging lines are comments", group);
  debug_->setObjectName("CHECK2");
  tab_width_ = new QLineEdit(group);
  tab_width_->setObjectName("PIC2");
  tab_width_->setMaxLength(2);
  // Allows 0 to 99; SourceEdited replaces zero and caps the rest at kMaxTabWidth.
  tab_width_->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]{0,2}"), tab_width_));
  tab_width_->setPlaceholderText("8");
  auto* tab_caption = MakeLabel("LABEL9", "&Tab width", group);
  tab_caption->setBuddy(tab_width_);
  encoding_ = new QComboBox(group);
  encoding_->setObjectName("COMBO2");
  encoding_->setEditable(true);
  // A name can be typed that is not in the list; NoInsert keeps Return from adding it to the
  // choices.
  encoding_->setInsertPolicy(QComboBox::NoInsert);
  encoding_->addItems({"latin1", "utf8", "auto", "ibm037", "ibm1140", "ibm500", "ibm273"});
  auto* encoding_caption = MakeLabel("LABEL10", "E&ncoding", group);
  encoding_caption->setBuddy(encoding_);
  record_length_ = new QLineEdit(group);
  record_length_->setObjectName("PIC3");
  record_length_->setMaxLength(4);
  // Empty or up to four digits, so the length lies between 0 and 9999.
  record_length_->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), record_length_));
  auto* record_caption = MakeLabel("LABEL11", "&Record length", group);
  record_caption->setBuddy(record_length_);
  // Folders separated by semicolons; with none, COPY statements are not followed.
  copybook_folders_ = new QLineEdit(group);
  copybook_folders_->setObjectName("EDIT2");
  copybook_folders_->setToolTip(
      "Folders searched for the copybooks of COPY statements, after the including file's "
      "folder, separated by semicolons; empty: COPY is not followed");
  auto* folders_caption = MakeLabel("LABEL12", "C&opybook folders", group);
  folders_caption->setBuddy(copybook_folders_);
  auto* browse = MakeButton("&Browse...", "PUSH2", group);
  browse->setToolTip("Adds a folder to the copybook folders");
  browse->setAccessibleName("Browse for a copybook folder");
  auto* group_layout = new QGridLayout(group);
  group_layout->addWidget(format_caption, 0, 0);
  group_layout->addWidget(format_, 0, 1);
  group_layout->addWidget(debug_, 1, 0, 1, 2);
  group_layout->addWidget(tab_caption, 2, 0);
  group_layout->addWidget(tab_width_, 2, 1);
  group_layout->addWidget(encoding_caption, 3, 0);
  group_layout->addWidget(encoding_, 3, 1);
  group_layout->addWidget(record_caption, 4, 0);
  group_layout->addWidget(record_length_, 4, 1);
  group_layout->addWidget(folders_caption, 5, 0);
  group_layout->addWidget(copybook_folders_, 5, 1);
  group_layout->addWidget(browse, 6, 1, Qt::AlignRight);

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
  // The group takes rows 0 to 5 of the fourth column, beside all the comment options, and EXIT has
  // row 6 to itself.
  layout->addWidget(group, 0, 3, 6, 1, Qt::AlignTop);
  layout->setColumnStretch(2, 1);

  start_->setChecked(false);
  // Every opening starts over from these values, whatever was set before, as the note in the
  // window says. They are written directly because no handler is connected yet and the fresh
  // fields would send no change. A new option needs its default here or in the default state of
  // its struct.
  items_.remarks = " ";
  items_.comment_value = "  ";
  items_.comment_number = "000";
  source_ = SourceOptions{};
  copybooks_ = CopybookOptions{};

  connect(column_, &QLineEdit::textChanged, this, &OptionsDialog::ColumnEdited);
  // Return in an untouched field comes without a textChanged; this stores the field's value all
  // the same.
  connect(column_, &QLineEdit::returnPressed, this, &OptionsDialog::ColumnEdited);
  connect(code_, &QLineEdit::textChanged, this, &OptionsDialog::CodeEdited);
  connect(start_, &QCheckBox::clicked, this, &OptionsDialog::StartClicked);
  connect(exit, &QPushButton::clicked, this, &QDialog::accept);
  // Any one of these six signals makes SourceEdited store the whole group, so a new field in the
  // group needs a connection here and a line there.
  connect(format_, &QComboBox::currentIndexChanged, this, &OptionsDialog::SourceEdited);
  connect(debug_, &QCheckBox::toggled, this, &OptionsDialog::SourceEdited);
  connect(tab_width_, &QLineEdit::textChanged, this, &OptionsDialog::SourceEdited);
  connect(encoding_, &QComboBox::currentTextChanged, this, &OptionsDialog::SourceEdited);
  connect(record_length_, &QLineEdit::textChanged, this, &OptionsDialog::SourceEdited);
  connect(copybook_folders_, &QLineEdit::textChanged, this, &OptionsDialog::SourceEdited);
  connect(browse, &QPushButton::clicked, this, &OptionsDialog::BrowseCopybookFolder);
  // The comment options down the left, then the source format group on the right, EXIT last.
  SetTabChain({column_, code_, start_, format_, debug_, tab_width_, encoding_, record_length_,
               copybook_folders_, browse, exit});
  SetAccessibleNames(this);
  column_->setFocus();
}

void OptionsDialog::ColumnEdited() {
  // The validator lets only digits in, so the text is the field's number; blank is zero.
  const unsigned column = column_->text().toUInt();
  // The remainder changes nothing for the 0 to 999 the field can hold; it keeps the number within
  // three digits should the field ever take more.
  items_.comment_number = Digits(column % 1000, SharedItems::kCommentNumberWidth);
}

void OptionsDialog::CodeEdited() {
  // The bytes need a named variable, because the string_view in the next statement points into
  // them. The cut counts characters and comes before the conversion to UTF-8.
  const QByteArray code = code_->text().left(SharedItems::kCommentValueWidth).toUtf8();
  items_.comment_value = Fit(std::string_view(code.constData(), static_cast<size_t>(code.size())),
                             SharedItems::kCommentValueWidth);
}

// Works out every value from the fields afresh instead of asking which one changed, so the stored
// options cannot depend on the order of the edits. It runs at each keystroke and therefore also
// sees half-typed texts.
void OptionsDialog::SourceEdited() {
  // A text that names no format counts as kWhole.
  source_.format =
      SourceFormatNamed(format_->currentText().toStdString()).value_or(SourceFormat::kWhole);
  source_.debug_lines_comment = debug_->isChecked();
  // A blank or zero tab width keeps the usual 8; the field takes two digits at most.
  const unsigned tab = tab_width_->text().toUInt();
  // Blank, "0" and "00" give 8, "4" gives 4, and a number above kMaxTabWidth gives kMaxTabWidth.
  source_.tab_width = tab == 0 ? 8 : std::min(tab, kMaxTabWidth);
  const QString encoding = encoding_->currentText().trimmed();
  // Apart from latin1, which is matched in any case, the name is stored as typed without its outer
  // spaces; nothing here checks that it is a known one.
  source_.encoding =
      encoding.compare("latin1", Qt::CaseInsensitive) == 0 ? std::string() : encoding.toStdString();
  // A blank field gives 0, since toUInt returns 0 for an empty text.
  source_.record_length = record_length_->text().toUInt();
  // Cleared first, because the loop appends the full list each time. "a; ;b;" gives a and b: the
  // split drops the empty part after the last semicolon, and the trim shows that the part between
  // the others is blank.
  copybooks_.folders.clear();
  for (const QString& folder : copybook_folders_->text().split(';', Qt::SkipEmptyParts)) {
    const QString trimmed = folder.trimmed();
    if (!trimmed.isEmpty()) copybooks_.folders.push_back(trimmed.toStdString());
  }
}

void OptionsDialog::BrowseCopybookFolder() {
  QStringList folders = copybook_folders_->text().split(';', Qt::SkipEmptyParts);
  // The dialog opens at the folder listed last, or in the current directory when none is listed.
  const QString start = folders.isEmpty() ? QDir::currentPath() : folders.last().trimmed();
  QFileDialog dialog(this, "Copybook folder", start);
  dialog.setObjectName("BROWSE");
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // A cancelled dialog leaves the field as it was.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // Native separators are what a user would type, and the search for duplicates below compares
  // plain text.
  const QString folder = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
  // The field separates its folders by semicolons: a folder with one in its name cannot stand
  // there.
  if (folder.contains(';')) {
    ShowMessage(this,
                QStringLiteral("%1 cannot be a copybook folder: the folders are separated by "
                               "semicolons, and its name holds one.")
                    .arg(folder),
                windowTitle());
    return;
  }
  // A folder listed already is not added twice; the spaces around a listed one do not count, but
  // its case does.
  for (const QString& listed : folders) {
    if (listed.trimmed() == folder) return;
  }
  folders << folder;
  // setText sends textChanged, which runs SourceEdited, so copybooks_ takes in the new folder
  // without being written here.
  copybook_folders_->setText(folders.join(';'));
}

// Turns the blank that the constructor put into remarks into "Y".
void OptionsDialog::StartClicked() {
  // Clearing the box does not switch the start off again; only a new opening does.
  if (start_->isChecked()) items_.remarks = "Y";
}

}  // namespace datehunt
