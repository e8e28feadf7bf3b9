/*
 * Fills boxes with drives, folders and files, and turns the user's choice into a signal. No box
 * calls another: the signals carry a choice out, and SetPath brings a new folder in. Both list
 * boxes start at the process's current directory, but only DirBox moves it. Each Refresh empties
 * its list and reads the folder anew, so no item outlives it.
 */
#include "gui/app/file_boxes.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStorageInfo>
#include <algorithm>

#include "engine/shell/previous_files.h"
#include "gui/app/elided_text.h"
#include "gui/app/forms.h"

namespace datehunt {

namespace {

bool IsActivateKey(const QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Roots of the mounted volumes, the system root first; pseudo file systems are left out.
QStringList VolumeRoots() {
  QStringList roots;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady()) continue;
    const QByteArray type = volume.fileSystemType();
    if (type == "proc" || type == "sysfs" || type == "devtmpfs" || type == "devpts" ||
        type.startsWith("cgroup") || type == "securityfs" || type == "debugfs") {
      continue;
    }
    if (!roots.contains(volume.rootPath())) roots << volume.rootPath();
  }
  // The system root is taken out after sorting and put in front, so it stands there once even when
  // no volume reported it: /mnt, /, /home become /, /home, /mnt.
  std::sort(roots.begin(), roots.end());
  const QString system_root = QDir::rootPath();
  roots.removeAll(system_root);
  roots.prepend(system_root);
  return roots;
}

}  // namespace

DriveBox::DriveBox(const char* name, QWidget* parent) : QComboBox(parent) {
  setObjectName(QString::fromLatin1(name));
  const QString current_root = QStorageInfo(QDir::currentPath()).rootPath();
  for (const QString& root : VolumeRoots()) {
    addItem(QDir::toNativeSeparators(root), root);
    if (root == current_root) setCurrentIndex(count() - 1);
  }
  // activated reports the user's choices, the same drive picked again included, but not a
  // setCurrentIndex by the program.
  connect(this, &QComboBox::activated, this, [this](int) { emit DriveChanged(Drive()); });
}

QString DriveBox::Drive() const {
  return currentData().toString();
}

DirBox::DirBox(const char* name, QWidget* parent) : QListWidget(parent) {
  setObjectName(QString::fromLatin1(name));
  setFont(FixedFont());
  ElideItemsInTheMiddle(this);
  path_ = QDir::currentPath();
  Refresh();
  connect(this, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { Enter(row(item)); });
}

bool DirBox::SetPath(const QString& path) {
  // A relative name is taken from path_, and ".." is resolved in the text: /home/data/.. becomes
  // /home.
  const QString target = QDir::cleanPath(QDir(path_).absoluteFilePath(path));
  if (!QFileInfo(target).isDir() || !QDir::setCurrent(target)) return false;
  path_ = QDir::currentPath();
  Refresh();
  return true;
}

void DirBox::Enter(int row) {
  if (row < 0 || row >= count()) return;
  // The name is copied first, because SetPath refreshes the list and deletes the item. PathChanged
  // goes out before Moved.
  const QString entry = item(row)->text();
  if (SetPath(entry)) emit Moved(entry);
}

void DirBox::keyPressEvent(QKeyEvent* event) {
  if (IsActivateKey(event) && currentRow() >= 0) {
    Enter(currentRow());
    return;
  }
  QListWidget::keyPressEvent(event);
}

void DirBox::Refresh() {
  clear();
  const QDir dir(path_);
  // Added by hand, as the listing leaves it out, and before the names, so that it heads the list.
  if (!dir.isRoot()) addItem(QStringLiteral(".."));
  for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                           QDir::Name | QDir::IgnoreCase)) {
    // The previous outputs of a data directory, which a cleaner is removing.
    if (!IsSetAsideFolder(name.toStdString())) addItem(name);
  }
  setToolTip(QDir::toNativeSeparators(path_));
  emit PathChanged(QDir::toNativeSeparators(path_));
}

QLabel* DirBox::MakePathLabel(const char* name, QWidget* parent) {
  auto* label = new ElidedLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  // Named before SetFullText, which would otherwise take the path as the name.
  label->setAccessibleName(QStringLiteral("Current folder"));
  // The constructor's PathChanged went out before this label existed, so the first path is set
  // here.
  label->SetFullText(QDir::toNativeSeparators(path_));
  connect(this, &DirBox::PathChanged, label, &ElidedLabel::SetFullText);
  return label;
}

FileBox::FileBox(const char* name, QWidget* parent) : QListWidget(parent) {
  setObjectName(QString::fromLatin1(name));
  setFont(FixedFont());
  ElideItemsInTheMiddle(this);
  path_ = QDir::currentPath();
  Refresh();
  connect(this, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { emit Picked(item->text()); });
}

void FileBox::SetPath(const QString& directory) {
  // A folder that does not exist gives an empty list.
  path_ = QDir(path_).absoluteFilePath(directory);
  Refresh();
}

void FileBox::SetPattern(const QString& pattern) {
  pattern_ = pattern.left(12);
  Refresh();
}

QString FileBox::Selected() const {
  const QListWidgetItem* item = currentItem();
  return item ? item->text() : QString();
}

QString FileBox::FileItemAt(int n) const {
  // An N of 1 is row 0; an N outside the list finds no item and gives an empty text.
  const QListWidgetItem* entry = item(n - 1);
  return entry ? entry->text() : QString();
}

void FileBox::keyPressEvent(QKeyEvent* event) {
  if (IsActivateKey(event) && currentItem()) {
    emit Picked(currentItem()->text());
    return;
  }
  QListWidget::keyPressEvent(event);
}

void FileBox::Refresh() {
  clear();
  QDir dir(path_);
  // "*.*" is the pattern of every file, also of a name without a dot.
  if (pattern_ != QLatin1String("*.*") && !pattern_.trimmed().isEmpty()) {
    // Matched without regard to case, so *.TXT also finds a.txt. A blank pattern sets no filter
    // and lists every file.
    dir.setNameFilters({pattern_.trimmed()});
  }
  addItems(dir.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase));
}

}  // namespace datehunt
