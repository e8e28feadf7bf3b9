// What every window of the program shares: the one SharedItems record and the data directory,
// created at start and handed to each window by reference.
#pragma once

#include <QString>

#include "engine/dialogs/entry_checks.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/shared_items.h"
#include "engine/source/copybook.h"
#include "engine/source/source_format.h"
#include "gui/app/forms.h"

namespace datehunt {

struct GuiContext {
  explicit GuiContext(DataDir dir) : data_dir(std::move(dir)) {}

  // Full path of NAME in the data directory, as a QString.
  QString File(std::string_view name) const { return QString::fromStdString(data_dir.File(name)); }

  // Where a print of the window NAME goes: the default printer, or NAME.pdf in the data
  // directory when there is none (or when printing to PDF only).
  PrintTarget PrintTargetFor(const QString& name) const {
    return PrintTarget{File((name + QStringLiteral(".pdf")).toStdString()), !print_to_pdf_only};
  }

  DataDir data_dir;
  SharedItems items;
  // How the scan reads its files, set in the Options window beside the comment options and,
  // like them, reset whenever that window opens.
  SourceOptions source;
  // Where the scan finds the copybooks of COPY statements, set and reset with the source options.
  CopybookOptions copybooks;
  // Whether the advanced search window appends the marker line first, kept for the whole
  // program run.
  HeaderPending header_pending;
  // Tests set this so that a print never reaches a real printer.
  bool print_to_pdf_only = false;
};

}  // namespace datehunt
