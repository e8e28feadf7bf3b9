// DHEXPORT "DATEHUNT Export Dialog": the spreadsheet program's path, kept in export.txt on every
// change, and four buttons that start it on one of the comma-delimited reports.
#pragma once

#include <QDialog>
#include <string_view>

#include "gui/app/gui_context.h"

class QLabel;
class QLineEdit;

namespace datehunt {

// The program field's text when export.txt does not exist yet.
#ifdef _WIN32
inline constexpr std::string_view kDefaultExportProgram = "c:\\office\\exel.exe";
#else
inline constexpr std::string_view kDefaultExportProgram = "xdg-open";
#endif

class ExportDialog : public QDialog {
  Q_OBJECT

 public:
  ExportDialog(GuiContext& context, QWidget* parent);

 private:
  // Starts the program of EDIT1 on REPORT of the data directory and says on the status line how
  // that went, once the program has been watched for a moment; MADE_BY names the command that
  // writes the report.
  void Export(std::string_view report, std::string_view made_by);

  GuiContext& context_;
  QLineEdit* program_ = nullptr;  // EDIT1
  QLabel* status_ = nullptr;
  int starts_ = 0;  // exports started in this opening; the last one reports
};

}  // namespace datehunt
