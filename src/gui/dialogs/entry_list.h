// The list box of the set-up windows: each item shows one list-file line, and the line's bytes
// are kept unchanged behind it, so that a list loaded and saved again gives back the same lines.
#pragma once

#include <QListWidget>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace datehunt {

class EntryList : public QListWidget {
  Q_OBJECT

 public:
  EntryList(const char* name, QWidget* parent);

  // ListAdd: LINE at the end of the list.
  void Append(std::string_view line);
  // ListLoad: the lines of the list file at PATH at the end of the list, in file order; a missing
  // file adds nothing.
  void AppendFile(const std::string& path);
  // The list file of the window at PATH as it is when the window opens: its lines are appended
  // when SHOW is set, and kept, so that SaveList can tell whether another run changed the file.
  void OpenFile(const std::string& path, bool show);
  const std::optional<std::vector<std::string>>& on_disk() const { return on_disk_; }
  // ListRemove at the selected line; with no line selected nothing is removed. The selection is
  // cleared afterwards, so a second press needs a new choice.
  void RemoveSelected();
  // The whole lines, in list order.
  std::vector<std::string> Lines() const;

 private:
  friend bool SaveList(QWidget* parent, EntryList& list, const std::string& path);
  std::optional<std::vector<std::string>> on_disk_;
};

// ListSave: replaces the list file at PATH with the lines of LIST, under the data directory's
// lock. When another run changed the file since the window opened, a box says so and offers to
// keep the entries that run added too. When the save fails (the directory stayed busy, say) the
// previous file stays whole, a message box over PARENT says so, and the result is false.
bool SaveList(QWidget* parent, EntryList& list, const std::string& path);

}  // namespace datehunt
