// The windowed program: prepares the data directory and opens the main window.
#include <QApplication>
#include <QMessageBox>

#include "engine/shell/data_dir.h"
#include "gui/shell/forms.h"
#include "gui/shell/gui_context.h"
#include "gui/shell/main_window.h"

// Prepares the data directory, builds the context on it and the main window on the context, then
// runs the event loop. If the directory cannot be prepared, it shows the error and returns 1.
int main(int argc, char** argv) {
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
  // Declared after the context, so it is destroyed before it.
  datehunt::MainWindow window(context);
  window.show();
  return app.exec();
}
