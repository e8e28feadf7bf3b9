#include "gui/dialogs/multifile_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "engine/shell/data_dir.h"
#include "engine/shell/listed_names.h"
#include "gui/app/elided_text.h"
#include "gui/app/file_boxes.h"
#include "gui/app/forms.h"
#include "gui/app/gui_context.h"
#include "gui/dialogs/entry_list.h"

namespace datehunt {
namespace {

// Characters of a file name that the file box shows without eliding it.
constexpr int kFileNameWidth = 30;

QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  return label;
}

}  // namespace

MultifileDialog::MultifileDialog(GuiContext& context, QWidget* parent)
    : QDialog(parent), context_(context), entry_directory_(QDir::currentPath()) {
  SetUpWindow(this, "DHFILE", "Multifile Scan");

  drive_ = new DriveBox("DRIVE1", this);
  dir_ = new DirBox("DIR1", this);
  files_ = new FileBox("FILE1", this);
  dir_->setAccessibleName("Folders");
  files_->setAccessibleName("Files");
  auto* done = MakeButton("D&ONE", "PUSH1", this);
  auto* how = MakeLabel("LABEL1",
                        "Double-click on a file on the left to move it to the \"files to scan\" "
                        "box on the right or enter wildcard selection criteria below",
                        this);
  list_ = new EntryList("LIST1", this);
  // The list starts empty and replaces scan.txt; what is in the file now tells DONE whether
  // another run added files meanwhile.
  list_->OpenFile(context_.data_dir.File(kScanListFile), false);
  auto* remove = MakeButton("&DELETE", "PUSH2", this);
  // The folder entered last: a long name is elided in the middle, so that its end shows, with
  // the whole name in its tooltip, instead of widening the window past the screen.
  entered_ = new ElidedLabel(this);
  entered_->setObjectName("LABEL4");
  entered_->SetFullText("Click dir to refresh");
  pattern_ = new QLineEdit(this);
  pattern_->setObjectName("EDIT4");
  pattern_->setPlaceholderText("*.*");
  pattern_->setToolTip("Wildcard of the files listed on the left, for example *.CBL");
  pattern_->setAccessibleName("Wildcard selection");
  auto* add_all = MakeButton("-->", "PUSH3", this);
  subfolders_ = new QCheckBox("Include &subfolders", this);
  subfolders_->setObjectName("CHECK1");
  subfolders_->setToolTip("--> also adds the matching files of every folder below this one");
  add_all->setToolTip("Adds every file listed on the left to the files to scan");
  add_all->setAccessibleName("Add all listed files");
  auto* list_caption = MakeLabel("LABEL5", "&Files to Scan (scan.txt)", this);
  list_caption->setBuddy(list_);
  auto* drive_note = MakeLabel(
      "LABEL6",
      "Note: To change drive highlight drive box and then use keyboard to type drive letter", this);
  auto* remove_all = MakeButton("DELETE &ALL", "PUSH4", this);

  folder_ = new ElidedLabel(this);
  folder_->setObjectName("PATH1");
  folder_->setAccessibleName("Current folder");

  // The file box is wide enough for a file name, the list of files to scan shows each whole path
  // elided in the middle; both keep the whole name in the tooltip (the file box of itself).
  ElideItemsInTheMiddle(list_);
  files_->setMinimumWidth(files_->fontMetrics().horizontalAdvance(QString(kFileNameWidth, u'M')) +
                          files_->verticalScrollBar()->sizeHint().width() +
                          2 * files_->frameWidth());

  auto* left = new QVBoxLayout;
  left->addWidget(folder_);
  left->addWidget(drive_);
  left->addWidget(drive_note);
  left->addWidget(entered_);
  left->addWidget(dir_, 1);
  left->addWidget(files_, 1);
  auto* wildcard = new QHBoxLayout;
  wildcard->addWidget(pattern_);
  wildcard->addWidget(add_all);
  left->addLayout(wildcard);
  left->addWidget(subfolders_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(remove);
  buttons->addWidget(remove_all);
  buttons->addStretch();
  buttons->addWidget(done);
  auto* right = new QVBoxLayout;
  right->addWidget(list_caption);
  right->addWidget(list_, 1);
  skipped_ = MakeLabel("LABEL7", QString(), this);
  skipped_->setAccessibleName("Files not added again");
  right->addWidget(skipped_);
  right->addLayout(buttons);
  auto* layout = new QGridLayout(this);
  layout->addWidget(how, 0, 0, 1, 2);
  layout->addLayout(left, 1, 0);
  layout->addLayout(right, 1, 1);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 2);
  resize(860, 560);

  connect(drive_, &DriveBox::DriveChanged, this, &MultifileDialog::DriveChanged);
  connect(dir_, &DirBox::Moved, this, &MultifileDialog::DirChanged);
  connect(files_, &FileBox::Picked, this, [this](const QString& name) { AddFiles({name}); });
  connect(pattern_, &QLineEdit::textChanged, files_, &FileBox::SetPattern);
  connect(add_all, &QPushButton::clicked, this, &MultifileDialog::AddAllFiles);
  connect(remove, &QPushButton::clicked, list_, &EntryList::RemoveSelected);
  connect(remove_all, &QPushButton::clicked, list_, &EntryList::clear);
  connect(done, &QPushButton::clicked, this, &MultifileDialog::Done);

  // The boxes begin one level above the current directory, as the main window's do.
  dir_->SetPath("..");
  files_->SetPath(dir_->Path());
  ShowFolder();
  SetTabChain(
      {drive_, dir_, files_, pattern_, add_all, subfolders_, list_, remove, remove_all, done});
  SetAccessibleNames(this);
}

