// datehunt-tour DIR: the windowed program on a guided tour that saves a picture of every window
// into DIR (tools/screenshots). A tool for the documentation, not part of the product.
#include <QApplication>
#include <cstdio>

#include "engine/shell/data_dir.h"
#include "gui/app/forms.h"
#include "gui/app/gui_context.h"
#include "gui/app/main_window.h"
#include "tools/datehunt_tour/screenshot_tour.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() != 2 || args[1].isEmpty()) {
    std::fprintf(stderr, "usage: datehunt-tour DIR\n");
    return 2;
  }
  QApplication::setApplicationName(QStringLiteral("DATEHUNT"));
  QApplication::setWindowIcon(datehunt::WindowIcon());

  datehunt::Result<datehunt::DataDir> data_dir = datehunt::PrepareDataDir(
      datehunt::DataDirPath(), datehunt::FindShippedDir(datehunt::CurrentExecutable()));
  if (!data_dir.ok()) {
    datehunt::ShowMessage(nullptr, QString::fromStdString(data_dir.error().message));
    return 1;
  }
  datehunt::GuiContext context(std::move(data_dir.value()));
  datehunt::MainWindow window(context);
  window.show();
  (new datehunt::ScreenshotTour(window, args[1]))->Start();
  return app.exec();
}
