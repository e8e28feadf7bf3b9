/*
 * Builds a dialog on one source file, reads the file in the constructor, and lets the user search
 * it, step through its hits and start an editor. The shared items carry the pick: StoreHitPick
 * writes name and line, ViewedFileName and SavedLineNumber read them back. LoadFile turns each
 * line read into one combo box item and one code view line, so an index means the same line in
 * both, and ComboMoved and ViewMoved keep the two together under the syncing_ flag. A load failure
 * is kept as text until showEvent can show it. StepHit can end the dialog with a result code that
 * sends the caller on to another file.
 */
#include "gui/assess/viewer_window.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/assess/file_hits.h"
#include "engine/assess/program_launch.h"
#include "engine/scan/matcher.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/list_file.h"
#include "engine/shell/open_failure.h"
#include "engine/source/source_format.h"
#include "engine/source/source_reader.h"
#include "gui/app/elided_text.h"
#include "gui/app/forms.h"
#include "gui/app/program_start.h"
#include "gui/assess/code_view.h"

namespace datehunt {

namespace {

// Bytes of a line's text that go into its combo box item; the code view gets the whole line. With
// the 7-digit number and the three blanks an item is at most 7 + 3 + 246 = 256 long, which is
// kViewerItemWidth, so the two constants change together.
constexpr size_t kViewerLineWidth = 246;
constexpr int kViewerItemWidth = 256;
// A name that starts with this text is never opened: LoadFile answers it with the not-found
// message at once.
constexpr std::string_view kErrorOnFile = "Error on File";

// The hit's line number as a number; 0 (no line) when the shared item holds no digits.
uint64_t SavedLineNumber(const SharedItems& items) {
  const std::string_view digits = TrimRight(items.save_lineno);
  // stoull throws on a value out of range. The largest number of 18 digits still fits in 64 bits,
  // so longer text is turned away before the conversion.
  if (!IsAllDigits(digits) || digits.size() > 18) return 0;
  return std::stoull(std::string(digits));
}

// The character position in SHOWN (DisplayText of LINE) of byte AT of LINE.
int CharAt(std::string_view line, const QString& shown, uint32_t at) {
  // Equal sizes are taken as one character per byte, so the offset carries over. Otherwise the
  // bytes before AT are decoded as UTF-8 and counted: in "é x" the x is at byte 3 but at character
  // 2, because é takes two bytes.
  if (static_cast<size_t>(shown.size()) == line.size()) return static_cast<int>(at);
  return static_cast<int>(QString::fromUtf8(line.data(), static_cast<qsizetype>(at)).size());
}

}  // namespace

void StoreHitPick(SharedItems& items, std::string_view file_name, std::string_view line_number) {
  const std::string_view name = TrimRight(file_name);
  items.save_filename = Fit(name, SharedItems::kSaveFilenameWidth);
  // Emptied for a name that fits, because ViewedFileName prefers this field: a long name left from
  // an earlier pick would otherwise hide the new short one.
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
  // The cut comes before the trim, so blanks that end up last through the cut go too. Leading
  // blanks stay, which keeps the indentation of the source visible.
  item += TrimRight(text.substr(0, std::min(text.size(), kViewerLineWidth)));
  return item;
}

std::string ViewerOpenFailure(std::string_view name, int error) {
  const std::string text = OpenFailureText(name, error);
  // The missing file is recognised by the wording of OpenFailureText, so that prefix must change
  // in both places at once. Other reasons come without a full stop and get one here.
  return text.starts_with("File not found: ") ? kViewerFileNotFound : text + ".";
}

ViewerWindow::ViewerWindow(GuiContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
  SetUpWindow(this, "DHCODE", QStringLiteral("DATEHUNT File Viewer"));

  lines_ = new QComboBox(this);
  lines_->setObjectName(QStringLiteral("COMBO2"));
  lines_->setFont(FixedFont());
  // LoadFile casts the combo box's model back to LineListModel without a check, so no other model
  // type may be set here.
  lines_->setModel(new LineListModel(lines_, kViewerItemWidth));
  // A file can have many thousand lines: rows of one height, and a width that does not depend on
  // measuring every item.
  if (auto* view = qobject_cast<QListView*>(lines_->view())) view->setUniformItemSizes(true);
  lines_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  lines_->setMinimumContentsLength(80);
  lines_->setMaxVisibleItems(30);

  code_ = new CodeView(this);
  code_->setObjectName(QStringLiteral("EDIT5"));
  code_->setAccessibleName(QStringLiteral("Source code"));
  code_->setMinimumHeight(code_->fontMetrics().height() * 6);
  find_ = new QLineEdit(this);
  find_->setObjectName(QStringLiteral("EDIT6"));
  find_->setClearButtonEnabled(true);
  auto* find_label = new QLabel(QStringLiteral("&Find"), this);
  find_label->setObjectName(QStringLiteral("FINDTXT"));
  find_label->setBuddy(find_);
  auto* find_previous = MakeButton(QStringLiteral("Find pre&vious"), "PUSH5", this);
  auto* find_next = MakeButton(QStringLiteral("Find ne&xt"), "PUSH6", this);
  auto* previous_hit = MakeButton(QStringLiteral("&Previous hit"), "PUSH7", this);
  auto* next_hit = MakeButton(QStringLiteral("&Next hit"), "PUSH8", this);
  find_previous->setToolTip(QStringLiteral("Shift+F3"));
  find_next->setToolTip(QStringLiteral("F3 or Return in the Find field"));
  previous_hit->setToolTip(QStringLiteral("Shift+F8"));
  next_hit->setToolTip(QStringLiteral("F8"));
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("STATUS1"));
  status_->setAccessibleName(QStringLiteral("Status"));
  // A long message never widens the window.
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  auto* open_editor = MakeButton(QStringLiteral("&Open Editor"), "PUSH3", this);
  auto* close = MakeButton(QStringLiteral("&Close"), "PUSH4", this);
  editor_ = new QLineEdit(this);
  editor_->setObjectName(QStringLiteral("EDIT4"));
  editor_->setMaxLength(120);
  auto* editor_label = new QLabel(QStringLiteral("&Editor"), this);
  editor_label->setObjectName(QStringLiteral("NOTEPADTXT"));
  editor_label->setBuddy(editor_);

