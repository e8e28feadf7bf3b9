// setup: copies the installer from the distribution folder into a temporary directory,
// expanding compressed files, and starts it. Ends with exit code 0 whatever happened.
#include <QApplication>
#include <QFileInfo>
#include <memory>

#include "setup/posix_system.h"
#include "setup/setup_starter.h"
#include "setup/setup_window.h"

int main(int argc, char** argv) {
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
