// The drive, directory and file boxes with which a window picks a file: a drive box lists the
// roots of the mounted volumes, a directory box moves through folders (and moves the program's
// current directory with it), a file box lists the files of one folder that match a pattern.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QString>

class QLabel;

namespace datehunt {

class DriveBox : public QComboBox {
  Q_OBJECT

 public:
  DriveBox(const char* name, QWidget* parent);
  // The root of the drive shown (DriveGet, without the label that follows it).
  QString Drive() const;

 signals:
  // The user picked another drive.
  void DriveChanged(const QString& root);
};

class DirBox : public QListWidget {
  Q_OBJECT

 public:
  DirBox(const char* name, QWidget* parent);
  // Moves to PATH: a drive root, a directory (relative names against the current one) or ".."
  // (one level up, staying at a root). The directory becomes the program's current directory.
  // False, and nothing moves, when it cannot be entered. Emits no Moved.
  bool SetPath(const QString& path);
  // The absolute path of the directory shown.
  QString Path() const { return path_; }
  // Moves into the entry at ROW as the user does, and emits Moved.
  void Enter(int row);
  // A label named NAME that shows the folder this box is in as it moves: elided in the middle,
  // whole in its tooltip.
  QLabel* MakePathLabel(const char* name, QWidget* parent);

 signals:
  // The user moved into ENTRY, a directory name or ".." (DirGetEntry).
  void Moved(const QString& entry);
  // The box now shows the folder PATH (native separators), however it got there.
  void PathChanged(const QString& path);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Refresh();

  QString path_;
};

class FileBox : public QListWidget {
  Q_OBJECT

 public:
  FileBox(const char* name, QWidget* parent);
  void SetPath(const QString& directory);
  // A wildcard pattern of up to 12 characters; "*.*" lists every file.
  void SetPattern(const QString& pattern);
  QString Path() const { return path_; }
  QString Pattern() const { return pattern_; }
  // The selected file's name without its directory, or an empty text.
  QString Selected() const;
  int FileCount() const { return count(); }
  // The name of the Nth file, N from 1.
  QString FileItemAt(int n) const;

 signals:
  // The user double-clicked a file (or pressed Return on it).
  void Picked(const QString& name);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Refresh();

  QString path_;
  QString pattern_ = QStringLiteral("*.*");
};

}  // namespace datehunt