  // A deep path is elided in the middle, whole in its tooltip, and never widens the window.
  auto* file_label = new ElidedLabel(this);
  file_label->setObjectName(QStringLiteral("FILENAME"));
  file_label->SetFullText(DisplayText(ViewedFileName(context_.items)));
  file_label->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* find_row = new QHBoxLayout;
  find_row->addWidget(find_label);
  find_row->addWidget(find_, 1);
  find_row->addWidget(find_previous);
  find_row->addWidget(find_next);
  find_row->addSpacing(12);
  find_row->addWidget(previous_hit);
  find_row->addWidget(next_hit);
  auto* editor_row = new QHBoxLayout;
  editor_row->addWidget(editor_label);
  editor_row->addWidget(editor_, 1);
  editor_row->addWidget(open_editor);
  editor_row->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(file_label);
  layout->addWidget(lines_);
  layout->addWidget(code_, 1);
  layout->addLayout(find_row);
  layout->addWidget(status_);
  layout->addLayout(editor_row);

  std::string saved_editor;
  const QString editor_file = context_.File(kEditorFile);
  // If the field file cannot be read, the field starts with the default editor. setText does not
  // emit textEdited, so neither text is written back by the connection below.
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
  connect(find_next, &QPushButton::clicked, this, [this] { FindText(false); });
  connect(find_previous, &QPushButton::clicked, this, [this] { FindText(true); });
  connect(find_, &QLineEdit::returnPressed, this, [this] { FindText(false); });
  connect(next_hit, &QPushButton::clicked, this, [this] { StepHit(false); });
  connect(previous_hit, &QPushButton::clicked, this, [this] { StepHit(true); });
  // Each QShortcut is a child of the window and is deleted with it. Its default context is the
  // whole window, so the keys work whichever field has the focus.
  const auto shortcut = [this](const QKeySequence& keys, auto action) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
  };
  shortcut(QKeySequence(Qt::Key_F3), [this] { FindText(false); });
  shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { FindText(true); });
  shortcut(QKeySequence(Qt::Key_F8), [this] { StepHit(false); });
  shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8), [this] { StepHit(true); });
  shortcut(QKeySequence::Find, [this] {
    find_->setFocus(Qt::ShortcutFocusReason);
    find_->selectAll();
  });

  SetTabChain({lines_, code_, find_, find_previous, find_next, previous_hit, next_hit, editor_,
               open_editor, close});
  SetAccessibleNames(this);
  // The load needs every widget above, and it runs before the two connections below, so the line
  // it selects does not set off ComboMoved or ViewMoved. That is why LoadFile positions both views
  // itself.
  LoadFile();
  connect(lines_, &QComboBox::currentIndexChanged, this, &ViewerWindow::ComboMoved);
  connect(code_, &CodeView::CurrentLineChanged, this, &ViewerWindow::ViewMoved);

  // A hundred columns of code and most of the screen's height, never more than the screen.
  const QSize wanted(
      code_->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 100 + code_->GutterWidth() + 60,
      code_->fontMetrics().height() * 40);
  QSize size = sizeHint().expandedTo(wanted);
  if (QScreen* where = screen()) {
    // The window takes at most nine tenths of the free screen: with 1000 by 800 free, a wanted
    // 1100 by 700 becomes 900 by 700. The layout's minimum size is bounded by the same room, so on
    // a small screen the screen wins.
    const QSize room = where->availableGeometry().size() * 9 / 10;
    size = size.boundedTo(room).expandedTo(minimumSizeHint().boundedTo(room));
  }
  resize(size);
}

