#include "engine/scan/copy_rounds.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "engine/source/copy_statement.h"
#include "engine/source/source_format.h"
#include "engine/source/source_reader.h"

namespace datehunt {

namespace {

// The rounds of a scan that follows COPY statements: first the listed files that no listed file
// COPYs, then the copybooks they include, then the copybooks those include, and so on; each
// copybook is scanned once, in the order first included, in the context of its first COPY.
class CopyRounds {
 public:
  CopyRounds(const CopybookOptions& options, const RunSettings& settings, ScanObserver& observer)
      : finder_(options), settings_(settings), observer_(observer) {}

  // Scans LISTED and the copybooks through SCAN_FILES (the scan of one round's files) into A;
  // FILES_LISTED is set to the files of the run: each listed file once, however often it is
  // listed, and the copybooks found that are not listed. Every one of them is scanned once (or
  // told as not found). FOLDER_ERRORS: of each listed name, the error of a folder a walk could
  // not read (none for a list). Nullopt, or the early end of the run.
  template <typename ScanFiles>
  std::optional<ScanEnd> Run(const std::vector<std::string>& listed_names,
                             const std::vector<int>& folder_errors, CopyAttribution& a,
                             ScanFiles& scan_files, uint64_t& files_listed) {
    // A file listed twice is one file, scanned once.
    std::vector<std::string> listed;
    std::vector<int> listed_errors;
    std::map<std::string, size_t> listed_at;
    for (size_t n = 0; n < listed_names.size(); ++n) {
      if (listed_at.emplace(Identity(listed_names[n]), listed.size()).second) {
        listed.push_back(listed_names[n]);
        listed_errors.push_back(n < folder_errors.size() ? folder_errors[n] : 0);
      }
    }
    files_listed = listed.size();
    // A listed file that a listed file COPYs is read as a copybook, after its first COPY.
    std::vector<bool> is_copybook(listed.size(), false);
    for (size_t i = 0; i < listed.size(); ++i) {
      if (Cancelled(settings_.cancel)) return ScanEnd::kCancelled;
      for (const CopyStatement& c : FindCopies(listed[i])) {
        std::optional<std::string> path = finder_.Find(c, listed[i]);
        if (!path) continue;
        auto it = listed_at.find(Identity(*path));
        if (it != listed_at.end() && it->second != i) is_copybook[it->second] = true;
      }
    }
    for (const auto& [id, i] : listed_at) listed_name_[id] = listed[i];
    std::vector<std::string> names;
    std::vector<CopyWork> works;
    for (size_t i = 0; i < listed.size(); ++i) {
      if (is_copybook[i]) continue;
      names.push_back(listed[i]);
      works.emplace_back().folder_error = listed_errors[i];
    }
    // The programs first; then the listed copybooks that no scanned file turned out to include
    // (their includer could not be read, a cycle, too deep a nesting), as programs of their own.
    for (;;) {
      if (auto ended = Rounds(names, std::move(works), a, scan_files, files_listed)) return ended;
      works.clear();
      for (size_t i = 0; i < listed.size(); ++i) {
        if (is_copybook[i] && files_of_.count(Identity(listed[i])) == 0) {
          is_copybook[i] = false;  // handed to a scan once, whatever comes of it
          names.push_back(listed[i]);
          works.emplace_back();
        }
      }
      if (names.empty()) return std::nullopt;
    }
  }

