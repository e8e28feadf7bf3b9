// The print buttons of the report windows: the window's image is printed while the print buttons
// are hidden, so that they do not appear on paper, and the status line says where the print went.
#pragma once

#include <QPageLayout>
#include <initializer_list>

#include "gui/app/forms.h"

class QToolButton;
class QWidget;

namespace datehunt {

// An image button with the shipped PICTURE (PORT.BMP, LAND.BMP) and object name NAME.
QToolButton* MakePictureButton(const char* name, const QString& picture, const QString& caption);

// Hides HIDDEN, prints WINDOW in ORIENTATION to TARGET, shows HIDDEN again, and confirms the print
// on the window's status line (PrintAndConfirm).
PrintResult PrintWithout(QWidget* window, QPageLayout::Orientation orientation,
                         const PrintTarget& target, std::initializer_list<QWidget*> hidden);

}  // namespace datehunt
