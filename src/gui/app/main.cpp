// The windowed program: prepares the data directory and opens the main window.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstring>

#include "engine/shell/data_dir.h"
#include "engine/shell/dir_lock.h"
#include "gui/app/forms.h"
#include "gui/app/gui_context.h"
#include "gui/app/main_window.h"

namespace {

// Answers --help and --version before any window system is touched, so they work without a
// display. Returns true when ARGV asked for one of them.
bool AnswerInformationOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("datehunt %s\n", DH_VERSION);
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(
          "usage: datehunt [--help] [--version] [QT OPTIONS]\n\n"
          "Opens the DATEHUNT main window: keep search terms or boolean phrases and a list of\n"
          "files, scan them, and read the scan report, the cross reference, the summary and\n"
          "the statistics with a cost estimate. The data directory is $DATEHUNT_HOME, else\n"
          "$HOME/datehunt; a missing one is created and given the shipped files.\n\n"
          "Options:\n"
          "  --help     show this help and exit\n"
          "  --version  show the program's name and version and exit\n\n"
          "Every other option goes to Qt, for example -platform offscreen or -style fusion.\n",
          stdout);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // A failed write of the answer (a full disk, a closed pipe) is an error, as for dhbatch.
  if (AnswerInformationOption(argc, argv)) {
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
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
  // What an earlier run left part-way is made whole now; when another run holds the directory,
  // that run does it.
  (void)datehunt::LockDataDir(data_dir->root(), std::chrono::milliseconds(0));
  datehunt::GuiContext context(std::move(data_dir.value()));
  datehunt::MainWindow window(context);
  window.show();
  return app.exec();
}