  // Matches the copybooks of the inclusions with REPLACING that were found only after their
  // copybook had been scanned, reading each such copybook once more, for all of them at once.
  void ReplacedLate(CopyAttribution& a, LineMatcher& matcher) {
    // The copybook's hits are told already: this reading tells them to no sink.
    const RunSettings& quiet = settings_;
    std::map<size_t, CopyWork> works;  // by copybook, in the order of the scan
    for (ReplacingWork& late : late_) {
      const size_t book = a.inclusions[late.inclusion].copybook;
      auto [it, added] = works.try_emplace(book);
      if (added) it->second = CopyWork{true, contexts_[book], {}, {}};
      it->second.replacing.push_back(std::move(late));
    }
    late_.clear();
    const size_t first_late = a.replaced.size();
    for (auto& [book, work] : works) {
      FileSinks none;
      FileScan scan =
          ScanFile(a.files[book].name, quiet, matcher, &work, none, [] { return kFlushBytes; });
      a.replaced.insert(a.replaced.end(), scan.replaced.begin(), scan.replaced.end());
      a.deleted.insert(a.deleted.end(), scan.deleted.begin(), scan.deleted.end());
    }
    // In the order of the inclusions, each one's hits in line order.
    std::stable_sort(
        a.replaced.begin() + static_cast<std::ptrdiff_t>(first_late), a.replaced.end(),
        [](const ReplacedHit& x, const ReplacedHit& y) { return x.inclusion < y.inclusion; });
  }

 private:
  // The rounds from NAMES, new programs with their WORKS, on: each round scans the copybooks that
  // the files of the round before include and no earlier round scanned. NAMES ends empty.
  template <typename ScanFiles>
  std::optional<ScanEnd> Rounds(std::vector<std::string>& names, std::vector<CopyWork> works,
                                CopyAttribution& a, ScanFiles& scan_files, uint64_t& files_listed) {
    std::vector<size_t> index;  // for each name after the first round: its file in A
    for (size_t round = 1; !names.empty(); ++round) {
      std::vector<std::pair<size_t, std::vector<FoundCopy>>> found;
      auto ended = scan_files(
          names, &works, [&](size_t i, const std::string&, FileScan& scan, uint64_t hits) {
            size_t f;
            if (!scan.opened || !scan.read_error.empty()) return;
            if (round == 1) {
              f = a.files.size();
              a.files.push_back({names[i], false, hits, std::move(scan.hit_lines)});
              contexts_.push_back({scan.facts.format, false, false});
              files_of_.emplace(Identity(names[i]), f);
            } else {
              f = index[i];
              a.files[f].hits = hits;
              a.files[f].hit_lines = std::move(scan.hit_lines);
            }
            a.replaced.insert(a.replaced.end(), scan.replaced.begin(), scan.replaced.end());
            a.deleted.insert(a.deleted.end(), scan.deleted.begin(), scan.deleted.end());
            found.emplace_back(f, std::move(scan.copies));
          });
      if (ended) return ended;
      names.clear();
      works.clear();
      index.clear();
      std::map<size_t, size_t> next_at;  // files of the next round: their place in it
      for (auto& [f, copies] : found) {
        for (FoundCopy& c : copies) Follow(f, c, round, a, names, works, index, next_at);
      }
      for (size_t k = 0; k < index.size(); ++k) works[k].included_by = ProgramsOf(index[k], a);
      files_listed += unlisted_books_;
      unlisted_books_ = 0;
    }
    return std::nullopt;
  }

  // FileIdentity of PATH, looked up once.
  const std::string& Identity(const std::string& path) {
    auto it = identities_.find(path);
    if (it == identities_.end()) it = identities_.emplace(path, FileIdentity(path)).first;
    return it->second;
  }

  void Warn(const CopyWarning& w) {
    observer_.Progress(std::string(kCopyWarningPrefix) + w.Text());
  }

