// Benchmark of the main window's "&Results" on a large scan report: the time from the command to
// the filled list, the time until the list has been painted at its last line, and the time a
// double-click on the last hit line takes to find its file. Run through bench/list1_results.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <cstdio>
#include <string>

#include "engine/reports/scan_report.h"
#include "engine/shell/data_dir.h"
#include "gui/app/gui_context.h"
#include "gui/app/main_window.h"
#include "gui/reports/results.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: list1_results DATA_DIR (a data directory with scanprt.txt)\n");
    return 2;
  }
  datehunt::GuiContext context{datehunt::DataDir(argv[1])};
  datehunt::MainWindow window(context);
  window.show();
  QApplication::processEvents();
  auto* results = window.findChild<QAction*>(QStringLiteral("MENU17"));
  if (results == nullptr) return 1;

  QElapsedTimer clock;
  clock.start();
  results->trigger();
  const qint64 loaded = clock.elapsed();
  window.list()->scrollToBottom();
  window.list()->viewport()->repaint();
  QApplication::processEvents();
  const qint64 shown = clock.elapsed();

  const std::vector<std::string>& lines = window.list()->lines()->lines();
  size_t last_hit = lines.size();
  while (last_hit > 0 && !datehunt::IsHitLine(lines[last_hit - 1])) --last_hit;
  clock.restart();
  const bool picked = last_hit > 0 && datehunt::PickHit(lines, last_hit - 1).has_value();
  const qint64 pick = clock.elapsed();

  QTextStream(stdout) << "lines " << window.list()->ListCount() << " loaded_ms " << loaded
                      << " shown_ms " << shown << " pick_ms " << pick << " picked "
                      << (picked ? 1 : 0) << "\n";
  return window.list()->ListCount() > 0 && picked ? 0 : 1;
}
