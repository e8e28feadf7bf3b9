/*
 * Builds the picture buttons of the report windows and prints a window's image with chosen widgets
 * left out.
 */
#include "gui/reports/window_print.h"

#include <QToolButton>

namespace datehunt {

QToolButton* MakePictureButton(const char* name, const QString& picture, const QString& caption) {
  auto* button = new QToolButton;
  button->setObjectName(QString::fromLatin1(name));
  const QPixmap image = ShippedPicture(picture);
  if (image.isNull()) {
    button->setText(caption);
  } else {
    button->setIcon(QIcon(image));
    // Bounds each side separately and never enlarges: 64 by 40 becomes 48 by 40.
    button->setIconSize(image.size().boundedTo(QSize(48, 48)));
  }
  button->setToolTip(caption);
  button->setAccessibleName(caption);
  return button;
}

PrintResult PrintWithout(QWidget* window, QPageLayout::Orientation orientation,
                         const PrintTarget& target, std::initializer_list<QWidget*> hidden) {
  // PrintWindow has to run inside the callback, because it grabs the window as it looks while the
  // widgets are hidden.
  return PrintAndConfirm(window, hidden, [&] { return PrintWindow(window, orientation, target); });
}

}  // namespace datehunt
