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

// Answers --help and --version before any window opens. Returns true when ARGV asked for one.
bool AnswerInformationOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("setup %s\n", DH_VERSION);
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(
          "usage: setup [--help] [--version]\n\n"
          "Copies the installer (INSTALL.EX_ or INSTALL.EXE) and DORNEVAL.INF, DORNEVAL.DLL and\n"
          "DORNEVAL.HLP from the folder setup stands in into the temporary directory ($TEMP,\n"
          "else $TMP, else /tmp), expanding SZDD-compressed files, and starts\n"
          "INSTALL.EXE TEMP/DORNEVAL.INF FOLDER. It shows its progress in a console window and\n"
          "ends with exit status 0 whatever happened.\n\n"
          "Options:\n"
          "  --help     show this help and exit\n"
          "  --version  show the program's name and version and exit\n",
          stdout);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswerInformationOption(argc, argv)) return 0;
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
