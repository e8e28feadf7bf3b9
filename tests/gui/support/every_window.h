// Every window of the program, each made over a test's own data directory: what the tests of
// all windows at once (names, screen sizes) open one after another.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "gui/reports/xref_window_support.h"
#include "gui/support/gui_test_support.h"

namespace datehunt::test {

struct WindowCase {
  const char* name;  // the window's name, as the tests trace it
  std::function<std::unique_ptr<QWidget>(GuiHome&)> make;
};

// Each window, in the order the program offers them; the report windows open on a run over
// REPORT, the warnings window names REPORT's first file as a copybook not found.
std::vector<WindowCase> EveryWindow(const std::vector<ReportFile>& report);

}  // namespace datehunt::test
