// DHWARN "Warnings of the Last Scan": every warning the last scan told (a file not found or not
// read, lines cut, a COPY not followed, a name listed twice), whole, in the order they came.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

namespace datehunt {

class WarningsWindow final : public QDialog {
  Q_OBJECT

 public:
  // WARNINGS as the scan told them; none gives a list that says so.
  WarningsWindow(const std::vector<std::string>& warnings, QWidget* parent);
};

}  // namespace datehunt
