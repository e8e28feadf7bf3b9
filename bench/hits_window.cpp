// Benchmark of the Hits window on a large scan report: the time from opening the window to its
// first painting, the time to expand and paint the last file at its last hit, and the time a
// filter and a sort by hit count take. Run through bench/hits_window.
#include "gui/reports/hits_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTextStream>
#include <QTreeView>
#include <cstdio>

#include "engine/shell/data_dir.h"
#include "gui/app/gui_context.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: hits_window DATA_DIR (a data directory with scanprt.txt)\n");
    return 2;
  }
  datehunt::GuiContext context{datehunt::DataDir(argv[1])};

  QElapsedTimer clock;
  clock.start();
  datehunt::HitsWindow window(context, nullptr, [](QWidget*) { return 0; });
  window.show();
  auto* tree = window.findChild<QTreeView*>(QStringLiteral("TREE1"));
  if (tree == nullptr || tree->model() == nullptr) return 1;
  tree->viewport()->repaint();
  QApplication::processEvents();
  const qint64 opened = clock.elapsed();

  QAbstractItemModel* model = tree->model();
  const int files = model->rowCount();
  if (files == 0) return 1;
  clock.restart();
  const QModelIndex last_file = model->index(files - 1, 0);
  tree->expand(last_file);
  const QModelIndex last_hit = model->index(model->rowCount(last_file) - 1, 0, last_file);
  tree->scrollTo(last_hit);
  tree->viewport()->repaint();
  QApplication::processEvents();
  const qint64 last = clock.elapsed();

  clock.restart();
  window.findChild<QLineEdit*>(QStringLiteral("EDIT1"))->setText(QStringLiteral("1"));
  tree->viewport()->repaint();
  const qint64 filtered = clock.elapsed();
  window.findChild<QLineEdit*>(QStringLiteral("EDIT1"))->clear();
  clock.restart();
  tree->header()->setSortIndicator(1, Qt::DescendingOrder);
  tree->viewport()->repaint();
  const qint64 sorted = clock.elapsed();

  uint64_t hits = 0;
  for (int row = 0; row < files; ++row)
    hits += static_cast<uint64_t>(model->rowCount(model->index(row, 0)));
  QTextStream(stdout) << "files " << files << " hits " << hits << " opened_ms " << opened
                      << " last_hit_ms " << last << " filter_ms " << filtered << " sort_ms "
                      << sorted << "\n";
  return 0;
}