MultifileDialog::~MultifileDialog() {
  QDir::setCurrent(entry_directory_);
}

void MultifileDialog::done(int result) {
  QDir::setCurrent(entry_directory_);
  QDialog::done(result);
}

void MultifileDialog::DriveChanged(const QString& root) {
  if (dir_->SetPath(root)) files_->SetPath(dir_->Path());
  ShowFolder();
}

void MultifileDialog::ShowFolder() {
  static_cast<ElidedLabel*>(folder_)->SetFullText(
      QDir::toNativeSeparators(QDir(files_->Path()).absolutePath()));
}

void MultifileDialog::DirChanged(const QString& entry) {
  files_->SetPath(dir_->Path());
  ShowFolder();
  entered_->SetFullText(entry);
}

std::string MultifileDialog::FullPath(const QString& name) const {
  // The file box lists the directory the directory box shows; the path is built from that
  // absolute directory, so it is right at any depth and however the user got there.
  const QString path = QDir::toNativeSeparators(QDir(files_->Path()).absoluteFilePath(name));
  return QFile::encodeName(path).toStdString();
}

void MultifileDialog::AddAllFiles() {
  QStringList names;
  for (int n = 1; n <= files_->FileCount(); ++n) names << files_->FileItemAt(n);
  if (subfolders_->isChecked()) {
    // Below the listed files, those of every subfolder, folder by folder in name order; a link
    // to a folder is not followed, so a link back up cannot make the walk endless.
    const QString pattern = files_->Pattern().trimmed();
    const QStringList filters =
        pattern.isEmpty() || pattern == QLatin1String("*.*") ? QStringList() : QStringList{pattern};
    const QDir top(files_->Path());
    std::function<void(const QString&)> walk = [&](const QString& folder) {
      QDir dir(top.filePath(folder));
      const QStringList subfolders =
          dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                        QDir::Name | QDir::IgnoreCase);
      for (const QString& sub : subfolders) {
        const QString below = folder.isEmpty() ? sub : folder + u'/' + sub;
        QDir inner(top.filePath(below));
        inner.setNameFilters(filters);
        for (const QString& name :
             inner.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase)) {
          names << below + u'/' + name;
        }
        walk(below);
      }
    };
    walk(QString());
  }
  AddFiles(names);
}

void MultifileDialog::AddFiles(const QStringList& names) {
  // scan.txt holds one path per line: a path with a line end in it would stand there as two
  // lines, each naming a file that was never picked. Such files are left out, and the user told.
  QStringList refused;
  // A file listed already is not listed again (a case-blind wildcard and then the same one in
  // other case name the same files); the note under the list says how many were left out.
  ListedNames listed(list_->Lines());
  int skipped = 0;
  for (const QString& name : names) {
    const std::string path = FullPath(name);
    if (path.find_first_of("\r\n") != std::string::npos) {
      refused << name;
      continue;
    }
    if (!listed.Add(path)) {
      ++skipped;
      continue;
    }
    list_->Append(path);
  }
  list_->scrollToBottom();
  skipped_->setText(
      skipped == 0 ? QString()
      : skipped == 1
          ? QStringLiteral("1 file was listed already and is not added again.")
          : QStringLiteral("%1 files were listed already and are not added again.").arg(skipped));
  if (refused.isEmpty()) return;
  QStringList shown;
  for (QString name : refused) {
    name.replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"));
    shown << name;
  }
  ShowMessage(this,
              QStringLiteral("Not added to the files to scan, because a line end in its name "
                             "would break scan.txt:\n") +
                  shown.join(QLatin1Char('\n')),
              windowTitle());
}

void MultifileDialog::Done() {
  if (SaveList(this, *list_, context_.data_dir.File(kScanListFile))) accept();
}

}  // namespace datehunt
