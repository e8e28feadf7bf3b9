// DHSUM "Summary Listing": summary.txt as a table of up to 2000 reported lines in scan order,
// as many as the shared record count says; a double-click opens the file viewer on a line.
#pragma once

#include "gui/reports/hit_table_window.h"

namespace datehunt {

class SummaryWindow : public HitTableWindow {
  Q_OBJECT

 public:
  // Reads summary.txt of CONTEXT's data directory into the table, taking the number of rows from
  // the shared record count. A double-click hands the hit to OPEN_VIEWER; by default that
  // is DHCODE.
  SummaryWindow(GuiContext& context, QWidget* parent, ViewerOpener open_viewer = {});
};

}  // namespace datehunt