// Fills both views, the hit marks and the first status text. The early returns for a file that
// cannot be opened leave line_count_ at 0 and set only load_message_, which showEvent reports
// later.
void ViewerWindow::LoadFile() {
  const std::string name = ViewedFileName(context_.items);
  // The file is shown as the last scan read it: an EBCDIC file or one of fixed-length records
  // shows its lines in Latin-1, numbered as the report numbers them.
  auto reading = SourceReading::Prepare("", 0);
  const auto scanned =
      FindScannedReading(ReadListFile(context_.data_dir.File(kScanFormatFile)), name);
  // The default reading stays in place when the last scan recorded nothing for this file, or when
  // no reading can be prepared from what it recorded.
  if (scanned) {
    auto as_scanned = SourceReading::Prepare(scanned->encoding, scanned->record_length);
    if (as_scanned) reading = std::move(as_scanned);
  }
  if (name.starts_with(kErrorOnFile)) {
    load_message_ = QString::fromLatin1(kViewerFileNotFound);
    return;
  }
  SourceReader reader(name, *reading);
  if (!reader.ok()) {
    load_message_ = DisplayText(ViewerOpenFailure(name, reader.open_error()));
    return;
  }
  // The hits of this file in the last scan's report, and the matcher of that scan to mark the
  // words that made each line hit.
  const std::vector<FileHitLine> hits = ReportedHitLines(context_.data_dir, name);
  WordMarker marker(context_.data_dir, hits);
  // Hits and lines are walked together in a single pass, which relies on the hits coming in
  // ascending line order.
  auto next_hit = hits.begin();
  std::vector<int> hit_lines;
  std::vector<CodeWord> words;

  std::vector<std::string> items;
  CodeLines text;
  std::error_code no_size;
  const uintmax_t bytes = std::filesystem::file_size(name, no_size);
  // The size is only a hint for reserving memory, so a failure to get it is passed over. The bound
  // of 4 GiB keeps the cast to size_t exact even where size_t has 32 bits.
  if (!no_size && bytes < (uintmax_t{1} << 32)) text.Reserve(static_cast<size_t>(bytes));
  std::string_view line;
  while (reader.Next(line, kMaxSourceLine)) {
    items.push_back(ViewerItem(items.size() + 1, line));
    text.Add(line);
    while (next_hit != hits.end() && next_hit->number < items.size()) ++next_hit;
    if (next_hit == hits.end() || next_hit->number != items.size()) continue;
    const int at = static_cast<int>(items.size() - 1);
    hit_lines.push_back(at);
    const QString shown = DisplayText(line);
    for (const WordRange& w : marker.Marks(line, *next_hit)) {
      const int start = CharAt(line, shown, w.start);
      // Marks are in bytes, the view's words in characters, so both ends are converted and
      // subtracted instead of using the byte length: "été" at the start of a UTF-8 line has 5
      // bytes but gives start 0 and length 3.
      words.push_back({at, start, CharAt(line, shown, w.start + w.length) - start});
    }
  }
  // A read that fails is said, not taken for the end of the file; the lines read stay shown.
  if (reader.error() != 0) load_message_ = QString::fromStdString(reader.ErrorText(name));
  // Counted before the placeholder for an empty file is added and before items is moved away.
  // line_count_ therefore stays 0 for an empty file, and ComboMoved ignores the placeholder at
  // index 0.
  const uint64_t count = items.size();
  line_count_ = static_cast<int>(count);
  if (items.empty()) items.emplace_back(kViewerEmptyFile);
  static_cast<LineListModel*>(lines_->model())->Append(std::move(items));
  code_->SetLines(std::move(text));
  // Both vectors are moved from here; the code below reads the hit lines back from the view.
  code_->SetHits(std::move(hit_lines), std::move(words));
  const uint64_t hit = SavedLineNumber(context_.items);
  // The saved number counts from 1, the views from 0. A 0, or a number past the end because the
  // file is now shorter than the picked line, selects nothing.
  if (hit >= 1 && hit <= count) {
    lines_->setCurrentIndex(static_cast<int>(hit - 1));
    code_->GoToLine(static_cast<int>(hit - 1));
  }
  if (count == 0) return;
  const std::vector<int>& marked = code_->hit_lines();
  const auto picked = std::find(marked.begin(), marked.end(), code_->CurrentLine());
  if (marked.empty()) {
    status_->setText(QStringLiteral("The last scan reported no hit in this file."));
  } else if (picked != marked.end()) {
    status_->setText(QStringLiteral("Hit %1 of %2, line %3.")
                         .arg(picked - marked.begin() + 1)
                         .arg(marked.size())
                         .arg(*picked + 1));
  } else {
    status_->setText(QStringLiteral("%1 hits in this file.").arg(marked.size()));
  }
}

