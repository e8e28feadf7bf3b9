#include "gui/app/forms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStringDecoder>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "engine/assess/statistics.h"
#include "engine/reports/report_tables.h"
#include "engine/reports/scan_report.h"
#include "engine/scan/term_table.h"
#include "gui/app/elided_text.h"

// The pictures live in a resource of this static library; a resource that nothing refers to would
// be dropped by the linker, so it is registered on first use.
static void RegisterPictures() {
  Q_INIT_RESOURCE(pictures);
}

namespace datehunt {

namespace {

void EnsurePictures() {
  static const bool registered = (RegisterPictures(), true);
  (void)registered;
}

QString WithoutAccessKey(QString caption) {
  caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
  caption.remove(QLatin1Char('&'));
  caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return caption;
}

}  // namespace

QIcon WindowIcon() {
  EnsurePictures();
  static const QIcon icon(QStringLiteral(":/datehunt/EIMAGE.BMP"));
  return icon;
}

QPixmap ShippedPicture(const QString& name) {
  EnsurePictures();
  return QPixmap(QStringLiteral(":/datehunt/") + name);
}

namespace {

// Return (or Enter) on a focused button presses it, as Space does. A button that does not take
// the key itself lets it pass on to its window, where this filter sees it; an entry field takes
// Return for its own purpose, and no button is a default button, so nothing else claims the key.
class ReturnPressesButtons : public QObject {
 public:
  explicit ReturnPressesButtons(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_ || event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
      return false;
    }
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QPushButton*>(focus) == nullptr &&
        qobject_cast<QToolButton*>(focus) == nullptr)
      return false;
    auto* button = static_cast<QAbstractButton*>(focus);
    if (button->window() != window_ || !button->isEnabled() || !button->isVisible()) return false;
    button->click();
    return true;
  }

 private:
  QWidget* window_;
};

// Keeps a window inside its screen's available geometry each time it is shown, so that it fits
// a small or scaled screen (960 by 540 logical pixels at 200% on 1920 by 1080): its size and
// minimum size are bounded by the room there is, and a window whose controls need more than that
// gets them in a scroll area (FitWindowToScreen).
class FitsTheScreen : public QObject {
 public:
  explicit FitsTheScreen(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show) FitWindowToScreen(window_);
    return false;
  }

 private:
  QWidget* window_;
};

// The frame a window manager puts around WINDOW: known once the window has been shown, else a
// title bar and thin borders as the style draws them.
QMargins FrameOf(QWidget* window) {
  if (const QWindow* handle = window->windowHandle(); handle != nullptr) {
    const QMargins known = handle->frameMargins();
    if (!known.isNull() || handle->isExposed()) return known;
  }
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return {};
  const int border = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
  return {border, title + border, border, border};
}

// Moves the controls of WINDOW into a scroll area that fills the window.
void MakeScrollable(QWidget* window) {
  auto* scroll = new QScrollArea(window);
  scroll->setObjectName(QStringLiteral("SCROLL"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The scroll area is no stop of the Tab walk; it scrolls to the control that has the focus.
  scroll->setFocusPolicy(Qt::NoFocus);
  if (auto* main_window = qobject_cast<QMainWindow*>(window)) {
    QWidget* central = main_window->takeCentralWidget();
    if (central == nullptr) return;
    scroll->setWidget(central);
    main_window->setCentralWidget(scroll);
    scroll->show();
    return;
  }
  QLayout* layout = window->layout();
  if (layout == nullptr) return;
  // The controls move to a page inside the same window, so their tab order stays as it was.
  auto* page = new QWidget(window);
  page->setObjectName(QStringLiteral("PAGE"));
  page->setLayout(layout);
  scroll->setWidget(page);
  auto* outer = new QVBoxLayout(window);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  // Made while the window is being shown: shown now, not once the window has been drawn.
  page->show();
  scroll->show();
}

// Moves WINDOW so that its whole frame is inside its screen's available geometry.
void MoveInsideScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  const QRect outer = window->geometry().marginsAdded(FrameOf(window));
  QPoint corner = outer.topLeft();
  corner.setX(std::clamp(corner.x(), available.left(),
                         std::max(available.left(), available.right() + 1 - outer.width())));
  corner.setY(std::clamp(corner.y(), available.top(),
                         std::max(available.top(), available.bottom() + 1 - outer.height())));
  if (corner != outer.topLeft()) window->move(corner);
}

}  // namespace

void FitWindowToScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (screen == nullptr) return;
  const QMargins frame = FrameOf(window);
  const QRect available = screen->availableGeometry();
  // The window takes at most the room there is, and can be made as small as the smallest screen.
  const QSize room = available.size().shrunkBy(frame);
  const QSize smallest = room.boundedTo(kSmallestScreen.shrunkBy(frame));
  const QSize needed = window->minimumSizeHint().expandedTo(window->minimumSize());
  if ((needed.width() > smallest.width() || needed.height() > smallest.height()) &&
      window->findChild<QScrollArea*>(QStringLiteral("SCROLL"), Qt::FindDirectChildrenOnly) ==
          nullptr) {
    MakeScrollable(window);
  }
  window->setMinimumSize(window->minimumSize().boundedTo(smallest));
  if (window->width() > room.width() || window->height() > room.height()) {
    window->resize(window->size().boundedTo(room));
  }
  // A dialog that nobody has placed is centred over its parent as it shows, after this call:
  // it is kept inside the screen once it stands there.
  if (qobject_cast<QDialog*>(window) != nullptr && !window->testAttribute(Qt::WA_Moved)) {
    QTimer::singleShot(0, window, [window] { MoveInsideScreen(window); });
    return;
  }
  MoveInsideScreen(window);
}

void SetUpWindow(QWidget* window, const char* name, const QString& title) {
  window->setObjectName(QString::fromLatin1(name));
  window->setWindowTitle(title);
  window->setWindowIcon(WindowIcon());
  if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->setModal(true);
  new ReturnPressesButtons(window);
  new FitsTheScreen(window);
}

void SetTabChain(std::initializer_list<QWidget*> order) {
  QWidget* previous = nullptr;
  for (QWidget* next : order) {
    if (previous != nullptr) QWidget::setTabOrder(previous, next);
    previous = next;
  }
}

QString NextStepAfter(const QString& text) {
  struct Step {
    std::string_view message;
    const char* next;
  };
  static constexpr Step kSteps[] = {
      {kInputMissingMessage,
       "Pick a file in the Drive, Folders and Files boxes, or build a list of files with "
       "MULTIFILE SCAN; the words to look for come from Search Terms."},
      {kStatsInputMissing, "Run Scan first: it writes scanstat.txt."},
      {kScanReportMissing, "Run Scan first: it writes scanprt.txt."},
      {kResultsInputMissing, "Run Scan first: it writes scanprt.txt."},
      {kSortMapMissing, "Run Cross Reference first: it writes sortmap.txt."},
      {kSummaryMissing, "Run Summarize first: it writes summary.txt."},
  };
  const QByteArray bytes = text.toUtf8();
  const std::string_view shown(bytes.constData(), static_cast<size_t>(bytes.size()));
  for (const Step& step : kSteps) {
    if (shown == step.message) return QString::fromLatin1(step.next);
  }
  return {};
}

void ShowMessage(QWidget* parent, const QString& text, const QString& title,
                 const QString& next_step) {
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("MESSAGE"));
  // The message stays verbatim; the next step stands below it.
  if (!next_step.isEmpty()) box.setInformativeText(next_step);
  box.setWindowIcon(WindowIcon());
  box.exec();
}

void ShowMessage(QWidget* parent, const QString& text, const QString& title) {
  ShowMessage(parent, text, title, NextStepAfter(text));
}

void ShowMessage(QWidget* parent, const QString& text) {
  ShowMessage(parent, text,
              QString::fromLatin1(kErrorTitle.data(), static_cast<qsizetype>(kErrorTitle.size())));
}

QFont FixedFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  return font;
}

