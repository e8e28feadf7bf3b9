#include "gui/reports/window_print.h"

#include <QMessageBox>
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
    button->setIconSize(image.size().boundedTo(QSize(48, 48)));
  }
  button->setToolTip(caption);
  button->setAccessibleName(caption);
  return button;
}

PrintResult PrintWithout(QWidget* window, QPageLayout::Orientation orientation,
                         const PrintTarget& target, std::initializer_list<QWidget*> hidden) {
  for (QWidget* w : hidden) w->setVisible(false);
  const PrintResult result = PrintWindow(window, orientation, target);
  for (QWidget* w : hidden) w->setVisible(true);
  if (!result.ok) {
    ShowMessage(window, result.error, window->windowTitle());
  } else if (result.where == target.pdf_path) {
    auto* note =
        new QMessageBox(QMessageBox::Information, window->windowTitle(),
                        QStringLiteral("Printed to %1").arg(result.where), QMessageBox::Ok, window);
    note->setObjectName(QStringLiteral("PRINTED"));
    note->setWindowIcon(WindowIcon());
    note->setAttribute(Qt::WA_DeleteOnClose);
    note->open();
  }
  return result;
}

}  // namespace datehunt
