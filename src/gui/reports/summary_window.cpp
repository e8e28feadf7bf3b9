#include "gui/reports/summary_window.h"

#include "engine/shell/data_dir.h"

namespace datehunt {
namespace {

constexpr HitTableWindow::Captions kCaptions = {
    "DHSUM",      "Summary Listing", "DATEHUNT SUMMARY", "Line contains (first 56 characters)...",
    "File Name ", nullptr,
};

}  // namespace

SummaryWindow::SummaryWindow(GuiContext& context, QWidget* parent, ViewerOpener open_viewer)
    : HitTableWindow(kCaptions, context,
                     open_viewer ? std::move(open_viewer) : CodeViewerOpener(context), parent) {
  const uint64_t save_count = LineNumberValue(context.items.save_count);
  const Result<std::vector<TableRow>> rows =
      ReadSummaryTable(context.data_dir.File(kSummaryFile), save_count);
  if (!rows.ok()) {
    ShowMessageWhenOpen(DisplayText(rows.error().message));
    return;
  }
  ShowRows(*rows, save_count);
}

}  // namespace datehunt
