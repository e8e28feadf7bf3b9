// DHSAMPLE "Boolean Examples": a fixed window that explains AND, OR and NOT with three sample
// records. Nothing in it is computed; it is closed with the window's close box.
#pragma once

#include <QDialog>

namespace datehunt {

class ExamplesWindow final : public QDialog {
  Q_OBJECT

 public:
  explicit ExamplesWindow(QWidget* parent);
};

}  // namespace datehunt
