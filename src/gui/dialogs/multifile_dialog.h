// DHFILE "Multifile Scan": the list of files for a multifile scan, picked through drive,
// directory and file boxes, one by double-click or all that match a wildcard, and saved to
// scan.txt on DONE as native absolute paths.
#pragma once

#include <QDialog>
#include <QStringList>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace datehunt {

class DirBox;
class DriveBox;
class ElidedLabel;
class EntryList;
class FileBox;
struct GuiContext;

class MultifileDialog final : public QDialog {
  Q_OBJECT

 public:
  // Opens with an empty list and the directory box one level above the current directory.
  // CONTEXT must outlive the window.
  MultifileDialog(GuiContext& context, QWidget* parent);
  // The program's current directory is back where it stood before the window opened.
  ~MultifileDialog() override;

  void done(int result) override;

 private:
  void DriveChanged(const QString& root);
  void DirChanged(const QString& entry);
  // The native absolute path of NAME in the directory the file box lists.
  std::string FullPath(const QString& name) const;
  // "-->": every file the file box lists, and with CHECK1 those of every subfolder matching the
  // wildcard.
  void AddAllFiles();
  // Adds the files NAMES of the directory the file box lists, in order; names that cannot stand
  // as one line of scan.txt are refused with a message, files listed already are skipped and
  // counted in LABEL7.
  void AddFiles(const QStringList& names);
  void Done();
  // PATH1 names the folder the file box lists.
  void ShowFolder();

  GuiContext& context_;
  // The current directory when the window opened; the directory box moves it while the window
  // is open, and the main window's single-file name resolves against it once the window closes.
  QString entry_directory_;
  DriveBox* drive_ = nullptr;        // DRIVE1
  DirBox* dir_ = nullptr;            // DIR1
  FileBox* files_ = nullptr;         // FILE1
  EntryList* list_ = nullptr;        // LIST1
  ElidedLabel* entered_ = nullptr;   // LABEL4: the folder entered last, elided in the middle
  QLabel* folder_ = nullptr;         // PATH1: the whole current folder, elided in the middle
  QLineEdit* pattern_ = nullptr;     // EDIT4
  QLabel* skipped_ = nullptr;        // LABEL7: how many files the last add found listed already
  QCheckBox* subfolders_ = nullptr;  // CHECK1: "-->" adds the files of the subfolders too
};

}  // namespace datehunt
