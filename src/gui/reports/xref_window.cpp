/*
 * Fills the cross reference table once, in the constructor; one read of sortmap.txt gives both the
 * rows and the hit count that sizes the table.
 */
#include "gui/reports/xref_window.h"

#include <cstdio>

#include "engine/shell/data_dir.h"

namespace datehunt {
namespace {

constexpr HitTableWindow::Captions kCaptions = {
    "DHXREF",
    "Cross Reference Listing",
    "DATEHUNT XREF ",
    "Found",
    "File Name",
    "Max number of lines displayed in table is 2000. For reports over 2000 lines see mapprt.txt "
    "or mapprt.csv files.",
};

}  // namespace

XrefWindow::XrefWindow(GuiContext& context, QWidget* parent, ViewerOpener open_viewer)
    : HitTableWindow(kCaptions, context,
                     open_viewer ? std::move(open_viewer) : CodeViewerOpener(context), parent) {
  const Result<SortMapTable> table = ReadSortMapTable(context.data_dir.File(kSortMapFile));
  // Standard output gets the same not-found status whatever the failure was; the message over the
  // window carries the reader's own error, and the table stays unfilled.
  if (!table.ok()) {
    std::printf("error is %.*s\n", static_cast<int>(kStatusNotFound.size()),
                kStatusNotFound.data());
    std::fflush(stdout);
    ShowMessageWhenOpen(DisplayText(table.error().message));
    return;
  }
  ShowRows(table->rows, table->hit_records);
}

}  // namespace datehunt
