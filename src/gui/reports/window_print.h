// The print buttons of the report windows: the window's image is printed while the print buttons
// are hidden, so that they do not appear on paper, and the user learns where the print went.
#pragma once

#include <QPageLayout>
#include <initializer_list>

#include "gui/shell/forms.h"

class QToolButton;
class QWidget;

namespace datehunt {

// An image button with the shipped PICTURE (PORT.BMP, LAND.BMP) and object name NAME.
QToolButton* MakePictureButton(const char* name, const QString& picture, const QString& caption);

// Hides HIDDEN, prints WINDOW in ORIENTATION to TARGET, shows HIDDEN again. A failure is shown
// in a message box; a print that went to a PDF says where in a box that does not block.
PrintResult PrintWithout(QWidget* window, QPageLayout::Orientation orientation,
                         const PrintTarget& target, std::initializer_list<QWidget*> hidden);

}  // namespace datehunt
