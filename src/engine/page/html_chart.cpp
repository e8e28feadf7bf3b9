/*
 * Writes one bar chart as a figure: a caption, an inline SVG and, on request, a table of the same
 * bars. The SVG is drawn top down, a row of label, bar and value for each bar, then the two axis
 * lines and their texts below the last row. Positions come from the number of bars and a few fixed
 * sizes, so a longer list makes the chart higher but not wider.
 */
#include "engine/page/html_chart.h"

#include <algorithm>

#include "engine/page/html_text.h"

namespace datehunt {

void AppendBarChart(std::string& out, std::string_view id, std::string_view title,
                    std::string_view axis, const std::vector<ChartBar>& bars, uint64_t max_value,
                    std::string_view max_label, bool links_beside) {
  constexpr int kLabelWidth = 190;
  constexpr int kPlotWidth = 300;
  constexpr int kBarHeight = 18;
  constexpr int kGap = 4;
  // A row takes 18 + 4 = 22 units and the axis with its texts 44 more, so 20 bars make 20 * 22 +
  // 44 = 484; the width stays 190 + 300 + 80 = 570.
  const int height = static_cast<int>(bars.size()) * (kBarHeight + kGap) + 44;
  const int width = kLabelWidth + kPlotWidth + 80;
  out += links_beside ? "<figure class=\"chart\"><figcaption id=\"" + std::string(id) + "-t\">"
                      : "<figure><figcaption id=\"" + std::string(id) + "-t\">";
  AppendHtml(out, title);
  // The caption and the description are referred to by ids made from ID, so two charts on one page
  // need different ones.
  out += "</figcaption>\n<svg id=\"" + std::string(id) + "\" role=\"img\" aria-labelledby=\"" +
         std::string(id) + "-t " + std::string(id) + "-d\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
         " " + std::to_string(height) + "\">";
  out += "<title>";
  AppendHtml(out, title);
  out += "</title><desc id=\"" + std::string(id) + "-d\">";
  if (bars.empty()) out += "No data.";
  for (size_t i = 0; i < bars.size(); ++i) {
    if (i > 0) out += "; ";
    AppendHtml(out, bars[i].label);
    out += ": ";
    AppendHtml(out, bars[i].shown);
  }
  out += "</desc>";
  // Keeps the division below from dividing by zero when MAX_VALUE is 0.
  const uint64_t top = std::max<uint64_t>(max_value, 1);
  for (size_t i = 0; i < bars.size(); ++i) {
    const int y = static_cast<int>(i) * (kBarHeight + kGap) + 4;
    // Scaled and rounded down: 45 with a top of 90 gives 45 * 300 / 90 = 150. A width of 0 is
    // drawn as 1 below, so a small value still shows.
    const int w = static_cast<int>(bars[i].value * kPlotWidth / top);
    std::string label = bars[i].label;
    // A long label loses its start, not its end: an ellipsis and the last 27 bytes remain. The
    // description above holds it in full.
    if (label.size() > 28) label = "\xE2\x80\xA6" + label.substr(label.size() - 27);
    const bool link = !bars[i].href.empty() && !links_beside;
    if (link) out += "<a href=\"" + bars[i].href + "\" class=\"bar-link\">";
    if (links_beside && !bars[i].href.empty()) {
      out += "<g class=\"bar-link\" data-href=\"";
      AppendHtml(out, bars[i].href);
      out += "\">";
    }
    out += "<text x=\"" + std::to_string(kLabelWidth - 6) + "\" y=\"" +
           std::to_string(y + kBarHeight - 5) + "\" text-anchor=\"end\">";
    AppendHtml(out, label);
    out += "</text><rect class=\"bar\" x=\"" + std::to_string(kLabelWidth) + "\" y=\"" +
           std::to_string(y) + "\" width=\"" + std::to_string(std::max(w, 1)) + "\" height=\"" +
           std::to_string(kBarHeight) + "\"><title>";
    AppendHtml(out, (bars[i].title.empty() ? bars[i].label : bars[i].title) + ": " + bars[i].shown);
    out += "</title></rect><text x=\"" + std::to_string(kLabelWidth + std::max(w, 1) + 4) +
           "\" y=\"" + std::to_string(y + kBarHeight - 5) + "\">";
    AppendHtml(out, bars[i].shown);
    out += "</text>";
    if (link) out += "</a>";
    if (links_beside && !bars[i].href.empty()) out += "</g>";
  }
  // The last bar ends at bars * 22, so the axis lies 6 below it; the lowest text, at bars * 22 +
  // 38, still fits the height.
  const int axis_y = static_cast<int>(bars.size()) * (kBarHeight + kGap) + 6;
  out += "<line class=\"axis\" x1=\"" + std::to_string(kLabelWidth) + "\" y1=\"2\" x2=\"" +
         std::to_string(kLabelWidth) + "\" y2=\"" + std::to_string(axis_y) + "\"/>";
  out += "<line class=\"axis\" x1=\"" + std::to_string(kLabelWidth) + "\" y1=\"" +
         std::to_string(axis_y) + "\" x2=\"" + std::to_string(kLabelWidth + kPlotWidth) +
         "\" y2=\"" + std::to_string(axis_y) + "\"/>";
  out += "<text x=\"" + std::to_string(kLabelWidth) + "\" y=\"" + std::to_string(axis_y + 14) +
         "\">0</text>";
  out += "<text x=\"" + std::to_string(kLabelWidth + kPlotWidth) + "\" y=\"" +
         std::to_string(axis_y + 14) + "\" text-anchor=\"end\">";
  AppendHtml(out, max_label);
  out += "</text><text x=\"" + std::to_string(kLabelWidth + kPlotWidth / 2) + "\" y=\"" +
         std::to_string(axis_y + 32) + "\" text-anchor=\"middle\">";
  AppendHtml(out, axis);
  out += "</text></svg>";
  if (links_beside) {
    out +=
        "<details class=\"chart-table\"><summary>The chart as a table</summary><table><thead><tr>"
        "<th scope=\"col\">Bar</th><th scope=\"col\" class=\"n\">";
    AppendHtml(out, axis);
    out += "</th></tr></thead><tbody>";
    for (const ChartBar& bar : bars) {
      out += "<tr><td>";
      // A bar without href is listed as plain text; the test is made again after the label so that
      // the link is closed only when it was opened.
      if (!bar.href.empty()) {
        out += "<a href=\"";
        AppendHtml(out, bar.href);
        out += "\"";
        if (!bar.title.empty()) {
          out += " title=\"";
          AppendHtml(out, bar.title);
          out += "\"";
        }
        out += ">";
      }
      AppendHtml(out, bar.label);
      if (!bar.href.empty()) out += "</a>";
      out += "</td><td class=\"n\">";
      AppendHtml(out, bar.shown);
      out += "</td></tr>";
    }
    out += "</tbody></table></details>";
  }
  out += "</figure>\n";
}

}  // namespace datehunt
