// setup: copies the installer from the distribution folder into a temporary directory,
// expanding compressed files, and starts it. Ends with exit code 0 whatever happened.
#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <memory>

#include "setup/posix_system.h"
#include "setup/setup_starter.h"
#include "setup/setup_window.h"

namespace {

constexpr char kUsage[] =
    "usage: setup [--help | --version]\n\n"
    "Copies the installer (INSTALL.EX_ or INSTALL.EXE) and DORNEVAL.INF, DORNEVAL.DLL and\n"
    "DORNEVAL.HLP from the folder setup stands in into the temporary directory ($TEMP, else\n"
    "$TMP, else /tmp), expanding compressed files, and starts the installer.\n\n"
    "Options:\n"
    "  --help     show this help and exit\n"
    "  --version  print the name and version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before any window is opened, so that they work without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("setup %s\n", DH_VERSION);
      return 0;
    }
  }
  QApplication app(argc, argv);
  const QString module = QCoreApplication::applicationFilePath();
  {
    std::unique_ptr<datehunt::setup::ConsoleWindow> window =
        datehunt::setup::CreateSetupWindow(QFileInfo(module).fileName());
    datehunt::setup::ShowSetupWindow(*window);
    datehunt::setup::PosixSystem system(module.toLocal8Bit().toStdString(), window.get());
    datehunt::setup::RunStarter(system, *window);
  }
  return 0;
}