void ViewerWindow::ComboMoved(int index) {
  // An index of -1 means that the combo box has no current item.
  if (syncing_ || index < 0 || index >= line_count_) return;
  // Moving the code view can raise CurrentLineChanged, which calls ViewMoved while this is still
  // running. The flag makes that call return at once, so the two views do not drive each other.
  syncing_ = true;
  code_->GoToLine(index);
  syncing_ = false;
}

void ViewerWindow::ViewMoved() {
  const int line = code_->CurrentLine();
  // The last test skips a move that the combo box already shows. ViewMoved also holds syncing_
  // during its own change, because setCurrentIndex emits the signal that calls ComboMoved.
  if (syncing_ || line >= line_count_ || line == lines_->currentIndex()) return;
  syncing_ = true;
  lines_->setCurrentIndex(line);
  syncing_ = false;
}

void ViewerWindow::FindText(bool backward) {
  const QString wanted = find_->text();
  if (wanted.isEmpty()) {
    status_->setText(QStringLiteral("Type the text to find in the Find field."));
    return;
  }
  bool wrapped = false;
  // A successful search also moves the view, so CurrentLine below is the line of the match. A
  // failed one is reported without a line number.
  if (!code_->Find(wanted, backward, &wrapped)) {
    status_->setText(QStringLiteral("\"%1\" is not in this file.").arg(wanted));
    return;
  }
  QString said =
      QStringLiteral("\"%1\" found on line %2").arg(wanted).arg(code_->CurrentLine() + 1);
  // Tells the user that the match lies on the other side of the starting point: a backward search
  // that wrapped says it went on from the end of the file.
  if (wrapped) {
    said += backward ? QStringLiteral(", searching on from the end of the file")
                     : QStringLiteral(", searching on from the start of the file");
  }
  status_->setText(said + QLatin1Char('.'));
}

