/*
 * Turns the last scan of a data directory into a folder of linked pages that goes in place as one
 * set. WriteReportFolder checks and sweeps the folder, turns down a run with too many hits,
 * renders the program pages one at a time, then the index with its assets, and hands the waiting
 * files to CommitFiles. Positions in the assessment's program list tie the steps together: they
 * number the page files and are listed in HtmlReportEnd. RemoveStaleProgramPages needs that list
 * once the commit is done, to delete the numbered pages outside it.
 */
#include "engine/page/report_folder.h"

#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "engine/formats/run_record.h"
#include "engine/page/assessment.h"
#include "engine/page/program_names.h"
#include "engine/page/report_folder_render.h"
#include "engine/platform/platform.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/commit_set.h"
#include "engine/shell/data_dir.h"

namespace datehunt {

namespace fs = std::filesystem;

namespace {

// The path of the file NAME (a path inside the folder) of the folder DIR.
std::string InFolder(const std::string& dir, std::string_view name) {
  return (platform::PathOf(dir) / platform::PathOf(std::string(name))).string();
}

// The program index of a page's file name "pN.html", or nothing.
std::optional<size_t> PageIndex(const std::string& name) {
  // The shortest name that passes is "p0.html", seven characters. The length test comes first so
  // that name[0] and the substr stay in range.
  if (name.size() < 7 || name[0] != 'p' || name.substr(name.size() - 5) != ".html") {
    return std::nullopt;
  }
  size_t index = 0;
  for (size_t k = 1; k + 5 < name.size(); ++k) {
    // k counts the digits, and more than 12 are turned down, which keeps the product below from
    // overflowing a 64-bit size_t. "p12.html" gives 1, then 1 * 10 + 2 = 12.
    if (name[k] < '0' || name[k] > '9' || k > 12) return std::nullopt;
    index = index * 10 + static_cast<size_t>(name[k] - '0');
  }
  return index;
}

// Whether the entry NAME is a temporary file of a run that no longer exists: a report killed
// before its set went in place leaves its pages so (the next run sweeps only the data directory).
bool IsDeadTemporary(const std::string& name) {
  const std::optional<long> owner = TempFileOwner(name);
  // Files of this process, or of another one still running, are not dead: removing them would take
  // pages from a writer at work.
  return owner && *owner != platform::ProcessId() && !platform::ProcessExists(*owner);
}

// Whether the folder at PATH holds nothing but the temporary files of runs that no longer exist.
bool HoldsNothingLive(const fs::path& path) {
  std::error_code ec;
  for (fs::directory_iterator it(path, ec), last; !ec && it != last; it.increment(ec)) {
    if (!IsDeadTemporary(it->path().filename().string())) return false;
  }
  // A folder that could not be read to its end gives false, so that unread entries do not pass for
  // leftovers. An empty folder gives true.
  return !ec;
}

// Removes the temporary files of runs that no longer exist from the folder DIR and its assets
// and programs folders.
void SweepDeadTemporaries(const std::string& dir) {
  for (const char* sub : {"", "assets", "programs"}) {
    std::error_code ec;
    const fs::path where = platform::PathOf(dir) / sub;
    // Gathered first and removed after the walk, since the standard leaves open what an iterator
    // shows of entries deleted under it. For a missing folder only ec is set and the loop does not
    // run.
    std::vector<fs::path> dead;
    for (fs::directory_iterator it(where, ec), last; !ec && it != last; it.increment(ec)) {
      std::error_code ignored;
      if (IsDeadTemporary(it->path().filename().string()) && it->is_regular_file(ignored)) {
        dead.push_back(it->path());
      }
    }
    for (const fs::path& p : dead) platform::RemoveFile(p.string());
  }
}

}  // namespace

// Lower-cases the last five characters, A to Z only, so the locale plays no part: "Run.HTML" and a
// bare ".html" pass, "run.htm" does not.
bool IsSinglePageName(std::string_view name) {
  if (name.size() < 5) return false;
  std::string end(name.substr(name.size() - 5));
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return end == ".html";
}

Status CheckReportFolder(const std::string& dir) {
  std::error_code ec;
  const fs::path path = platform::PathOf(dir);
  const fs::file_status status = fs::status(path, ec);
  // A path whose status cannot be read passes like a missing one; WriteReportFolder reports the
  // error if it then cannot create the folders.
  if (ec || !fs::exists(status)) return {};
  if (!fs::is_directory(status)) {
    return Error{"Cannot write the report folder " + dir +
                 ": it is a file. Name a new or empty folder, or a file ending in .html for the "
                 "single page."};
  }
  // With the marker there the folder is accepted whatever else it holds, and the walk below is
  // skipped.
  if (fs::exists(path / platform::PathOf(std::string(kReportMarkerFile)), ec)) return {};
  // Empty but for what a report begun and never put in place leaves: its subfolders, and the
  // temporary files of a run killed meanwhile.
  bool empty = true;
  for (fs::directory_iterator it(path, ec), last; !ec && it != last; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code sub_ec;
    if (IsDeadTemporary(name)) continue;
    // symlink_status does not follow links, so a link named "assets" is no directory here and
    // makes the folder count as filled.
    if ((name == "assets" || name == kReportProgramsFolder) &&
        fs::is_directory(it->symlink_status(sub_ec)) && HoldsNothingLive(it->path())) {
      continue;
    }
    empty = false;
  }
  // Tested before the flag, because a walk that broke off early proves nothing about the folder
  // being empty.
  if (ec) return Error{"Cannot read the folder " + dir + ": " + ec.message()};
  if (!empty) {
    return Error{"Cannot write the report folder into " + dir +
                 ": the folder is not empty and holds no earlier report (no " +
                 std::string(kReportMarkerFile) +
                 "). Name a new or empty folder, or a file ending in .html for the single page."};
  }
  return {};
}

Result<HtmlReportEnd> WriteReportFolder(const HtmlReportRequest& request) {
  HtmlReportEnd cancelled;
  cancelled.cancelled = true;
  // A null cancel pointer means the run cannot be cancelled. The flag is read afresh at each call.
  auto stop = [&] { return request.cancel != nullptr && request.cancel->load(); };
  const std::string& folder = request.output_path;
  if (Status usable = CheckReportFolder(folder); !usable.ok()) return usable.error();
  // Only after the check has accepted the folder, so that nothing is deleted from one that is then
  // refused.
  SweepDeadTemporaries(folder);
  Baseline baseline;
  if (!request.baseline_path.empty()) {
    Status read = baseline.Load(request.baseline_path);
    if (!read.ok()) return read.error();
  }
  if (stop()) return cancelled;
  HtmlReportEnd end;
  end.folder = true;
  // The count in the run record allows a refusal before the assessment is loaded. With no record
  // the same test after loading decides. A run with exactly max_hits passes both.
  if (std::optional<ScanRunRecord> record = ReadScanRunRecord(DataDir(request.data_dir));
      record && record->hits > request.max_hits) {
    end.refused = true;
    end.hits = record->hits;
    end.message = HtmlLimitMessage(record->hits, request.max_hits, HtmlLimitAdvice::kFolder);
    return end;
  }
  Result<Assessment> loaded =
      LoadAssessmentOutline(request.data_dir, request.baseline_path.empty() ? nullptr : &baseline,
                            request.source_root, request.cancel);
  if (!loaded.ok()) return loaded.error();
  Assessment& a = *loaded;
  if (stop()) return cancelled;
  end.hits = a.hits;
  end.distinct_lines = a.distinct_lines;
  if (a.hits > request.max_hits) {
    end.refused = true;
    end.message = HtmlLimitMessage(a.hits, request.max_hits, HtmlLimitAdvice::kFolder);
    return end;
  }
  // The empty name stands for the folder itself. Folders that exist already are no error to
  // create_directories.
  for (const char* sub : {"", "assets", "programs"}) {
    std::error_code ec;
    fs::create_directories(platform::PathOf(folder) / sub, ec);
    if (ec) return Error{"Cannot create the folder " + InFolder(folder, sub) + ": " + ec.message()};
  }

  std::vector<std::string> paths;
  paths.reserve(a.programs.size());
  for (const ProgramView& p : a.programs) paths.push_back(p.name);
  // names[i] belongs to a.programs[i]. Programs without a source are named too, which keeps the
  // two lists in step.
  const std::vector<std::string> names = ShortProgramNames(paths);
  const auto by_name = ProgramsWithPages(a);

  // Each program's page is written and closed before the next program's lines are read; the
  // pages wait beside their targets for the set's commit.
  std::vector<AtomicFile> files;
  files.reserve(a.programs.size() + 4);
  auto add = [&](const std::string& path, std::string_view bytes) -> Status {
    Result<AtomicFile> file = AtomicFile::Create(path);
    if (!file.ok()) return file.error();
    file->Write(bytes);
    if (Status finished = file->Finish(); !finished.ok()) return finished;
    files.push_back(std::move(*file));
    return {};
  };
  ProgramLines lines(a);
  Status failed;
  // The callback returns nothing and so cannot end the walk: after a failure or a cancel the
  // remaining calls return at once, which also keeps the first error from being overwritten.
  Status read = ReadProgramHits(request.data_dir, a, [&](size_t i) {
    ProgramView& p = a.programs[i];
    if (p.state == SourceState::kNotFound || !failed.ok() || stop()) return;
    lines.Read(a, p);
    failed = add(InFolder(folder, ProgramPagePath(i)), RenderProgramPage(a, i, names, by_name));
    ProgramLines::Drop(p);
    // The same index i is in the page's file name, so this list later tells which pages on disk
    // belong to the report.
    end.program_pages.push_back(i);
    ++end.programs;
  });
  if (!read.ok()) return read.error();
  if (!failed.ok()) return failed.error();
  // Programs passed over by a cancel have no page; without this test the commit would put an
  // incomplete report in place.
  if (stop()) return cancelled;
  // The marker file goes into the same set as the pages; it is what lets CheckReportFolder accept
  // this folder for the next report.
  for (const auto& [name, bytes] :
       {std::pair<std::string_view, std::string>{kReportIndexFile, RenderReportIndex(a, names)},
        {kReportStyleFile, std::string(ReportStyle())},
        {kReportScriptFile, std::string(ReportIndexScript())},
        {kReportMarkerFile, std::string(ReportMarkerText())}}) {
    if (Status added = add(InFolder(folder, name), bytes); !added.ok()) return added.error();
  }
  // The pointers are taken only now that files has stopped growing; a later push_back could move
  // its elements and leave them dangling.
  std::vector<AtomicFile*> set;
  set.reserve(files.size());
  for (AtomicFile& f : files) set.push_back(&f);
  if (Status written = CommitFiles(request.data_dir, set); !written.ok()) return written.error();
  return end;
}

void RemoveStaleProgramPages(const std::string& folder, const HtmlReportEnd& end) {
  // In these cases program_pages may be empty or partial, and pages that still belong to the
  // report in place would look stale.
  if (!end.folder || end.refused || end.cancelled) return;
  const std::set<size_t> kept(end.program_pages.begin(), end.program_pages.end());
  std::error_code ec;
  const fs::path programs = platform::PathOf(folder) / std::string(kReportProgramsFolder);
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(programs, ec), last; !ec && it != last; it.increment(ec)) {
    const std::optional<size_t> index = PageIndex(it->path().filename().string());
    // Names that PageIndex does not read are left alone. After a report with p0 to p4, one that
    // lists 0 to 2 has p3.html and p4.html removed.
    if (index && !kept.count(*index)) stale.push_back(it->path());
  }
  for (const fs::path& p : stale) platform::RemoveFile(p.string());
}

}  // namespace datehunt
