#include "gui/assess/stats_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/assess/statistics.h"
#include "engine/shell/dir_lock.h"
#include "engine/shell/fixed_text.h"
#include "gui/app/elided_text.h"
#include "gui/reports/window_print.h"

namespace datehunt {
namespace {

// A masked number field that fills from the right as a number is typed, as a calculator does:
// typing 1800 into $99,999 shows $01,800. A digit goes in at the right while the field has room
// for it, Backspace takes the last one out, Delete clears the field; with text selected the
// number typed starts afresh. Other characters are not taken.
class RightFilledField : public QLineEdit {
 public:
  explicit RightFilledField(const char* mask) : mask_(QString::fromLatin1(mask)) {
    // The mask's literals ($ , .) stand where they are and cannot be overtyped.
    setInputMask(mask_);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const QString typed_text = event->text();
    const bool digit = typed_text.size() == 1 && typed_text[0].isDigit();
    const bool editing =
        digit || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (!editing) {
      // Keys that move or leave the field keep their work; other characters are not taken.
      if (typed_text.isEmpty() || !typed_text[0].isPrint() ||
          (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QLineEdit::keyPressEvent(event);
      }
      return;
    }
    QString number = hasSelectedText() ? QString() : Number();
    if (digit && number.size() < Capacity()) number.append(typed_text);
    if (event->key() == Qt::Key_Backspace) number.chop(1);
    if (event->key() == Qt::Key_Delete) number.clear();
    setText(Shown(number));
    setCursorPosition(static_cast<int>(text().size()));
  }

 private:
  qsizetype Capacity() const { return mask_.count(u'9'); }
  // The digits the field holds, without leading zeros.
  QString Number() const {
    QString digits;
    for (const QChar c : text()) {
      if (c.isDigit() && !(digits.isEmpty() && c == u'0')) digits.append(c);
    }
    return digits;
  }
  // The field's text for NUMBER: the mask with NUMBER's digits at the right of its digit
  // positions and zeros before them.
  QString Shown(const QString& number) const {
    const QString digits = number.rightJustified(Capacity(), u'0');
    QString shown;
    qsizetype next = 0;
    for (const QChar c : mask_) shown.append(c == u'9' ? digits[next++] : c);
    return shown;
  }

  QString mask_;
};

QLineEdit* MaskedField(const char* name, const char* mask, const char* initial) {
  auto* field = new RightFilledField(mask);
  field->setObjectName(name);
  field->setText(QString::fromLatin1(initial));
  field->setAlignment(Qt::AlignRight);
  field->setMaximumWidth(field->fontMetrics().horizontalAdvance('M') * 8);
  return field;
}

// Where the name of a file's or the totals' LIST2 line begins: after "# matches ", its figure
// and two blanks. 0 for the other lines.
int NameAt(std::string_view line) {
  constexpr std::string_view kMatches = "# matches ";
  if (!line.starts_with("# lines ")) return 0;
  size_t at = line.find(kMatches);
  if (at == std::string_view::npos) return 0;
  at += kMatches.size();
  while (at < line.size() && line[at] == ' ') ++at;
  while (at < line.size() && ((line[at] >= '0' && line[at] <= '9') || line[at] == ',')) ++at;
  at += 2;
  // Characters, not bytes: the figures are ASCII.
  return at < line.size() ? static_cast<int>(at) : 0;
}

// Appends each LIST2 line of a calculation as it comes. A file's line keeps its figures whole and
// has its name elided in the middle when the list is narrower than the line; the tooltip holds
// the whole line.
class TraceSink : public StatisticsObserver {
 public:
  explicit TraceSink(QListWidget* list) : list_(list) {}
  void ListLine(std::string_view line) override {
    auto* item = new QListWidgetItem(DisplayText(line), list_);
    item->setToolTip(DisplayText(TrimRight(line)));
    if (const int name_at = NameAt(line); name_at > 0) {
      item->setData(ElideMiddleDelegate::kWholeStartRole, name_at);
    }
  }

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

  QPushButton* calculate = MakeButton("C&ALCULATE", "PUSH1", this);
  connect(calculate, &QPushButton::clicked, this, &StatsWindow::Calculate);
  auto* factors = new QHBoxLayout;
  factors->addLayout(form);
  factors->addStretch();
  factors->addWidget(calculate, 0, Qt::AlignBottom);

  trace_ = new QListWidget;
  trace_->setObjectName("LIST2");
  trace_->setAccessibleName("Calculation and results");
  trace_->setFont(FixedFont());
  trace_->setUniformItemSizes(true);
  ElideItemsInTheMiddle(trace_);

  portrait_ = MakePictureButton("IMBTN11", "PORT.BMP", "Print portrait");
  landscape_ = MakePictureButton("IMBTN12", "LAND.BMP", "Print landscape");
  connect(portrait_, &QToolButton::clicked, this, [this] { Print(QPageLayout::Portrait); });
  connect(landscape_, &QToolButton::clicked, this, [this] { Print(QPageLayout::Landscape); });
  QPushButton* exit = MakeButton("E&XIT", "PUSH3", this);
  connect(exit, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(portrait_);
  buttons->addWidget(landscape_);
  buttons->addWidget(MakePrintStatus(this), 1);
  buttons->addWidget(exit);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label4);
  layout->addLayout(factors);
  layout->addWidget(trace_, 1);
  layout->addLayout(buttons);
  SetTabChain({cost_per_line_, hourly_rate_, hours_per_year_, calculate, trace_, portrait_,
               landscape_, exit});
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