  // The COPY statement C of file F: a copybook to scan in the next round, an inclusion, or a
  // warning.
  void Follow(size_t f, const FoundCopy& c, size_t round, CopyAttribution& a,
              std::vector<std::string>& names, std::vector<CopyWork>& works,
              std::vector<size_t>& index, std::map<size_t, size_t>& next_at) {
    CopyWarning w{CopyWarning::Kind::kNotFound, a.files[f].name, c.statement.line, c.statement.name,
                  c.statement.library};
    if (c.statement.unreadable) {
      w.kind = CopyWarning::Kind::kUnreadable;
      return Warn(w);
    }
    bool library_ignored = false;
    std::optional<std::string> path =
        finder_.Find(c.statement, a.files[f].name, &w.kind, &library_ignored);
    if (!path) return Warn(w);
    if (library_ignored) {
      Warn({CopyWarning::Kind::kLibraryIgnored, w.file, w.line, w.name, w.library});
    }
    const std::string id = Identity(*path);
    size_t book;
    if (auto it = files_of_.find(id); it != files_of_.end()) {
      book = it->second;
    } else {
      if (round > kMaxCopyDepth) {
        w.kind = CopyWarning::Kind::kTooDeep;
        return Warn(w);
      }
      auto listed = listed_name_.find(id);
      const std::string name = listed != listed_name_.end() ? listed->second : *path;
      if (listed == listed_name_.end()) ++unlisted_books_;
      book = a.files.size();
      a.files.push_back({name, true, 0, {}});
      contexts_.push_back(c.context);
      files_of_.emplace(id, book);
      next_at[book] = names.size();
      names.push_back(name);
      works.push_back({true, c.context, {}, {}});
      index.push_back(book);
    }
    if (book == f || Reaches(book, f)) {
      w.kind = CopyWarning::Kind::kCycle;
      return Warn(w);
    }
    a.files[book].copybook = true;
    const size_t inclusion = a.inclusions.size();
    a.inclusions.push_back({f, book, c.statement.line});
    if (includes_.size() <= f) includes_.resize(f + 1);
    if (std::find(includes_[f].begin(), includes_[f].end(), book) == includes_[f].end()) {
      includes_[f].push_back(book);
    }
    // The copybook's lines under the statement's REPLACING, then under the REPLACE statements
    // in force, the last first.
    ReplacingWork replacing{inclusion, {}};
    if (!c.statement.replacing.empty()) replacing.levels.push_back(c.statement.replacing);
    replacing.levels.insert(replacing.levels.end(), c.replace.rbegin(), c.replace.rend());
    if (replacing.levels.empty()) return;
    if (auto at = next_at.find(book); at != next_at.end()) {
      works[at->second].replacing.push_back(std::move(replacing));
    } else {
      late_.push_back(std::move(replacing));
    }
  }

  // The programs that include copybook BOOK through the inclusions known so far, in the order
  // of the scan.
  std::vector<std::string> ProgramsOf(size_t book, const CopyAttribution& a) const {
    std::vector<bool> seen(a.files.size(), false);
    std::vector<size_t> stack = {book};
    seen[book] = true;
    std::vector<size_t> programs;
    while (!stack.empty()) {
      const size_t f = stack.back();
      stack.pop_back();
      for (const Inclusion& inc : a.inclusions) {
        if (inc.copybook != f || seen[inc.includer]) continue;
        seen[inc.includer] = true;
        if (a.files[inc.includer].copybook) {
          stack.push_back(inc.includer);
        } else {
          programs.push_back(inc.includer);
        }
      }
    }
    std::sort(programs.begin(), programs.end());
    std::vector<std::string> names;
    for (size_t p : programs) names.push_back(a.files[p].name);
    return names;
  }

  // Whether file TO is FROM or is included by it, directly or not.
  bool Reaches(size_t from, size_t to) const {
    std::vector<size_t> stack = {from};
    std::vector<size_t> seen;
    while (!stack.empty()) {
      size_t f = stack.back();
      stack.pop_back();
      if (f == to) return true;
      if (std::find(seen.begin(), seen.end(), f) != seen.end()) continue;
      seen.push_back(f);
      if (f < includes_.size()) stack.insert(stack.end(), includes_[f].begin(), includes_[f].end());
    }
    return false;
  }

