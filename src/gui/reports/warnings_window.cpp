#include "gui/reports/warnings_window.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include "gui/app/elided_text.h"
#include "gui/app/forms.h"

namespace datehunt {
namespace {

// The warnings' lines, each whole in its tooltip, as the list elides a long one in the middle.
class WarningsModel final : public QStringListModel {
 public:
  using QStringListModel::QStringListModel;
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::ToolTipRole) role = Qt::DisplayRole;
    return QStringListModel::data(index, role);
  }
};

}  // namespace

WarningsWindow::WarningsWindow(const std::vector<std::string>& warnings, QWidget* parent)
    : QDialog(parent) {
  SetUpWindow(this, "DHWARN", QStringLiteral("Warnings of the Last Scan"));
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(warnings.size()));
  for (const std::string& warning : warnings) {
    // Progress lines start with a space to stand apart in LIST1; here each is a line of its own.
    lines << DisplayText(warning).trimmed();
  }
  auto* count = new QLabel(
      warnings.empty()       ? QStringLiteral("The last scan told no warnings.")
      : warnings.size() == 1 ? QStringLiteral("1 warning of the last scan:")
                             : QStringLiteral("%1 warnings of the last scan:").arg(warnings.size()),
      this);
  count->setObjectName(QStringLiteral("LABEL1"));
  auto* list = new QListView(this);
  list->setObjectName(QStringLiteral("LIST1"));
  list->setAccessibleName(QStringLiteral("Warnings"));
  list->setModel(new WarningsModel(lines, list));
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A million lines draw as fast as a few: every row is one line high.
  list->setUniformItemSizes(true);
  // A line longer than the list is elided in the middle, so that a file name's end shows.
  ElideItemsInTheMiddle(list);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  count->setBuddy(list);

  auto* copy = MakeButton(QStringLiteral("C&opy"), "PUSH2", this);
  copy->setToolTip(QStringLiteral("Copies the selected warnings, or all of them, as text"));
  auto* close = MakeButton(QStringLiteral("&Close"), "PUSH1", this);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(copy, &QPushButton::clicked, this, [list, lines] {
    QStringList chosen;
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    for (const QModelIndex& index : selected) chosen << lines.at(index.row());
    QApplication::clipboard()->setText((chosen.isEmpty() ? lines : chosen).join(u'\n'));
  });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(copy);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(count);
  layout->addWidget(list, 1);
  layout->addLayout(buttons);
  SetTabChain({list, copy, close});
  resize(760, 400);
}

}  // namespace datehunt
