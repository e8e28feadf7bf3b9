#include "gui/assess/viewer_window.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/assess/program_launch.h"
#include "engine/scan/source_format.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/list_file.h"
#include "engine/shell/source_reader.h"
#include "gui/shell/forms.h"
#include "gui/shell/program_start.h"

namespace datehunt {

namespace {

constexpr size_t kViewerLineWidth = 246;
constexpr int kViewerItemWidth = 256;
constexpr std::string_view kErrorOnFile = "Error on File";

// The hit's line number as a number; 0 (no line) when the shared item holds no digits.
uint64_t SavedLineNumber(const SharedItems& items) {
  const std::string_view digits = TrimRight(items.save_lineno);
  if (!IsAllDigits(digits) || digits.size() > 18) return 0;
  return std::stoull(std::string(digits));
}

}  // namespace

void StoreHitPick(SharedItems& items, std::string_view file_name, std::string_view line_number) {
  const std::string_view name = TrimRight(file_name);
  items.save_filename = Fit(name, SharedItems::kSaveFilenameWidth);
  items.save_filename_full = name.size() > SharedItems::kSaveFilenameWidth ? std::string(name) : "";
  items.save_lineno = Fit(line_number, SharedItems::kSaveLinenoWidth);
}

std::string ViewedFileName(const SharedItems& items) {
  if (!items.save_filename_full.empty()) return items.save_filename_full;
  return std::string(TrimRight(items.save_filename));
}

std::string ViewerItem(uint64_t number, std::string_view text) {
  std::string item = Digits(number, 7);
  item += "   ";
  item += TrimRight(text.substr(0, std::min(text.size(), kViewerLineWidth)));
  return item;
}

ViewerWindow::ViewerWindow(GuiContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
  SetUpWindow(this, "DHCODE", QStringLiteral("DATEHUNT File Viewer"));

  lines_ = new QComboBox(this);
  lines_->setObjectName(QStringLiteral("COMBO2"));
  lines_->setFont(FixedFont());
  lines_->setModel(new LineListModel(lines_, kViewerItemWidth));
  // A file can have many thousand lines: rows of one height, and a width that does not depend on
  // measuring every item.
  if (auto* view = qobject_cast<QListView*>(lines_->view())) view->setUniformItemSizes(true);
  lines_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  lines_->setMinimumContentsLength(80);
  lines_->setMaxVisibleItems(30);

  auto* open_editor = MakeButton(QStringLiteral("&Open Editor"), "PUSH3", this);
  auto* close = MakeButton(QStringLiteral("&Close"), "PUSH4", this);
  editor_ = new QLineEdit(this);
  editor_->setObjectName(QStringLiteral("EDIT4"));
  editor_->setMaxLength(120);
  auto* editor_label = new QLabel(QStringLiteral("&Editor"), this);
  editor_label->setObjectName(QStringLiteral("NOTEPADTXT"));
  editor_label->setBuddy(editor_);

  auto* file_label = new QLabel(this);
  file_label->setObjectName(QStringLiteral("FILENAME"));
  file_label->setText(DisplayText(ViewedFileName(context_.items)));
  file_label->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* editor_row = new QHBoxLayout;
  editor_row->addWidget(editor_label);
  editor_row->addWidget(editor_, 1);
  editor_row->addWidget(open_editor);
  editor_row->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(file_label);
  layout->addWidget(lines_);
  layout->addLayout(editor_row);
  layout->addStretch(1);

  std::string saved_editor;
  const QString editor_file = context_.File(kEditorFile);
  editor_->setText(ReadFieldFile(editor_file.toStdString(), saved_editor)
                       ? QString::fromStdString(saved_editor)
                       : QString::fromUtf8(kDefaultEditor.data(),
                                           static_cast<qsizetype>(kDefaultEditor.size())));
  // Only the user's edits are stored: opening the viewer writes nothing.
  connect(editor_, &QLineEdit::textEdited, this, [editor_file](const QString& text) {
    (void)WriteListFile(editor_file.toStdString(), {text.toStdString()});
  });
  connect(open_editor, &QPushButton::clicked, this, &ViewerWindow::OpenEditor);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  SetTabChain({lines_, editor_, open_editor, close});
  SetAccessibleNames(this);
  LoadFile();
}

void ViewerWindow::LoadFile() {
  const std::string name = ViewedFileName(context_.items);
  // The file is shown as the last scan read it: an EBCDIC file or one of fixed-length records
  // shows its lines in Latin-1, numbered as the report numbers them.
  auto reading = SourceReading::Prepare("", 0);
  const auto scanned =
      FindScannedReading(ReadListFile(context_.data_dir.File(kScanFormatFile)), name);
  if (scanned) {
    auto as_scanned = SourceReading::Prepare(scanned->encoding, scanned->record_length);
    if (as_scanned) reading = std::move(as_scanned);
  }
  SourceReader reader(name, *reading);
  if (!reader.ok() || name.starts_with(kErrorOnFile)) {
    load_message_ = QString::fromLatin1(kViewerFileNotFound);
    return;
  }
  std::vector<std::string> items;
  std::string_view line;
  while (reader.Next(line, kViewerLineWidth)) items.push_back(ViewerItem(items.size() + 1, line));
  // A read that fails is said, not taken for the end of the file; the lines read stay shown.
  if (reader.error() != 0) load_message_ = QString::fromStdString(reader.ErrorText(name));
  const uint64_t count = items.size();
  if (items.empty()) items.emplace_back(kViewerEmptyFile);
  static_cast<LineListModel*>(lines_->model())->Append(std::move(items));
  const uint64_t hit = SavedLineNumber(context_.items);
  if (hit >= 1 && hit <= count) lines_->setCurrentIndex(static_cast<int>(hit - 1));
}

void ViewerWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (load_message_.isEmpty() || message_shown_) return;
  message_shown_ = true;
  // The message follows the window, as its opened event would show it.
  QTimer::singleShot(0, this, [this] { ShowMessage(this, load_message_); });
}

void ViewerWindow::OpenEditor() {
  const QString program = editor_->text().trimmed();
  if (program.isEmpty()) {
    ShowMessage(this, QStringLiteral("Enter the editor program in the Editor field."));
    return;
  }
  const std::optional<LaunchCommand> command =
      LaunchCommandFor(QFile::encodeName(program).toStdString(), ViewedFileName(context_.items),
                       context_.items.save_lineno);
  const QString next_step = QStringLiteral(
      "Check the editor's name and path in the Editor field; {file} and {line} in it stand for "
      "the file and the line.");
  const QString title =
      QString::fromLatin1(kErrorTitle.data(), static_cast<qsizetype>(kErrorTitle.size()));
  if (!command) {
    ShowMessage(this, QStringLiteral("The editor \"%1\" could not be started.").arg(program), title,
                next_step);
    return;
  }
  // The editor is watched for a moment: one that cannot be started, or that gives up at once, is
  // reported with its own words; the window goes on meanwhile.
  const QString editor = QStringLiteral("The editor \"%1\"").arg(DisplayText(command->program));
  StartAndWatch(*command, this, [this, editor, title, next_step](const StartOutcome& how) {
    if (!how.ok()) ShowMessage(this, StartFailureText(editor, how), title, next_step);
  });
}

void OpenViewer(GuiContext& context, QWidget* parent) {
  ViewerWindow viewer(context, parent);
  viewer.exec();
}

}  // namespace datehunt