void ViewerWindow::StepHit(bool backward) {
  const std::vector<int>& hits = code_->hit_lines();
  const QString of = QString::number(hits.size());
  if (hits.empty()) {
    status_->setText(QStringLiteral("The last scan reported no hit in this file."));
    return;
  }
  // The search is relative to the view's line, which need not be a hit. With hits at 2, 9 and 14
  // and the view at 9, forward takes the first hit after 9, which is 14. Backward finds 9 itself
  // and then steps one back to 2, so the current hit is never chosen again.
  const int line = code_->CurrentLine();
  // The walk stops at the first and the last hit; it does not go round.
  auto at = backward ? std::lower_bound(hits.begin(), hits.end(), line)
                     : std::upper_bound(hits.begin(), hits.end(), line);
  if (backward ? at == hits.begin() : at == hits.end()) {
    if (walk_beyond_file_) {
      // Closes the dialog and makes exec() return the code. The values 2 and 3 differ from
      // QDialog's own Rejected (0) and Accepted (1), so the caller can tell a walk from a plain
      // close.
      done(backward ? kViewerPreviousFile : kViewerNextFile);
      return;
    }
    status_->setText(backward ? QStringLiteral("No hit above line %1: the first of %2 hits is "
                                               "on line %3.")
                                    .arg(line + 1)
                                    .arg(of)
                                    .arg(hits.front() + 1)
                              : QStringLiteral("No hit below line %1: the last of %2 hits is "
                                               "on line %3.")
                                    .arg(line + 1)
                                    .arg(of)
                                    .arg(hits.back() + 1));
    return;
  }
  // The test above has ruled out the first element, so there is a hit before this one.
  if (backward) --at;
  code_->GoToLine(*at);
  status_->setText(
      QStringLiteral("Hit %1 of %2, line %3.").arg(at - hits.begin() + 1).arg(of).arg(*at + 1));
}

void ViewerWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (load_message_.isEmpty() || message_shown_) return;
  // Set before the timer fires, since a window can get several show events, for example after
  // being hidden, and the message is to appear once.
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
  // The line handed over is the picked hit's from the shared items, not the line the view has
  // moved to since.
  const std::optional<LaunchCommand> command =
      LaunchCommandFor(QFile::encodeName(program).toStdString(), ViewedFileName(context_.items),
                       context_.items.save_lineno);
  const QString next_step = QStringLiteral(
      "Check the editor's name and path in the Editor field; {file} and {line} in it stand for "
      "the file and the line.");
  const QString title =
      QString::fromLatin1(kErrorTitle.data(), static_cast<qsizetype>(kErrorTitle.size()));
  if (!command) {
    std::string folder;
    // No command can have more than one cause, so the file name is tried again on its own to pick
    // the message. The folder it fills in is not used here.
    if (!LaunchFileName(ViewedFileName(context_.items), folder)) {
      ShowMessage(this,
                  QStringLiteral("The editor \"%1\" could not be started: the file's name is too "
                                 "long for the system to hand to a program, even from a folder "
                                 "of its path.")
                      .arg(program),
                  title);
      return;
    }
    ShowMessage(this, QStringLiteral("The editor \"%1\" could not be started.").arg(program), title,
                next_step);
    return;
  }
  // The editor is watched for a moment: one that cannot be started, or that gives up at once, is
  // reported with its own words; the window goes on meanwhile.
  const QString editor = QStringLiteral("The editor \"%1\"").arg(DisplayText(command->program));
  // The callback can run after this method has returned, so it holds its own copies of the texts.
  StartAndWatch(*command, this, [this, editor, title, next_step](const StartOutcome& how) {
    if (!how.ok()) ShowMessage(this, StartFailureText(editor, how), title, next_step);
  });
}

void OpenViewer(GuiContext& context, QWidget* parent) {
  // A local object is enough, because exec() returns only after the dialog has closed.
  // SetWalkBeyondFile is not called, so F8 on the last hit stays in the window and the result of
  // exec() can be dropped.
  ViewerWindow viewer(context, parent);
  viewer.exec();
}

}  // namespace datehunt
