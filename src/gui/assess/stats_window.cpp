#include "gui/assess/stats_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/assess/statistics.h"
#include "engine/shell/dir_lock.h"
#include "gui/reports/window_print.h"

namespace datehunt {
namespace {

QLineEdit* MaskedField(const char* name, const char* mask, const char* initial) {
  auto* field = new QLineEdit;
  field->setObjectName(name);
  // The mask admits digits only, at its digit positions; its literals cannot be overtyped.
  field->setInputMask(QString::fromLatin1(mask));
  field->setText(QString::fromLatin1(initial));
  field->setAlignment(Qt::AlignRight);
  field->setMaximumWidth(field->fontMetrics().horizontalAdvance('M') * 8);
  return field;
}

// Appends each LIST2 line of a calculation as it comes.
class TraceSink : public StatisticsObserver {
 public:
  explicit TraceSink(QListWidget* list) : list_(list) {}
  void ListLine(std::string_view line) override { list_->addItem(DisplayText(line)); }

 private:
  QListWidget* list_;
};

}  // namespace

uint64_t MaskedNumber(const QString& text) {
  uint64_t value = 0;
  for (const QChar c : text) {
    if (c.isDigit()) {
      value = value * 10 + static_cast<uint64_t>(c.digitValue());
    } else if (c == u' ') {
      value = value * 10;
    }
  }
  return value;
}

StatsWindow::StatsWindow(GuiContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
  SetUpWindow(this, "DHSTAT", "Impact Analysis Calculation");

  auto* label4 = new QLabel(
      "Impact analysis is based on industry-standard criteria as shown below. You may modify "
      "these defaults by overtyping one or more defaults. Press CALCULATE when you're finished. "
      "Press DONE to return to the prior window.");
  label4->setObjectName("LABEL4");
  label4->setWordWrap(true);

  cost_per_line_ = MaskedField("PIC1", "$99.99", "01.10");
  hourly_rate_ = MaskedField("PIC2", "$999", "033");
  hours_per_year_ = MaskedField("PIC3", "$99,999", "02,000");
  auto* form = new QFormLayout;
  const struct {
    const char* name;
    const char* caption;
    QLineEdit* field;
  } rows[] = {{"LABEL1", "&Cost to fix a line of code", cost_per_line_},
              {"LABEL2", "Cost &per programmer hour", hourly_rate_},
              {"LABEL3", "Number of programmer &hours per year", hours_per_year_}};
  for (const auto& row : rows) {
    auto* label = new QLabel(QString::fromLatin1(row.caption));
    label->setObjectName(row.name);
    label->setBuddy(row.field);
    row.field->setAccessibleName(QString(label->text()).remove(u'&'));
    form->addRow(label, row.field);
  }

  QPushButton* calculate = MakeButton("CALCULATE", "PUSH1", this);
  connect(calculate, &QPushButton::clicked, this, &StatsWindow::Calculate);
  auto* factors = new QHBoxLayout;
  factors->addLayout(form);
  factors->addStretch();
  factors->addWidget(calculate, 0, Qt::AlignBottom);

  trace_ = new QListWidget;
  trace_->setObjectName("LIST2");
  trace_->setAccessibleName("LIST2");
  trace_->setFont(FixedFont());
  trace_->setUniformItemSizes(true);
  trace_->setTextElideMode(Qt::ElideNone);

  portrait_ = MakePictureButton("IMBTN11", "PORT.BMP", "Print portrait");
  landscape_ = MakePictureButton("IMBTN12", "LAND.BMP", "Print landscape");
  connect(portrait_, &QToolButton::clicked, this, [this] { Print(QPageLayout::Portrait); });
  connect(landscape_, &QToolButton::clicked, this, [this] { Print(QPageLayout::Landscape); });
  QPushButton* exit = MakeButton("EXIT", "PUSH3", this);
  connect(exit, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(portrait_);
  buttons->addWidget(landscape_);
  buttons->addStretch();
  buttons->addWidget(exit);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label4);
  layout->addLayout(factors);
  layout->addWidget(trace_, 1);
  layout->addLayout(buttons);
  // Tab order in form order.
  QWidget* const order[] = {cost_per_line_, hourly_rate_, hours_per_year_, calculate,
                            trace_,         exit,         portrait_,       landscape_};
  for (size_t i = 1; i < std::size(order); ++i) {
    setTabOrder(order[i - 1], order[i]);
  }
  SetAccessibleNames(this);
  const int char_width = trace_->fontMetrics().horizontalAdvance(QChar(u'M'));
  resize(char_width * 104, trace_->fontMetrics().height() * 34);
}

void StatsWindow::Calculate() {
  StatisticsRequest request;
  request.data_dir = context_.data_dir.root().string();
  request.factors.cost_per_line_cents = MaskedNumber(cost_per_line_->text());
  request.factors.hourly_rate = MaskedNumber(hourly_rate_->text());
  request.factors.hours_per_year = MaskedNumber(hours_per_year_->text());
  TraceSink sink(trace_);
  Result<DirLock> lock = LockDataDir(context_.data_dir.root(), kWindowLockWait);
  if (!lock.ok()) {
    ShowMessage(this, DisplayText(lock.error().message));
    return;
  }
  const Result<StatisticsFigures> figures = CalculateStatistics(request, sink);
  trace_->scrollToBottom();
  if (!figures.ok()) ShowMessage(this, DisplayText(figures.error().message));
}

void StatsWindow::Print(QPageLayout::Orientation orientation) {
  // Each print button hides the other one while the window's image is taken.
  QToolButton* other = orientation == QPageLayout::Portrait ? landscape_ : portrait_;
  PrintWithout(this, orientation, context_.PrintTargetFor(objectName()), {other});
}

}  // namespace datehunt
