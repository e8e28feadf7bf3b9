/*
 * Moves list-file lines into the items of a list box and back, and guards the save against another
 * run that wrote the same file. An item carries its line twice, as display text to look at and as
 * raw bytes, and saving reads only the bytes. OpenFile takes a snapshot of the file, and SaveList
 * later compares three states: that snapshot, the file as it is now and the list on screen. A list
 * that never went through OpenFile has no snapshot and is written without that comparison.
 */
#include "gui/dialogs/entry_list.h"

#include <QByteArray>
#include <QMessageBox>
#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/shell/dir_lock.h"
#include "engine/shell/list_file.h"
#include "gui/app/forms.h"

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
  // The QByteArray copies the bytes, so LINE may point into a string that dies right after the
  // call.
  item->setData(kLineRole, QByteArray(line.data(), static_cast<qsizetype>(line.size())));
  addItem(item);
}

void EntryList::AppendFile(const std::string& path) {
  setUpdatesEnabled(false);
  for (const std::string& line : ReadListFile(path)) Append(line);
  setUpdatesEnabled(true);
}

void EntryList::OpenFile(const std::string& path, bool show) {
  std::vector<std::string> lines = ReadListFile(path);
  if (show) {
    setUpdatesEnabled(false);
    for (const std::string& line : lines) Append(line);
    setUpdatesEnabled(true);
  }
  // Set even when SHOW is false and even when there are no lines: an empty snapshot still makes
  // SaveList compare, while an unset one makes it skip the comparison.
  on_disk_ = std::move(lines);
}

void EntryList::RemoveSelected() {
  const QList<QListWidgetItem*> chosen = selectedItems();
  if (chosen.isEmpty()) return;
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete takeItem(row(chosen.front()));
  clearSelection();
  // Qt makes a neighbour current when the current row goes; NoUpdate drops that without touching
  // the selection.
  setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

std::vector<std::string> EntryList::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(count()));
  for (int k = 0; k < count(); ++k)
    lines.push_back(item(k)->data(kLineRole).toByteArray().toStdString());
  return lines;
}

namespace {

// The lines of NOW that are not in BEFORE, each line counted as often as it occurs: what another
// run added to the file.
std::vector<std::string> AddedLines(const std::vector<std::string>& before,
                                    const std::vector<std::string>& now) {
  // With {A, B} before and {A, A, C} now, the first A uses up the old one, so the result is A and
  // C.
  std::multiset<std::string> old(before.begin(), before.end());
  std::vector<std::string> added;
  for (const std::string& line : now) {
    auto it = old.find(line);
    if (it != old.end()) {
      old.erase(it);
    } else {
      added.push_back(line);
    }
  }
  return added;
}

bool KeepOtherEntries(QWidget* parent, const QString& name, size_t count) {
  QMessageBox box(QMessageBox::Question, parent != nullptr ? parent->windowTitle() : name,
                  QString("%1 has changed on disk since this window opened: another run saved it "
                          "with %2 entries that this list does not have.\nKeep those entries "
                          "too?")
                      .arg(name)
                      .arg(count),
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setObjectName(QStringLiteral("CHANGED"));
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace

bool SaveList(QWidget* parent, EntryList& list, const std::string& path) {
  const QString name = DisplayText(std::filesystem::path(path).filename().string());
  auto failed = [&](const Error& error) {
    ShowMessage(parent,
                QString("%1 could not be saved: %2\nThe previous %1 is unchanged; the list stays "
                        "open so that nothing is lost.")
                    .arg(name, DisplayText(error.message)));
    return false;
  };
  // The file is read, compared and written under the lock, so no other run's entry is lost.
  Result<DirLock> lock = LockDataDir(std::filesystem::path(path).parent_path(), kWindowLockWait);
  // The lock object lives until the function returns, so it also spans the question box below.
  if (!lock.ok()) return failed(lock.error());
  std::vector<std::string> lines = list.Lines();
  if (list.on_disk_) {
    Result<std::vector<std::string>> now = LoadListFile(path);
    if (!now.ok()) return failed(now.error());
    if (*now != *list.on_disk_) {
      std::vector<std::string> added = AddedLines(*list.on_disk_, *now);
      // Lines this list already has need no question. With snapshot {A}, file {A, B, C} and list
      // {A, C}, only B is left to ask about. Lines the other run removed are not looked at: the
      // list on screen decides about them.
      std::erase_if(added, [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
      });
      if (!added.empty() && KeepOtherEntries(parent, name, added.size())) {
        for (std::string& line : added) {
          list.Append(line);
          lines.push_back(std::move(line));
        }
      }
    }
  }
  const Status saved = WriteListFile(path, lines);
  if (!saved) return failed(saved.error());
  // The snapshot moves on only after a successful write, so a second save does not take this
  // window's own lines for another run's.
  list.on_disk_ = std::move(lines);
  return true;
}

}  // namespace datehunt
