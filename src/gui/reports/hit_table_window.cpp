#include "gui/reports/hit_table_window.h"

#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/shell/fixed_text.h"
#include "engine/shell/run_clock.h"
#include "gui/app/elided_text.h"
#include "gui/assess/viewer_window.h"
#include "gui/reports/window_print.h"

namespace datehunt {
namespace {

constexpr char kErrorOnFile[] = "Error on File";
// Characters that the text and file name columns show.
constexpr size_t kTableCellWidth = 56;
// The item role that keeps a row's whole file name, as the record's bytes, behind the cut text
// of its cell: the viewer opens the whole name.
constexpr int kWholeNameRole = Qt::UserRole;

QString CellText(std::string_view text) {
  return DisplayText(TrimRight(text));
}

QFrame* Rectangle(const char* name) {
  auto* frame = new QFrame;
  frame->setObjectName(name);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Sunken);
  return frame;
}

// Draws the caption of the row-heading column into the table's corner button, which Qt paints
// as an empty header section.
class CornerCaption : public QObject {
 public:
  CornerCaption(QWidget* corner, QString text) : QObject(corner), text_(std::move(text)) {
    corner->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto* corner = static_cast<QWidget*>(watched);
    QStyleOptionHeader option;
    option.initFrom(corner);
    // The corner button is disabled (it would select the whole table); its caption is not.
    option.state |= QStyle::State_Enabled;
    option.palette.setCurrentColorGroup(QPalette::Active);
    option.rect = corner->rect();
    option.text = text_;
    option.textAlignment = Qt::AlignCenter;
    option.position = QStyleOptionHeader::OnlyOneSection;
    QPainter painter(corner);
    corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
    return true;
  }

 private:
  QString text_;
};

}  // namespace

ViewerOpener CodeViewerOpener(GuiContext& context) {
  return [&context](QWidget* parent) { OpenViewer(context, parent); };
}

