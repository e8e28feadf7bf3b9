/*
 * Produces the assessment of the last scan as a report folder or a single page, depending on the
 * output path. For the page, the baseline is read first, then the hit count is checked against the
 * limit, and only then is the assessment loaded, rendered and committed through an atomic file.
 * Refusal and cancellation come back as successful results with a flag set, so callers must look
 * at the flags as well as at the error.
 */
#include "engine/page/html_report.h"

#include <optional>

#include "engine/formats/run_record.h"
#include "engine/page/report_folder.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/data_dir.h"

namespace datehunt {

std::string HtmlLimitMessage(uint64_t hits, uint64_t limit, HtmlLimitAdvice advice) {
  const std::string head = "The HTML page was not written: the last scan has " + Grouped(hits) +
                           " hits, more than the limit of " + Grouped(limit);
  // The folder text has an opening of its own because head speaks of the HTML page.
  if (advice == HtmlLimitAdvice::kFolder) {
    return "The report folder was not written: the last scan has " + Grouped(hits) +
           " hits, more than the limit of " + Grouped(limit) +
           " (--html-max-hits). Narrow the scan with --include or fewer entries, or raise "
           "--html-max-hits.";
  }
  if (advice == HtmlLimitAdvice::kWindow) {
    return head +
           ". Narrow the scan to fewer files or fewer entries, or write the page with "
           "dhbatch report --html FILE --html-max-hits N.";
  }
  return head +
         " (--html-max-hits). Narrow the scan with --include or fewer entries, raise "
         "--html-max-hits, or write the report folder, which has no limit: --html DIR, a name "
         "that does not end in .html.";
}

Result<HtmlReportEnd> WriteHtmlReport(const HtmlReportRequest& request) {
  if (!IsSinglePageName(request.output_path)) return WriteReportFolder(request);
  // Shared by every cancelled exit, so its counts stay zero even when the assessment was already
  // loaded.
  HtmlReportEnd cancelled;
  cancelled.cancelled = true;
  auto stop = [&] { return request.cancel != nullptr && request.cancel->load(); };
  Baseline baseline;
  if (!request.baseline_path.empty()) {
    Status read = baseline.Load(request.baseline_path);
    if (!read.ok()) return read.error();
  }
  if (stop()) return cancelled;
  // The hit count of the run record decides before anything else is read.
  if (std::optional<ScanRunRecord> record = ReadScanRunRecord(DataDir(request.data_dir));
      record && record->hits > request.max_hits) {
    HtmlReportEnd end;
    end.refused = true;
    end.hits = record->hits;
    end.message = HtmlLimitMessage(record->hits, request.max_hits);
    return end;
  }
  // A null baseline tells a run without one from a comparison with a baseline that holds no hits.
  Result<Assessment> a =
      LoadAssessment(request.data_dir, request.baseline_path.empty() ? nullptr : &baseline,
                     request.source_root, request.cancel);
  if (!a.ok()) return a.error();
  if (stop()) return cancelled;
  HtmlReportEnd end;
  end.hits = a->hits;
  end.distinct_lines = a->distinct_lines;
  for (const ProgramView& p : a->programs) end.programs += p.state != SourceState::kNotFound;
  // Catches what the early check lets through: no readable run record, or one whose count is lower
  // than the hits loaded. A scan exactly at the limit passes.
  if (a->hits > request.max_hits) {
    end.refused = true;
    end.message = HtmlLimitMessage(a->hits, request.max_hits);
    return end;
  }
  Result<AtomicFile> page = AtomicFile::Create(request.output_path);
  if (!page.ok()) return page.error();
  page->Write(RenderAssessmentHtml(*a));
  if (stop()) return cancelled;  // the page is discarded
  // A cancel that arrives after the last poll has no effect; the page is committed.
  Status written = page->Commit();
  if (!written.ok()) return written.error();
  return end;
}

}  // namespace datehunt
