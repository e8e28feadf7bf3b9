// The output window as setup prepares it: colours and font from the string table, its size,
// and its place in the middle of the screen.
#pragma once

#include <QColor>
#include <QString>
#include <memory>

#include "setup/console_window.h"

namespace datehunt::setup {

inline constexpr int kSetupWindowWidth = 380;
inline constexpr int kSetupWindowHeight = 125;
inline constexpr int kSetupFontPoints = 16;

// The text and background colours of the string table, or cyan and gray where a string does
// not parse.
QColor SetupTextColor();
QColor SetupBackgroundColor();

// The window configured, not yet shown; TITLE is the program's own file name.
std::unique_ptr<ConsoleWindow> CreateSetupWindow(const QString& title);

// Shows WINDOW, centres it and lets it paint before setup goes on with its work.
void ShowSetupWindow(ConsoleWindow& window);

}  // namespace datehunt::setup