QString DisplayText(std::string_view bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!utf8.hasError()) return text;
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString ListText(std::string_view line, int width) {
  // WIDTH characters take at most four bytes each; cut at a character boundary so that a long
  // UTF-8 line is not mistaken for Latin-1.
  size_t cut = std::min(line.size(), static_cast<size_t>(width) * 4);
  while (cut < line.size() && cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  return DisplayText(line.substr(0, cut)).left(width);
}

QString ElideMiddle(const QString& text, int width) {
  if (text.size() <= width || width < 3) return text.left(width);
  // The end holds the file name, which tells the files apart: it gets the larger part.
  const qsizetype head = (width - 1) / 3;
  const qsizetype tail = width - 1 - head;
  return text.left(head) + QChar(0x2026) + text.right(tail);
}

void ListAdd(QListWidget* list, std::string_view line) {
  list->addItem(ListText(line));
}

QPushButton* MakeButton(const QString& caption, const char* name, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

void SetAccessibleNames(QWidget* root) {
  const QList<QWidget*> widgets = root->findChildren<QWidget*>();
  for (QWidget* widget : widgets) {
    auto* label = qobject_cast<QLabel*>(widget);
    if (label && label->buddy() && label->buddy()->accessibleName().isEmpty()) {
      label->buddy()->setAccessibleName(WithoutAccessKey(label->text()));
    }
  }
  for (QWidget* widget : widgets) {
    if (!widget->accessibleName().isEmpty() || widget->objectName().isEmpty() ||
        widget->objectName().startsWith(QLatin1String("qt_"))) {
      continue;
    }
    QString name;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) name = button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) name = label->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) name = group->title();
    // An object name is for the program and its tests; a screen reader would read it out as
    // letters. A control without a caption is given its purpose where it is made.
    name = WithoutAccessKey(name);
    if (!name.isEmpty()) widget->setAccessibleName(name);
  }
}

int LineListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant LineListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const std::string& line = lines_[static_cast<size_t>(index.row())];
  if (role == kWholeLineRole) {
    return QByteArray(line.data(), static_cast<qsizetype>(line.size()));
  }
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) {
    return {};
  }
  const auto shown = shown_.find(index.row());
  const std::string_view text = shown != shown_.end() ? std::string_view(shown->second) : line;
  // A list of whole lines leaves their eliding to its view; the tooltip holds the whole line.
  if (display_width_ <= 0 || role == Qt::ToolTipRole) return DisplayText(text);
  if (shown != shown_.end()) return ElideMiddle(DisplayText(text), display_width_);
  return ListText(text, display_width_);
}

void LineListModel::Append(std::string line) {
  const int row = rowCount();
  beginInsertRows({}, row, row);
  lines_.push_back(std::move(line));
  endInsertRows();
}

void LineListModel::Append(std::vector<std::string> lines) {
  if (lines.empty()) return;
  const int row = rowCount();
  beginInsertRows({}, row, row + static_cast<int>(lines.size()) - 1);
  lines_.insert(lines_.end(), std::make_move_iterator(lines.begin()),
                std::make_move_iterator(lines.end()));
  endInsertRows();
}

void LineListModel::SetShown(int row, std::string shown) {
  if (row < 0 || row >= rowCount()) return;
  shown_[row] = std::move(shown);
  emit dataChanged(index(row), index(row));
}

void LineListModel::Clear() {
  beginResetModel();
  lines_.clear();
  shown_.clear();
  lines_.shrink_to_fit();
  endResetModel();
}

LineList::LineList(const char* name, QWidget* parent)
    : QListView(parent), model_(new LineListModel(this)) {
  setObjectName(QString::fromLatin1(name));
  setModel(model_);
  setUniformItemSizes(true);
  setFont(FixedFont());
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Each line shows whole when it fits, else elided in the middle, so that the end of a long
  // file name stays in view; the whole line is in its tooltip.
  ElideItemsInTheMiddle(this);
  connect(this, &QListView::doubleClicked, this,
          [this](const QModelIndex& index) { emit ItemActivated(index.row()); });
}

