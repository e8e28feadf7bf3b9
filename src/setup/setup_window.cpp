/*
 * Builds the output window from string-table settings and hands it to the caller still hidden;
 * showing it is a separate, later call.
 */
#include "setup/setup_window.h"

#include <QCoreApplication>

#include "setup/setup_strings.h"

namespace datehunt::setup {

QColor SetupTextColor() {
  return ParseColor(SetupString(kTextColorString)).value_or(QColor(0, 255, 255));
}

QColor SetupBackgroundColor() {
  return ParseColor(SetupString(kBackgroundColorString)).value_or(QColor(128, 128, 128));
}

std::unique_ptr<ConsoleWindow> CreateSetupWindow(const QString& title) {
  auto window = std::make_unique<ConsoleWindow>();
  window->setWindowTitle(title);
  window->resize(kSetupWindowWidth, kSetupWindowHeight);
  window->SetTextColor(SetupTextColor());
  window->SetBackgroundColor(SetupBackgroundColor());
  std::string_view face = SetupString(kFontFaceString);
  // The face name is passed with its length because a string_view need not end in a null.
  window->SetConsoleFont(
      ConsoleFont(QString::fromLatin1(face.data(), static_cast<qsizetype>(face.size())),
                  kSetupFontPoints, window->logicalDpiY(), true, true));
  return window;
}

void ShowSetupWindow(ConsoleWindow& window) {
  window.show();
  window.Center();
  // Handles pending events once, since setup's work would otherwise keep the event loop from
  // painting the window.
  QCoreApplication::processEvents();
}

}  // namespace datehunt::setup
