// DHXREF "Cross Reference Listing": sortmap.txt as a table of up to 2000 hits, sorted by term,
// file name and line number; a double-click opens the file viewer on a hit.
#pragma once

#include "gui/reports/hit_table_window.h"

namespace datehunt {

class XrefWindow : public HitTableWindow {
  Q_OBJECT

 public:
  // Reads sortmap.txt of CONTEXT's data directory into the table. A double-click hands the hit
  // to OPEN_VIEWER; by default that is DHCODE.
  XrefWindow(GuiContext& context, QWidget* parent, ViewerOpener open_viewer = {});
};

}  // namespace datehunt
