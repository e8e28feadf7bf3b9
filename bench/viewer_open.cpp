// Benchmark of the file viewer on a long file: the time from opening the window on a hit to the
// window painted with the hit line shown. Run through bench/viewer_open.
#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/shell/data_dir.h"
#include "gui/app/gui_context.h"
#include "gui/assess/viewer_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: viewer_open DATA_DIR FILE LINE RUNS\n");
    return 2;
  }
  datehunt::GuiContext context{datehunt::DataDir(argv[1])};
  datehunt::StoreHitPick(context.items, argv[2], argv[3]);
  const int runs = std::max(1, std::atoi(argv[4]));
  std::vector<qint64> opened;
  std::vector<qint64> shown;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer clock;
    clock.start();
    {
      datehunt::ViewerWindow viewer(context, nullptr);
      opened.push_back(clock.elapsed());
      viewer.show();
      viewer.repaint();
      QApplication::processEvents();
      shown.push_back(clock.elapsed());
    }
    QApplication::processEvents();
  }
  std::sort(opened.begin(), opened.end());
  std::sort(shown.begin(), shown.end());
  QTextStream(stdout) << "runs " << runs << " median_opened_ms " << opened[opened.size() / 2]
                      << " median_shown_ms " << shown[shown.size() / 2] << "\n";
  return 0;
}
