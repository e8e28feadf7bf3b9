// The windowed program: prepares the data directory and opens the main window.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstring>

#include "engine/shell/data_dir.h"
#include "gui/shell/forms.h"
#include "gui/shell/gui_context.h"
#include "gui/shell/main_window.h"

namespace {

constexpr char kUsage[] =
    "usage: datehunt [--help | --version] [Qt options]\n\n"
    "Opens the DATEHUNT main window: search terms, files to scan, options, the scan and its\n"
    "reports. The data directory is $DATEHUNT_HOME, else $HOME/datehunt; `dhbatch` runs the\n"
    "same jobs from the command line.\n\n"
    "Options:\n"
    "  --help     show this help and exit\n"
    "  --version  print the name and version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before any window system is opened, so that they work without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("datehunt %s\n", DH_VERSION);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
    }
  }
  QApplication app(argc, argv);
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
  return app.exec();
}