int LineList::ListSelectedIndex() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

void LineList::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      ListSelectedIndex() >= 0) {
    emit ItemActivated(ListSelectedIndex());
    return;
  }
  QListView::keyPressEvent(event);
}

namespace {

// Prints on TARGET's printer, or into its PDF written beside its final name and renamed when
// complete: PAINT draws the pages on the printer it is given and says whether it could.
PrintResult PrintTo(const PrintTarget& target, const QString& title,
                    QPageLayout::Orientation orientation,
                    const std::function<bool(QPrinter&)>& paint) {
  PrintResult result;
  QPrinter printer(QPrinter::HighResolution);
  const QPrinterInfo installed = QPrinterInfo::defaultPrinter();
  const bool to_printer = target.use_printer && !installed.isNull();
  const QString temp_pdf = target.pdf_path + QStringLiteral(".tmp");
  if (to_printer) {
    printer.setPrinterName(installed.printerName());
    result.where = installed.printerName();
  } else {
    if (target.pdf_path.isEmpty()) {
      result.error = QStringLiteral("No printer is installed.");
      return result;
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(temp_pdf);
    result.where = target.pdf_path;
  }
  printer.setDocName(title);
  printer.setPageOrientation(orientation);
  const bool ended = paint(printer);
  if (to_printer) {
    result.ok = ended;
  } else {
    std::error_code error;
    if (ended) {
      std::filesystem::rename(QFile::encodeName(temp_pdf).toStdString(),
                              QFile::encodeName(target.pdf_path).toStdString(), error);
    }
    result.ok = ended && !error;
    if (!result.ok) QFile::remove(temp_pdf);
  }
  if (!result.ok) result.error = QStringLiteral("Cannot print to %1.").arg(result.where);
  return result;
}

}  // namespace

PrintResult PrintWindow(QWidget* window, QPageLayout::Orientation orientation,
                        const PrintTarget& target) {
  const QPixmap image = window->grab();
  return PrintTo(target, window->windowTitle(), orientation, [&image](QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRect page = painter.viewport();
    const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(page.topLeft(), size), image);
    return painter.end();
  });
}

PrintResult PrintLines(const QStringList& lines, const QString& title, const PrintTarget& target) {
  return PrintTo(target, title, QPageLayout::Portrait, [&](QPrinter& printer) {
    QTextDocument document;
    document.setDefaultFont(FixedFont());
    document.setPlainText(lines.join(u'\n'));
    // The document lays itself out in pages of the printer's page size and prints them all.
    document.print(&printer);
    return printer.printerState() != QPrinter::Error;
  });
}

QLabel* MakePrintStatus(QWidget* parent) {
  auto* line = new QLabel(parent);
  line->setObjectName(QStringLiteral("PRINTSTATUS"));
  line->setAccessibleName(QStringLiteral("Print status"));
  line->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long PDF path must not widen the window.
  line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return line;
}

PrintResult PrintAndConfirm(QWidget* window, std::initializer_list<QWidget*> hidden,
                            const std::function<PrintResult()>& print) {
  auto* main_window = qobject_cast<QMainWindow*>(window);
  QLabel* status = main_window != nullptr ? nullptr : window->findChild<QLabel*>("PRINTSTATUS");
  // The last confirmation does not go on paper either.
  if (main_window != nullptr) main_window->statusBar()->clearMessage();
  if (status != nullptr) status->clear();
  for (QWidget* w : hidden) w->setVisible(false);
  PrintResult result = print();
  for (QWidget* w : hidden) w->setVisible(true);
  if (!result.ok) {
    ShowMessage(window, result.error, window->windowTitle());
    return result;
  }
  const QString confirmed = QStringLiteral("Printed to %1").arg(result.where);
  if (main_window != nullptr) {
    main_window->statusBar()->showMessage(confirmed);
  } else if (status != nullptr) {
    status->setText(confirmed);
    status->setToolTip(confirmed);
  }
  return result;
}

}  // namespace datehunt
