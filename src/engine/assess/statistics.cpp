/*
 * Reads the scan's counts file record by record, writes a print line, a CSV line and a list line
 * for each counted file, and closes with totals and a cost estimate. CalculateStatistics drives
 * the run: it sums lines and hits, passes the sums to Estimate, and words the result with
 * CostLine, HoursLine and ManYearsLine. Estimate works in whole numbers throughout, in hundredths
 * and ten-thousandths, and EditNumber puts the decimal point in only for display. The two reports
 * and the run record are prepared first and handed to CommitFiles in one call at the end, so an
 * earlier error return never gets to that step.
 */
#include "engine/assess/statistics.h"

#include "engine/assess/pictures.h"
#include "engine/formats/run_record.h"
#include "engine/formats/scanstat_counts.h"
#include "engine/formats/scanstat_layout.h"
#include "engine/formats/whole_names.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/commit_set.h"
#include "engine/shell/csv_field.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"
#include "engine/shell/run_clock.h"

namespace datehunt {

namespace {

// VALUE as at least WIDTH digits with leading zeros: a larger value keeps all its digits.
std::string AtLeastDigits(uint64_t value, size_t width) {
  // Zero counts as no digits here, so WIDTH alone decides and 0 in width 7 is "0000000"; 12345678
  // in width 7 keeps its 8 digits.
  size_t n = 0;
  for (uint64_t v = value; v > 0; v /= 10) ++n;
  return Digits(value, std::max(width, n));
}

// True only when zeros fill the whole text, so a name such as "000" followed by padding blanks
// does not count; an empty text does.
bool IsAllZeroDigits(std::string_view text) {
  return text.find_first_not_of('0') == std::string_view::npos;
}

// A statprt.csv line of FIELDS, each as it is (the estimate lines keep their blanks), then the
// empty last field.
std::string CsvLine(std::initializer_list<std::string_view> fields) {
  return CsvRow(fields, CsvText::kVerbatim);
}

std::string FigureLine(std::string_view label, uint64_t lines, bool with_hits, uint64_t hits) {
  std::string line = Fit(label, 52);
  line.append(EditNumber(lines, "ZZZZZZZZZ", true));
  if (with_hits) line.append(EditNumber(hits, "ZZZZZZ9"));
  return line;
}

// VALUE x SCALE / DIVISOR, fraction dropped, without forming VALUE x SCALE: exact for every value
// whose result fits, where the plain product would wrap.
uint64_t ScaledQuotient(uint64_t value, uint64_t scale, uint64_t divisor) {
  // DIVISOR must not be 0. For 2500 x 10000 / 2000 the whole part gives 1 x 10000 and the rest 500
  // x 10000 / 2000 = 2500, together 12500.
  return value / divisor * scale + value % divisor * scale / divisor;
}

}  // namespace

// With the default factors, 1234 hits cost 12 x 110 + (34 x 110 + 50) / 100 = 1320 + 37 = 1357. At
// 33 an hour that is 41 hours and 4 left over, 121 thousandths, so 4112 hundredths. The 41 whole
// hours over 2000 a year make 205 ten-thousandths, or 0.0205 man-years.
StatisticsFigures Estimate(uint64_t total_lines, uint64_t total_hits, const CostFactors& factors) {
  StatisticsFigures f;
  f.total_lines = total_lines;
  f.total_hits = total_hits;
  f.date_refs = total_hits;
  // (refs x hundredths + 50) / 100, with refs split into hundreds and the rest.
  f.total_cost = f.date_refs / 100 * factors.cost_per_line_cents +
                 (f.date_refs % 100 * factors.cost_per_line_cents + 50) / 100;
  // A zero rate would divide by zero; skipping the step leaves the hours at 0, and the man-years
  // with them.
  if (factors.hourly_rate != 0) {
    // The whole hours, then the three decimals of the rest, of which the third rounds.
    const uint64_t thousandths = f.total_cost % factors.hourly_rate * 1000 / factors.hourly_rate;
    f.job_hours_hundredths = f.total_cost / factors.hourly_rate * 100 + (thousandths + 5) / 10;
  }
  // The whole hours come from the rounded hundredths, so rounding can carry into them: a cost of
  // 399 at a rate of 200 is 1.995 hours, rounds to 200 hundredths and counts as 2.
  f.job_hours_whole = f.job_hours_hundredths / 100;
  if (factors.hours_per_year != 0)
    f.man_years_e4 = ScaledQuotient(f.job_hours_whole, 10000, factors.hours_per_year);
  return f;
}

// The cost per line goes in as hundredths and always shows its digits, so 110 reads $01.10; a zero
// count or total leaves blanks of the picture's width.
std::string CostLine(const StatisticsFigures& f, const CostFactors& factors) {
  std::string line(5, ' ');
  line.append(EditNumber(f.date_refs, "ZZZ,ZZZ,ZZZ", true));
  line.append(" lines of code x  ");
  line.append(EditNumber(factors.cost_per_line_cents, "$99.99"));
  line.append(" totals a ");
  line.append(EditNumber(f.total_cost, "$$$,$$$,$$$", true));
  line.append(" project.");
  return line;
}

std::string HoursLine(const StatisticsFigures& f, const CostFactors& factors) {
  std::string line(6, ' ');
  line.append(EditNumber(f.total_cost, "$$$,$$$,$$$", true));
  line.append(" divided by ");
  line.append(EditNumber(factors.hourly_rate, "$$$$", true));
  line.append(" is an ");
  line.append(EditNumber(f.job_hours_whole, "ZZZ,ZZZ,ZZZ", true));
  line.append(" hour job. ");
  return line;
}

// The man-years go in as ten-thousandths: 205 shows as .0205 after blanks, since the places left
// of the point are all Z.
std::string ManYearsLine(const StatisticsFigures& f, const CostFactors& factors) {
  std::string line(6, ' ');
  line.append(EditNumber(f.job_hours_whole, "ZZZ,ZZZ,ZZZ", true));
  line.append(" divided by ");
  line.append(EditNumber(factors.hours_per_year, "ZZZZZ", true));
  line.append(" is an ");
  line.append(EditNumber(f.man_years_e4, "Z,ZZZ,ZZZ.9999", true));
  line.append(" man year job.");
  return line;
}

std::string ListLine(uint64_t lines, uint64_t hits, std::string_view name) {
  std::string line = "# lines ";
  line.append(EditNumber(lines, "ZZZ,ZZ9"));
  line.append("      # matches ");
  line.append(EditNumber(hits, "ZZZZZZ9"));
  line.append("  ");
  // The whole name, padded as the 50 characters of a record were.
  const std::string_view whole = TrimRight(name);
  line.append(whole);
  // A name of kNameWidth bytes or more gets no padding and is not cut, so the line simply grows.
  // The test also keeps the unsigned subtraction from wrapping.
  if (whole.size() < scanstat::kNameWidth) line.append(scanstat::kNameWidth - whole.size(), ' ');
  line.append("  ");
  return line;
}

Result<StatisticsFigures> CalculateStatistics(const StatisticsRequest& request,
                                              StatisticsObserver& observer) {
  observer.ListLine("Start Processing");
  observer.ListLine("Output also in statprt.txt");
  observer.ListLine("");
  // The date is checked before it is used for the title, and before any report is created.
  if (Status date = CheckRunDate(); !date.ok()) return date.error();
  const std::string run_date = RunDateYYMMDD();
  DataDir dir(request.data_dir);
  // The input is opened before the reports are created, so a missing scanstat.txt ends the run
  // with neither of them begun.
  LineReader reader(dir.Input(kScanStatsFile));
  if (!reader.ok()) return Error{std::string(kStatsInputMissing)};
  Result<AtomicFile> print = AtomicFile::Create(dir.File(kStatPrintFile));
  if (!print.ok()) return print.error();
  Result<AtomicFile> csv = AtomicFile::Create(dir.File(kStatCsvFile));
  if (!csv.ok()) return csv.error();

  std::string title = "RUN DATE " + run_date;
  title.append(15, ' ').append("DATEHUNT STATISTICAL REPORT");
  print->WriteRecord(title);
  print->WriteRecord("");
  print->WriteRecord(Fit("NAME OF FILE", 52) + "# LINES  # PROBLEMS");
  csv->WriteRecord(CsvLine({"NAME OF FILE", "# LINES", "# HITS"}));

  // The n-th record is the n-th scanned file, whose whole name statprt.csv shows.
  const WholeNames names = WholeNames::Load(request.data_dir);
  uint64_t number = 0;
  uint64_t files = 0;
  uint64_t total_lines = 0;
  uint64_t total_hits = 0;
  std::string_view text;
  std::string record;
  std::string name_field;
  while (reader.Next(text, kRecordWidth)) {
    // Fitting the text to the full record width lets the fixed offsets below be cut from a short
    // line as well. The views taken from the record hold only until the next pass overwrites it.
    record = Fit(text, kRecordWidth);
    const std::string_view r = record;
    const std::string_view name = r.substr(0, scanstat::kNameWidth);
    // The number goes up before the skip below, because whole names are looked up by record
    // position: a blank record must still use up its number or the later files would get the wrong
    // names.
    const uint64_t file_number = number++;
    if (IsBlank(name) || IsAllZeroDigits(name)) continue;
    const StatsCounts counts = ReadStatsCounts(r.substr(scanstat::kLinesAt));
    const uint64_t lines = counts.lines;
    const uint64_t hits = counts.hits;
    const std::string_view whole = names.Resolve(file_number, name, scanstat::kNameWidth);
    // The name as the record holds it, cut before a character that stands across its end when
    // the whole name is known (a record of an older scan cut one in two).
    name_field.clear();
    AppendFitWhole(name_field, whole, scanstat::kNameWidth);
    print->WriteRecord(FigureLine(name_field, lines, true, hits));
    observer.ListLine(ListLine(lines, hits, whole));
    csv->WriteRecord(CsvLine({whole, AtLeastDigits(lines, 7), AtLeastDigits(hits, 7)}));
    ++files;
    total_lines += lines;
    total_hits += hits;
  }
  // The loop's end alone does not tell the end of the file from a failed read, so the error is
  // asked for before the sums are used.
  if (reader.error() != 0) return Error{reader.ErrorText(kScanStatsFile) + ". Ending Run."};

  StatisticsFigures figures = Estimate(total_lines, total_hits, request.factors);
  // Estimate knows nothing of the file count, so it is filled in here.
  figures.files = files;
  print->WriteRecord("");
  print->WriteRecord(FigureLine("Totals", total_lines, true, total_hits));
  observer.ListLine(ListLine(total_lines, total_hits, "Totals"));
  csv->WriteRecord(
      CsvLine({"TOTALS", AtLeastDigits(total_lines, 9), AtLeastDigits(total_hits, 9)}));
  // No hits column is wanted on this line, so the 0 passed for it is ignored.
  print->WriteRecord(FigureLine("Total matches", figures.date_refs, false, 0));
  csv->WriteRecord(CsvLine({"TOTAL DATE REFERENCES", AtLeastDigits(figures.date_refs, 7)}));
  const std::string cost = CostLine(figures, request.factors);
  const std::string hours = HoursLine(figures, request.factors);
  const std::string man_years = ManYearsLine(figures, request.factors);
  // The pairs hold references to the three strings, so these need to be named variables that
  // outlive the loop.
  for (const auto& [label, line] :
       {std::pair<std::string_view, const std::string&>{"TOTAL COST", cost},
        {"NUMBER OF HOURS IN JOB", hours},
        {"NUMBER OF MAN YEARS IN JOB", man_years}}) {
    print->WriteRecord(line);
    observer.ListLine(line);
    csv->WriteRecord(CsvLine({label, line}));
  }
  // The record keeps the factors of this calculation and joins the same commit as the two reports
  // that were made with them.
  ReportRunRecord run_record;
  run_record.has_factors = true;
  run_record.cost_per_line_cents = request.factors.cost_per_line_cents;
  run_record.hourly_rate = request.factors.hourly_rate;
  run_record.hours_per_year = request.factors.hours_per_year;
  Result<AtomicFile> recorded = PrepareReportRunRecord(dir, kStatRunFile, run_record);
  if (!recorded.ok()) return recorded.error();
  Status committed = CommitFiles(dir.root().string(), {&*print, &*csv, &*recorded});
  if (!committed.ok()) return committed.error();
  observer.ListLine("End Processing");
  return figures;
}

}  // namespace datehunt
