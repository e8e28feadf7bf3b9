/*
 * Fills the summary table once, in the constructor: the shared record count sets how many rows are
 * read and shown, summary.txt supplies them, and a note appears below when there are more records
 * than the table can hold.
 */
#include "gui/reports/summary_window.h"

#include "engine/shell/data_dir.h"

namespace datehunt {
namespace {

// N with a comma between each group of three digits: 6,009.
QString GroupedNumber(uint64_t n) {
  QString digits = QString::number(n);
  // Works from the right, so an insertion never shifts the positions still to come: 1234567 gets a
  // comma at 4, then at 1. Stopping at 0 keeps 123 free of a leading comma.
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, u',');
  return digits;
}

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
  const uint64_t records = SummaryRecordCount(context.data_dir.File(kSummaryFile), save_count);
  if (records > kMaxTableRows) {
    ShowNote(QStringLiteral("%1 of %2 rows; the whole summary is in sumprt.txt")
                 .arg(GroupedNumber(kMaxTableRows), GroupedNumber(records)));
  }
}

}  // namespace datehunt
