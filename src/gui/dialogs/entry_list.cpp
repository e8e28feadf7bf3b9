#include "gui/dialogs/entry_list.h"

#include <QByteArray>
#include <filesystem>

#include "engine/shell/list_file.h"
#include "gui/shell/forms.h"

namespace datehunt {
namespace {

// The item role that keeps the line's bytes behind its display text.
constexpr int kLineRole = Qt::UserRole;

}  // namespace

EntryList::EntryList(const char* name, QWidget* parent) : QListWidget(parent) {
  setObjectName(name);
  setFont(FixedFont());
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
}

void EntryList::Append(std::string_view line) {
  auto* item = new QListWidgetItem(DisplayText(line));
  item->setData(kLineRole, QByteArray(line.data(), static_cast<qsizetype>(line.size())));
  addItem(item);
}

void EntryList::AppendFile(const std::string& path) {
  setUpdatesEnabled(false);
  for (const std::string& line : ReadListFile(path)) Append(line);
  setUpdatesEnabled(true);
}

void EntryList::RemoveSelected() {
  const QList<QListWidgetItem*> chosen = selectedItems();
  if (chosen.isEmpty()) return;
  delete takeItem(row(chosen.front()));
  clearSelection();
  setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

std::vector<std::string> EntryList::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(count()));
  for (int k = 0; k < count(); ++k)
    lines.push_back(item(k)->data(kLineRole).toByteArray().toStdString());
  return lines;
}

bool SaveList(QWidget* parent, const EntryList& list, const std::string& path) {
  const Status saved = WriteListFile(path, list.Lines());
  if (saved) return true;
  const QString name = DisplayText(std::filesystem::path(path).filename().string());
  ShowMessage(parent,
              QString("%1 could not be saved: %2\nThe previous %1 is unchanged; the list stays "
                      "open so that nothing is lost.")
                  .arg(name, DisplayText(saved.error().message)));
  return false;
}

}  // namespace datehunt