  // The COPY statements of file NAME, read as its own scan reads it.
  std::vector<CopyStatement> FindCopies(const std::string& name) const {
    std::vector<CopyStatement> found;
    if (name.find('\n') != std::string::npos) return found;
    const bool auto_format = settings_.source.format == SourceFormat::kAuto;
    SourceReader reader(name, *settings_.reading);
    if (!reader.ok()) return found;
    SourceFormat format = settings_.source.format;
    if (auto_format) {
      format = DetectSourceFormat(reader.HeadLines(kFormatHeadLines), settings_.source.tab_width);
    }
    const bool formatted = format != SourceFormat::kWhole;
    SourceLines lines(format, settings_.source);
    CopyParser parser;
    std::string_view line;
    uint64_t n = 0;
    while (reader.Next(line, kMaxSourceLine)) {
      ++n;
      if (settings_.comment_column > 0 && IsCommentLine(line, settings_)) continue;
      std::string_view text = line;
      if (formatted) {
        std::optional<std::string_view> program_text = lines.MatchedText(line);
        if (!program_text) continue;
        text = *program_text;
      }
      for (const CopyParser::Piece& piece : parser.Feed(n, text)) {
        if (piece.copy != nullptr && !piece.copy->unreadable) found.push_back(*piece.copy);
      }
    }
    return found;
  }

  CopybookFinder finder_;
  const RunSettings& settings_;
  ScanObserver& observer_;
  std::map<std::string, std::string> identities_;   // of the paths seen
  std::map<std::string, std::string> listed_name_;  // listed files by identity
  std::map<std::string, size_t> files_of_;          // scanned files by identity
  std::vector<CopyContext> contexts_;               // of each file of the attribution
  std::vector<ReplacingWork> late_;
  std::vector<std::vector<size_t>> includes_;  // the copybooks each file includes
  uint64_t unlisted_books_ = 0;  // copybooks of the next round that are not listed files
};

}  // namespace

std::optional<ScanEnd> ScanWithCopybooks(const CopybookOptions& options,
                                         const RunSettings& settings, ScanObserver& observer,
                                         const std::vector<std::string>& names,
                                         const std::vector<int>& folder_errors, CopyAttribution& a,
                                         const ScanRoundFiles& scan_names, uint64_t& files_listed,
                                         LineMatcher& matcher) {
  CopyRounds rounds(options, settings, observer);
  if (auto ended = rounds.Run(names, folder_errors, a, scan_names, files_listed)) return ended;
  rounds.ReplacedLate(a, matcher);
  return std::nullopt;
}

void StreamCopybookResults(const CopyAttribution& a, HitStream& stream) {
  const CopyReach reach = ReachOf(a);
  std::vector<const ReplacedHit*> order;
  for (const ReplacedHit& h : a.replaced) order.push_back(&h);
  std::stable_sort(order.begin(), order.end(), [&](const ReplacedHit* x, const ReplacedHit* y) {
    const Inclusion& i = a.inclusions[x->inclusion];
    const Inclusion& j = a.inclusions[y->inclusion];
    return std::tie(i.includer, i.line, x->inclusion, x->line) <
           std::tie(j.includer, j.line, y->inclusion, y->line);
  });
  std::vector<ReplacedStreamHit> replaced;
  for (const ReplacedHit* h : order) {
    const Inclusion& inc = a.inclusions[h->inclusion];
    ReplacedStreamHit& r = replaced.emplace_back();
    r.path = a.files[inc.includer].name;
    r.line_number = inc.line;
    r.copybook = a.files[inc.copybook].name;
    r.copybook_line = h->line;
    if (a.files[inc.includer].copybook) {
      for (size_t p : reach.programs_of[inc.includer]) r.included_by.push_back(a.files[p].name);
    }
    r.text = h->text;
    r.hit = h->hit;
  }
  std::vector<ProgramStreamFigures> programs;
  for (const ProgramCopyFigures& f : ProgramFigures(a, reach)) {
    programs.push_back({a.files[f.file].name, f});
  }
  stream.CopybookResults(replaced, std::move(programs));
}

}  // namespace datehunt
