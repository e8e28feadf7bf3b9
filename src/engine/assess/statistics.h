// The statistics run (CALCULATE): totals of scanstat.txt, the cost estimate from three cost
// factors, the printable statprt.txt, the comma-delimited statprt.csv and the LIST2 trace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/shell/result.h"

namespace datehunt {

inline constexpr std::string_view kStatsInputMissing =
    "scanstat.txt input file is missing. Ending Run.";

// The three cost factors as the statistics window's fields hold them.
struct CostFactors {
  uint64_t cost_per_line_cents = 110;  // cost to fix one line, in hundredths: 1.10
  uint64_t hourly_rate = 33;           // cost of one programmer hour
  uint64_t hours_per_year = 2000;      // programmer hours per year
};

// The figures of one calculation, from the true totals (nothing cut to a field's width).
struct StatisticsFigures {
  uint64_t files = 0;                 // counted records
  uint64_t total_lines = 0;           // lines of all counted files
  uint64_t total_hits = 0;            // hits of all counted files
  uint64_t date_refs = 0;             // the lines of code to change
  uint64_t total_cost = 0;            // their cost in whole units, rounded half up
  uint64_t job_hours_hundredths = 0;  // hours of work; 0 when the hourly rate is 0
  uint64_t job_hours_whole = 0;       // the whole hours, fraction dropped
  uint64_t man_years_e4 = 0;          // man-years in ten-thousandths; 0 when hours per year is 0
};

// The estimate from the totals: cost = refs x cost per line rounded half up; hours = cost / rate
// taken to 3 decimals, then rounded half up to 2; man-years = whole hours / hours per year,
// truncated to 4 decimals.
StatisticsFigures Estimate(uint64_t total_lines, uint64_t total_hits, const CostFactors& factors);

// The three lines of the estimate (T3 cost, T4 hours, T5 man-years) for FIGURES.
std::string CostLine(const StatisticsFigures& figures, const CostFactors& factors);
std::string HoursLine(const StatisticsFigures& figures, const CostFactors& factors);
std::string ManYearsLine(const StatisticsFigures& figures, const CostFactors& factors);

// The LIST2 line of one file or of the totals: "# lines ", the lines, "      # matches ", the
// hits, two blanks, NAME in 50 characters, two blanks (92 characters while the figures fit).
std::string ListLine(uint64_t lines, uint64_t hits, std::string_view name);

// Receives the LIST2 lines of a calculation in order.
class StatisticsObserver {
 public:
  virtual ~StatisticsObserver() = default;
  virtual void ListLine(std::string_view line) { (void)line; }
};

struct StatisticsRequest {
  std::string data_dir;  // folder of scanstat.txt and of the two reports
  CostFactors factors;
};

// CALCULATE: reads scanstat.txt once, streaming, and replaces statprt.txt and statprt.csv. When
// scanstat.txt cannot be opened the error is kStatsInputMissing and no file is touched; the LIST2
// lines before the open have been sent.
Result<StatisticsFigures> CalculateStatistics(const StatisticsRequest& request,
                                              StatisticsObserver& observer);

}  // namespace datehunt
