#include "gui/assess/export_dialog.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <vector>

#include "engine/assess/program_launch.h"
#include "engine/shell/list_file.h"
#include "gui/app/program_start.h"

namespace datehunt {
namespace {

struct ExportButton {
  const char* object_name;
  const char* caption;
  std::string_view report;
  std::string_view made_by;  // the command that writes the report
};

constexpr ExportButton kButtons[] = {
    {"PUSH1", "Export &Report", kScanCsvFile, "Scan"},
    {"PUSH2", "Export &XRef", kMapCsvFile, "Cross Reference"},
    {"PUSH3", "Export S&tats", kStatCsvFile, "Statistics"},
    {"PUSH4", "Export S&ummary", kSummaryCsvFile, "Summarize"},
};

}  // namespace

ExportDialog::ExportDialog(GuiContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
  SetUpWindow(this, "DHEXPORT", "DATEHUNT Export Dialog");

  auto* label1 = new QLabel("&Enter name and path of program to export to (exporting .csv file)");
  label1->setObjectName("LABEL1");
  program_ = new QLineEdit;
  program_->setObjectName("EDIT1");
  program_->setAccessibleName(QString(label1->text()).remove(u'&'));
  label1->setBuddy(program_);

  std::string stored;
  program_->setText(DisplayText(ReadFieldFile(context_.data_dir.File(kExportFile), stored)
                                    ? std::string_view(stored)
                                    : kDefaultExportProgram));
  // Saved on every change, so the path is there the next time the dialog opens.
  connect(program_, &QLineEdit::textChanged, this, [this](const QString& text) {
    const Status saved =
        WriteListFile(context_.data_dir.File(kExportFile), {QFile::encodeName(text).toStdString()});
    if (!saved.ok()) status_->setText(DisplayText(saved.error().message));
  });

  auto* buttons = new QGridLayout;
  std::vector<QWidget*> tab_order = {program_};
  int position = 0;
  for (const ExportButton& b : kButtons) {
    QPushButton* button = MakeButton(QString::fromLatin1(b.caption), b.object_name, this);
    connect(button, &QPushButton::clicked, this, [this, &b] { Export(b.report, b.made_by); });
    buttons->addWidget(button, position / 2, position % 2);
    tab_order.push_back(button);
    ++position;
  }

  QPushButton* close = MakeButton("&Close", "PUSH5", this);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  tab_order.push_back(close);

  status_ = new QLabel;
  status_->setObjectName("STATUS");
  status_->setAccessibleName("Status");
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* close_row = new QHBoxLayout;
  close_row->addWidget(status_, 1);
  close_row->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label1);
  layout->addWidget(program_);
  layout->addLayout(buttons);
  layout->addLayout(close_row);
  // Tab order in form order: the program field, the four export buttons, Close.
  for (size_t i = 1; i < tab_order.size(); ++i) setTabOrder(tab_order[i - 1], tab_order[i]);
  SetAccessibleNames(this);
  program_->setFocus();
  setMinimumWidth(program_->fontMetrics().horizontalAdvance(QChar(u'M')) * 48);
}

void ExportDialog::Export(std::string_view report, std::string_view made_by) {
  const std::string path = context_.data_dir.File(report);
  const std::optional<LaunchCommand> command =
      LaunchCommandFor(QFile::encodeName(program_->text()).toStdString(), path);
  if (!command) {
    status_->setText("No program to start: enter its name and path above.");
    return;
  }
  // The program is started on a report that does not exist yet all the same; the user learns
  // here which file it is and which command writes it.
  std::error_code error;
  const bool missing = !std::filesystem::is_regular_file(path, error);
  const QString program = DisplayText(command->program);
  QString missing_text;
  if (missing) {
    missing_text =
        QString(" %1 is missing: run %2 first.").arg(DisplayText(path), DisplayText(made_by));
  }
  // The program is watched for a moment before the line says it started: a program that cannot
  // be started, or that gives up at once, is reported with its own words.
  const QString on = QString("%1 on %2").arg(program, DisplayText(report));
  status_->setText(QString("Starting %1...").arg(on) + missing_text);
  const int start = ++starts_;
  StartAndWatch(*command, this, [this, start, on, program, missing_text](const StartOutcome& how) {
    if (start != starts_) return;  // a later export speaks now
    if (how.ok()) {
      status_->setText(QString("Started %1.").arg(on) + missing_text);
    } else {
      status_->setText(StartFailureText(program, how) +
                       " Check the program's name and path in the field above." + missing_text);
    }
  });
}

}  // namespace datehunt
