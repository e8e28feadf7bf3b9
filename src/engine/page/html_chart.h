// The bar charts of the assessment page, as inline SVG with a text alternative.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace datehunt {

struct ChartBar {
  std::string label;
  uint64_t value = 0;
  std::string shown;  // the value as the bar's label says it
  std::string href;
  std::string title = {};  // the bar's tooltip before its value; empty: its label
};

// A horizontal bar chart onto OUT: the title, the bars with their labels, the value axis (from 0
// to MAX_VALUE, its end labelled MAX_LABEL) with its label AXIS, and a text alternative listing
// every bar. ID names the SVG element. With LINKS_BESIDE the bars are no links: the chart is an
// image that scales to the width it is given, and a table after it lists every bar with its link
// (a link inside an image is out of reach of a screen reader).
void AppendBarChart(std::string& out, std::string_view id, std::string_view title,
                    std::string_view axis, const std::vector<ChartBar>& bars, uint64_t max_value,
                    std::string_view max_label, bool links_beside = false);

}  // namespace datehunt