HitTableWindow::HitTableWindow(const Captions& captions, GuiContext& context,
                               ViewerOpener open_viewer, QWidget* parent)
    : QDialog(parent), context_(context), open_viewer_(std::move(open_viewer)) {
  SetUpWindow(this, captions.object_name, QString::fromLatin1(captions.title));

  auto* label1 = new QLabel(QString::fromLatin1(captions.label1));
  label1->setObjectName("LABEL1");
  QFont heading = label1->font();
  heading.setBold(true);
  heading.setPointSizeF(heading.pointSizeF() * 1.3);
  label1->setFont(heading);

  auto* date_caption = new QLabel("DATE");
  // Today's date, as the main window's DATE1 shows it (SOURCE_DATE_EPOCH fixes it for pictures).
  auto* date = new QDateEdit(QDateTime::fromSecsSinceEpoch(RunTime()).date());
  date->setObjectName("DATE1");
  date->setReadOnly(true);
  date->setButtonSymbols(QAbstractSpinBox::NoButtons);
  date->setFocusPolicy(Qt::NoFocus);
  date->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
  date_caption->setBuddy(date);

  auto* rect1 = Rectangle("RECT1");
  auto* top = new QHBoxLayout(rect1);
  top->addWidget(label1);
  top->addStretch();
  top->addWidget(date_caption);
  top->addWidget(date);

  table_ = new QTableWidget(0, 3);
  table_->setObjectName("TABLE1");
  table_->setAccessibleName(QString::fromLatin1(captions.label1).trimmed());
  table_->setHorizontalHeaderLabels({QString::fromLatin1(captions.first_column), "Line Number",
                                     QString::fromLatin1(captions.third_column)});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setWordWrap(false);
  // A long path keeps its start and its file name: the middle gives way.
  ElideItemsInTheMiddle(table_);
  // Arrow keys move between rows; Tab leaves the table for the buttons.
  table_->setTabKeyNavigation(false);
  table_->setFont(FixedFont());
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->setCornerButtonEnabled(false);
  if (auto* corner = table_->findChild<QAbstractButton*>()) {
    new CornerCaption(corner, "Field");
    // The corner is as wide as the row-heading column: wide enough for its caption in the
    // corner's own font, with the margins a header section draws around its text.
    const int margin = corner->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, corner);
    table_->verticalHeader()->setMinimumWidth(corner->fontMetrics().horizontalAdvance("Field") +
                                              4 * margin);
  }
  // Widths measured on whole texts, as glyph advances need not be whole pixels: the text and
  // file name columns show all of their 56 characters, the line number column its 7 digits and
  // its caption. The file name column takes any room beyond that; a window narrower than the
  // columns scrolls the table inside itself, never the window.
  const QFontMetrics& cells = table_->fontMetrics();
  const int cell_padding = 4 * table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
  const int text_width =
      cells.horizontalAdvance(QString(static_cast<int>(kTableCellWidth), u'M')) + cell_padding;
  const int number_width = std::max(cells.horizontalAdvance(QString(9, u'9')) + cell_padding,
                                    table_->horizontalHeader()->sectionSizeHint(1));
  table_->setColumnWidth(0, text_width);
  table_->setColumnWidth(1, number_width);
  table_->setColumnWidth(2, text_width);
  table_->horizontalHeader()->setStretchLastSection(true);
  const int char_width = cells.horizontalAdvance(QChar(u'M'));
  // An empty table says so in its own area.
  empty_ = new QLabel("There are no hits to show.", table_->viewport());
  empty_->setObjectName("EMPTY");
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
  table_->viewport()->installEventFilter(this);
  table_->installEventFilter(this);

  auto* rect3 = Rectangle("RECT3");
  auto* middle = new QVBoxLayout(rect3);
  middle->addWidget(table_);
  note_ = new QLabel;
  note_->setObjectName("NOTE");
  note_->hide();
  middle->addWidget(note_);

  auto* close = new QToolButton;
  close->setObjectName("IMBTN5");
  close->setText("&Close");
  close->setToolButtonStyle(Qt::ToolButtonTextOnly);
  close->setMinimumWidth(char_width * 8);
  connect(close, &QToolButton::clicked, this, &QDialog::accept);

  portrait_ = MakePictureButton("IMBTN8", "PORT.BMP", "Print portrait");
  landscape_ = MakePictureButton("IMBTN7", "LAND.BMP", "Print landscape");
  connect(portrait_, &QToolButton::clicked, this, [this] { Print(QPageLayout::Portrait); });
  connect(landscape_, &QToolButton::clicked, this, [this] { Print(QPageLayout::Landscape); });

  auto* label4 =
      new QLabel("Double-click on any line to bring up that program at that line number. ");
  label4->setObjectName("LABEL4");

  auto* rect2 = Rectangle("RECT2");
  auto* bottom = new QGridLayout(rect2);
  bottom->addWidget(label4, 0, 0);
  if (captions.label5 != nullptr) {
    auto* label5 = new QLabel(QString::fromLatin1(captions.label5));
    label5->setObjectName("LABEL5");
    label5->setWordWrap(true);
    bottom->addWidget(label5, 1, 0);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(portrait_);
  buttons->addWidget(landscape_);
  buttons->addSpacing(char_width);
  buttons->addWidget(close);
  bottom->addLayout(buttons, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
  bottom->addWidget(MakePrintStatus(this), 2, 0, 1, 2);
  bottom->setColumnStretch(0, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rect1);
  layout->addWidget(rect3, 1);
  layout->addWidget(rect2);
  SetTabChain({table_, portrait_, landscape_, close});
  SetAccessibleNames(this);
  table_->setFocus();
  resize(cells.horizontalAdvance(QString(134, u'M')),
         table_->verticalHeader()->defaultSectionSize() * 30);
}

void HitTableWindow::ShowRows(const std::vector<TableRow>& rows, uint64_t row_count) {
  const int count = static_cast<int>(std::min<uint64_t>(row_count, kMaxTableRows));
  table_->setRowCount(count);
  empty_->setVisible(count == 0);
  const int filled = static_cast<int>(std::min<size_t>(rows.size(), static_cast<size_t>(count)));
  for (int r = 0; r < filled; ++r) {
    const TableRow& row = rows[static_cast<size_t>(r)];
    table_->setItem(r, 0, new QTableWidgetItem(CellText(row.text)));
    auto* number = new QTableWidgetItem;
    number->setData(Qt::DisplayRole, static_cast<qulonglong>(LineNumberValue(row.line_number)));
    number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_->setItem(r, 1, number);
    // The whole name, elided in the middle when the column is narrower than it.
    const std::string_view whole = TrimRight(row.file_name_full);
    auto* file = new QTableWidgetItem(DisplayText(whole));
    file->setData(kWholeNameRole, QByteArray(whole.data(), static_cast<qsizetype>(whole.size())));
    file->setToolTip(DisplayText(whole));
    table_->setItem(r, 2, file);
  }
}

void HitTableWindow::ShowNote(const QString& note) {
  note_->setText(note);
  note_->setVisible(!note.isEmpty());
}

void HitTableWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  empty_->setGeometry(table_->viewport()->rect());
  empty_->setVisible(table_->rowCount() == 0);
  if (pending_message_.isEmpty()) return;
  // Shown once the window is on screen, so that the box stands over it.
  QTimer::singleShot(0, this, [this, text = std::exchange(pending_message_, QString())] {
    ShowMessage(this, text);
  });
}

bool HitTableWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_->viewport() && event->type() == QEvent::Resize) {
    empty_->setGeometry(table_->viewport()->rect());
  }
  if (watched == table_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const QModelIndex index =
        table_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    OpenHit(index.isValid() ? index.row() : table_->currentRow());
    return true;
  }
  if (watched == table_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OpenHit(table_->currentRow());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void HitTableWindow::OpenHit(int row) {
  // A table without rows has no hit to open; one with rows but none current opens the viewer on
  // "Error on File".
  if (table_->rowCount() == 0) return;
  SharedItems& items = context_.items;
  if (row < 0 || row >= table_->rowCount() || table_->item(row, 2) == nullptr) {
    items.save_filename = Fit(kErrorOnFile, SharedItems::kSaveFilenameWidth);
    items.save_filename_full.clear();
  } else {
    const QTableWidgetItem* number = table_->item(row, 1);
    const QByteArray name = table_->item(row, 2)->data(kWholeNameRole).toByteArray();
    StoreHitPick(
        items, std::string_view(name.constData(), static_cast<size_t>(name.size())),
        Digits(number->data(Qt::DisplayRole).toULongLong(), SharedItems::kSaveLinenoWidth));
  }
  if (open_viewer_) open_viewer_(this);
}

void HitTableWindow::Print(QPageLayout::Orientation orientation) {
  PrintWithout(this, orientation, context_.PrintTargetFor(objectName()), {portrait_, landscape_});
}

}  // namespace datehunt
