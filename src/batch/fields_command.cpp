// dhbatch fields: the date items of the programs named, the lines that touch them and the risks
// they carry, as fldprt.txt, fldprt.csv, impact.txt and impact.csv in the data directory (one
// set), and with --format as JSON Lines records or SARIF.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "batch/command_registry.h"
#include "batch/data_dir_access.h"
#include "batch/scan_options.h"
#include "batch/standard_output.h"
#include "engine/fieldout/field_records.h"
#include "engine/fieldout/field_report.h"
#include "engine/fields/field_analysis.h"
#include "engine/model/model_reader.h"
#include "engine/model/model_run.h"
#include "engine/model/procedure_reader.h"
#include "engine/scan/baseline.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/commit_set.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/list_file.h"
#include "engine/shell/open_failure.h"
#include "engine/shell/run_clock.h"
#include "engine/shell/signals.h"
#include "engine/source/scan_names.h"
#include "engine/source/source_reader.h"

namespace datehunt::batch {
namespace {

constexpr char kUsageLine[] = "usage: dhbatch fields [OPTIONS] PATH ...\n";

// Built at run time because the option lines come from the table through OptionsHelp.
std::string Usage() {
  return std::string(kUsageLine) +
         "\n"
         "Finds the date items of the COBOL programs among the PATHs: the items that hold a\n"
         "date or a part of one, by their names (the words of datewrds.txt and dateshrt.txt in\n"
         "the data directory), the statements that give them dates and the values they carry\n"
         "to other items; every statement line that touches them; and the risks they carry\n"
         "(two-digit years, century windows, hard-coded centuries, times that overflow their\n"
         "items), each with the year it breaks. Writes into the data directory, as one set,\n"
         "fldprt.txt and fldprt.csv (each date item of each program, with its level, name,\n"
         "picture, kind, year digits, risks, definition, reason and uses) and impact.txt and\n"
         "impact.csv (each line that touches a date item, once, with its verb and items).\n"
         "The files are modelled as for `dhbatch model`; a file that cannot be read is named\n"
         "on stderr, the others are still read, and the exit status is 2. Ctrl-C stops the\n"
         "run and keeps the previous files. docs/field-records.md describes the records of\n"
         "--format.\n\n"
         "Options:\n" +
         OptionsHelp(kFields) + "\n  --help                     show this help\n";
}

// The options that fields reads itself (the table's rows without an apply function).
struct FieldsArgs {
  // Kept as typed: the parse loop only checks the horizon and the date, and RunFields converts
  // them after it.
  std::string horizon;
  std::string as_of;
  std::vector<std::string> seeds;
  std::vector<std::string> seed_files;
  // Unset without --format: no records are then written, though a baseline still has them built
  // for its counts.
  std::optional<FieldFormat> format;
};

// The value of the option at ARGS[I], inline or the next argument; false when there is none.
bool TakeValue(const std::vector<std::string>& args, size_t& i, const OptionArg& option,
               std::string& value) {
  if (option.inline_value) {
    value = option.value;
    return true;
  }
  if (i + 1 >= args.size()) return false;
  value = args[++i];
  return true;
}

// The names of the file at PATH, one a line, blank lines left out; nullopt when it cannot be read.
std::optional<std::vector<std::string>> ReadSeedFile(const std::string& path) {
  // The loop below has no failure to test, so the file is read whole once first, to tell an
  // unreadable file from an empty one.
  if (!ReadWholeFile(path)) return std::nullopt;
  std::vector<std::string> names;
  for (std::string& line : ReadListFile(path)) {
    const size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos) continue;
    // Only leading blanks are cut here, and the name is upper-cased: "  ws-date" becomes
    // "WS-DATE", the form --seed gives too.
    names.push_back(AsciiUpper(line.substr(begin)));
  }
  return names;
}

// uint64_t is not the same type on every platform; the cast makes the argument match %llu.
unsigned long long U(uint64_t n) {
  return static_cast<unsigned long long>(n);
}

// Checks the command line, the seeds files, the baseline and the encoding before OpenDataDir, so
// that a mistake in them is told without waiting for the lock. The programs are then modelled in
// parallel, put in order, analysed together and reported. No output is committed until the records
// and all four reports have been made.
int RunFields(const GlobalOptions& global, const std::vector<std::string>& args) {
  const std::string usage_hint =
      std::string(kUsageLine) + "`dhbatch fields --help` lists the options.\n";
  ScanOptions options;
  options.request.source.format = SourceFormat::kAuto;
  // Debugging lines are comments unless asked, as cobc reads them without -fdebugging-line.
  options.request.source.debug_lines_comment = true;
  ModelOptions model;
  model.procedures = MakeStatementReader;
  FieldsArgs fields;
  bool only_paths = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument is a path, and is tested before a[0] is looked at. A lone "-" is a path
    // too, and after "--" everything is, even "--help".
    if (only_paths || a.empty() || a[0] != '-' || a == "-") {
      options.paths.push_back(a);
      continue;
    }
    if (a == "--") {
      only_paths = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      PrintCommandHelp(Usage());
      return kExitOk;
    }
    const OptionArg option = SplitOptionArg(a);
    const OptionRow* own = FindOption(option.name, kFields, Fills::kNone);
    // Options found here are handled by name below; the rest go to TakeScanOption, which fills the
    // shared ScanOptions.
    if (own != nullptr) {
      std::string value;
      if (!TakeValue(args, i, option, value)) {
        return UsageError(std::string(option.name) + " needs a value", usage_hint);
      }
      if (option.name == "--dialect") {
        auto dialect = DialectNamed(value);
        if (!dialect) {
          return UsageError("--dialect takes ibm or default, not '" + value + "'", usage_hint);
        }
        model.dialect = *dialect;
      } else if (option.name == "--horizon") {
        fields.horizon = value;
        // Checked at once so that a bad number is a usage error. When the option is repeated each
        // value is checked and the last one counts.
        if (!HorizonYears(value)) {
          return UsageError("--horizon takes a number of years from 0 to 1000, not '" + value + "'",
                            usage_hint);
        }
      } else if (option.name == "--as-of") {
        fields.as_of = value;
        if (auto date = AsOfDate(value); !date) return UsageError(date.error().message, usage_hint);
      } else if (option.name == "--seed") {
        if (value.empty()) return UsageError("--seed needs a data name", usage_hint);
        fields.seeds.push_back(AsciiUpper(value));
      } else if (option.name == "--seeds") {
        fields.seed_files.push_back(value);
      } else if (option.name == "--format") {
        if (value == "jsonl") {
          fields.format = FieldFormat::kJsonLines;
        } else if (value == "sarif") {
          fields.format = FieldFormat::kSarif;
        } else {
          return UsageError("--format takes jsonl or sarif, not '" + value + "'", usage_hint);
        }
      }
      continue;
    }
    std::string error;
    if (!TakeScanOption(args, i, kFields, options, error)) return UsageError(error, usage_hint);
  }
  // Runs before the test for a missing PATH, since listed files alone are enough to make a run.
  if (!AddListedFiles(options)) return kExitError;
  if (options.paths.empty()) return UsageError("fields needs a PATH", usage_hint);
  // Without a baseline no records are built and totals.new_risks stays at its initial value, so
  // "new" would have nothing to be measured against.
  if (options.fail_on == ScanOptions::FailOn::kNew && options.baseline.empty()) {
    return UsageError("--fail-on new needs --baseline", usage_hint);
  }
  FieldOptions analysis_options;
  analysis_options.user_seeds = fields.seeds;
  for (const std::string& file : fields.seed_files) {
    auto names = ReadSeedFile(file);
    if (!names) {
      std::fprintf(stderr, "dhbatch: cannot read the seeds file %s\n", file.c_str());
      return kExitError;
    }
    // Names from the files follow those of --seed, in the order the files were given.
    analysis_options.user_seeds.insert(analysis_options.user_seeds.end(), names->begin(),
                                       names->end());
  }
  Horizon horizon;
  // A value given with --horizon has already passed HorizonYears in the loop, so the result is not
  // tested again.
  horizon.years = *HorizonYears(fields.horizon);
  {
    auto as_of = AsOfDate(fields.as_of);
    if (!as_of) {
      std::fprintf(stderr, "dhbatch: %s\n", as_of.error().message.c_str());
      return kExitError;
    }
    horizon.as_of = *as_of;
  }
  if (Status date = CheckRunDate(); !date) {
    std::fprintf(stderr, "dhbatch: %s\n", date.error().message.c_str());
    return kExitError;
  }
  std::optional<Baseline> baseline;
  if (!options.baseline.empty()) {
    // The baseline is built inside the optional and loaded in place; a failed load ends the run,
    // so from here on a set optional means a loaded baseline.
    Status loaded = baseline.emplace().Load(options.baseline);
    if (!loaded) {
      std::fprintf(stderr, "dhbatch: %s\n", loaded.error().message.c_str());
      return kExitError;
    }
  }

  model.source = options.request.source;
  // EBCDIC sources and fixed-length records may hold X'00' bytes, which the binary-file test of
  // a walk would take for a binary file, as the scan knows.
  const std::string& encoding = model.source.encoding;
  if (model.source.record_length > 0) options.walk.binary = true;
  // AUTO in any letter case skips the lookup, and the walk's binary setting stays as it was.
  if (!encoding.empty() && AsciiUpper(encoding) != "AUTO") {
    auto found = FindSourceEncoding(encoding);
    if (!found) return UsageError(found.error().message, usage_hint);
    if (found->ebcdic) options.walk.binary = true;
  }

  Result<DataDir> dir = OpenDataDir(global);
  if (!dir) {
    std::fprintf(stderr, "dhbatch: %s\n", dir.error().message.c_str());
    return kExitError;
  }
  {
    // The word lists live in the data directory, so they can be read only once it has been opened.
    auto words = LoadDateWords(dir->File(kDateWordsFile), dir->File(kDateShortWordsFile));
    if (!words) {
      std::fprintf(stderr, "dhbatch: %s\n", words.error().message.c_str());
      return kExitError;
    }
    analysis_options.words = std::move(*words);
  }

  bool failed = false;
  // An unreadable folder does not stop the run: the files found elsewhere are still modelled, and
  // the failed flag turns the final exit status into 2.
  const std::vector<std::string> files =
      ExpandPaths(options.paths, options.walk, [&failed](const WalkedFile& folder) {
        std::fprintf(stderr, "%s\n",
                     OpenFailureText(folder.name, folder.folder_error, true).c_str());
        failed = true;
      });

  // The workers hand over each program as they read it; the estate is put in file order after.
  std::unordered_map<std::string, size_t> file_order;
  // emplace keeps the first index of a repeated name: for A, B, A the map holds A=0 and B=1, so
  // programs from both readings of A would sort together ahead of B.
  for (size_t i = 0; i < files.size(); ++i) file_order.emplace(files[i], i);
  std::mutex mutex;
  std::vector<std::pair<size_t, ProgramModel>> read;
  const bool completed = ModelFiles(
      files, model, options.request.copybooks, options.request.jobs,
      [&](std::string&, const ProgramModel& program) {
        auto at = file_order.find(program.file);
        // A program whose file name is not in the map gets files.size(), one past the last index,
        // and so sorts after the others.
        const size_t order = at == file_order.end() ? files.size() : at->second;
        // Guards the shared vector. The lookup above needs no lock because the map no longer
        // changes once the workers start.
        std::lock_guard lock(mutex);
        read.emplace_back(order, program);
      },
      [&](size_t, ModelledFile& modelled) {
        for (const std::string& w : modelled.warnings) {
          std::fprintf(stderr, "dhbatch: warning: %s\n", w.c_str());
        }
        // One file's error is noted and the others go on; the reports are still written from what
        // could be read.
        if (!modelled.error.empty()) {
          std::fprintf(stderr, "dhbatch: %s\n", modelled.error.c_str());
          failed = true;
        }
      },
      CancelSignals::flag());
  // The flag is tested as well, for a signal that arrives when the last file is already done. No
  // output file has been opened yet, so leaving here changes nothing on disk.
  if (!completed || CancelSignals::flag()->load()) {
    std::fprintf(stderr, "Fields cancelled; the previous outputs are kept.\n");
    return kExitError;
  }
  std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.line < b.second.line;
  });
  std::vector<ProgramModel> programs;
  programs.reserve(read.size());
  for (auto& [order, program] : read) programs.push_back(std::move(program));
  read.clear();

  // The result refers to programs by their index in this vector, as same_ids does below, so the
  // order must be final before this call and stay unchanged until the reports are made.
  const FieldAnalysis analysis = AnalyseFields(programs, analysis_options);
  for (const std::vector<size_t>& same : analysis.same_ids) {
    if (same.empty() || same.front() >= programs.size()) continue;
    std::string sharing;
    for (size_t p : same) {
      if (p >= programs.size()) continue;
      // Joins the file names with commas, as in "A.cbl, B.cbl"; the warning takes the shared
      // PROGRAM-ID from the first program of the group.
      sharing += (sharing.empty() ? "" : ", ") + programs[p].file;
    }
    std::fprintf(stderr,
                 "dhbatch: warning: PROGRAM-ID %s is that of %s; a CALL of it is followed into "
                 "each\n",
                 programs[same.front()].program_id.c_str(), sharing.c_str());
  }
  // Asked again because a signal may have come during the analysis, still before any output is
  // created.
  if (CancelSignals::flag()->load()) {
    std::fprintf(stderr, "Fields cancelled; the previous outputs are kept.\n");
    return kExitError;
  }

  // The records first, so that a --output that cannot be made leaves the reports as they were.
  FieldRecordTotals totals;
  std::optional<AtomicFile> output;
  std::string records;
  // A baseline without --format also needs this pass, for the totals that --fail-on new and the
  // closing counts use. JSON Lines then merely fills the setting, and the text is not written
  // anywhere.
  if (fields.format || baseline) {
    FieldRecordSettings settings;
    settings.format = fields.format.value_or(FieldFormat::kJsonLines);
    settings.source_root = options.source_root;
    settings.tool_version = DH_VERSION;
    settings.horizon = horizon;
    settings.baseline = baseline ? &*baseline : nullptr;
    records = FieldRecords(programs, analysis, settings, &totals);
    if (fields.format && !options.output.empty()) {
      auto created = AtomicFile::CreateUserFile(options.output);
      if (!created) {
        std::fprintf(stderr, "dhbatch: %s\n", created.error().message.c_str());
        return kExitError;
      }
      output.emplace(std::move(*created));
      // Only written here; the commit waits until the report set has been committed.
      output->Write(records);
    }
  }

  const FieldReportInput input{programs, analysis, horizon, RunDateYYMMDD()};
  // Pairs a file name with the function that makes its text, so one more row adds one more file to
  // the committed set.
  struct Report {
    std::string_view name;
    std::string (*make)(const FieldReportInput&);
  };
  const Report reports[] = {{kFieldPrintFile, FieldPrintText},
                            {kFieldCsvFile, FieldPrintCsv},
                            {kImpactPrintFile, ImpactPrintText},
                            {kImpactCsvFile, ImpactPrintCsv}};
  std::vector<AtomicFile> made;
  for (const Report& r : reports) {
    auto created = AtomicFile::Create(dir->File(r.name));
    if (!created) {
      std::fprintf(stderr, "dhbatch: %s\n", created.error().message.c_str());
      return kExitError;
    }
    created->Write(r.make(input));
    made.push_back(std::move(*created));
  }
  std::vector<AtomicFile*> set;
  // Pointers are taken only when the vector is complete, as a push_back that reallocates would
  // leave earlier ones dangling.
  for (AtomicFile& f : made) set.push_back(&f);
  if (Status committed = CommitFiles(dir->root().string(), set); !committed) {
    std::fprintf(stderr, "dhbatch: %s\n", committed.error().message.c_str());
    return kExitError;
  }
  if (output) {
    // The four reports are already in place here, so a failure of this commit exits with 2 but
    // does not bring the previous reports back.
    if (Status committed = output->Commit(); !committed) {
      std::fprintf(stderr, "dhbatch: %s\n", committed.error().message.c_str());
      return kExitError;
    }
  } else if (fields.format) {
    // The flush brings out write errors that buffering would otherwise hide until after the exit
    // status is chosen.
    if (!WriteStandardOutput(records) || std::fflush(stdout) != 0) {
      std::fputs("dhbatch: cannot write the records to standard output\n", stderr);
      return kExitError;
    }
  }

  // When the records take stdout the summary moves to stderr, so that a program reading the JSON
  // Lines or SARIF meets nothing else.
  std::FILE* out = fields.format && options.output.empty() ? stderr : stdout;
  std::fprintf(out, "%llu programs, %llu date items, %llu impact lines, %llu risks; report in %s\n",
               U(programs.size()), U(analysis.fields.size()), U(analysis.uses.size()),
               U(analysis.risks.size()), dir->File(kFieldPrintFile).c_str());
  if (baseline) {
    std::fprintf(stderr, "%llu new, %llu unchanged, %llu absent\n", U(totals.new_records),
                 U(totals.unchanged), U(totals.absent));
  }
  int code = kExitOk;
  // With three risks, none of them new, "any" gives 1 and "new" gives 0; one new risk makes both
  // give 1.
  if (options.fail_on == ScanOptions::FailOn::kAny && !analysis.risks.empty()) code = kExitFound;
  if (options.fail_on == ScanOptions::FailOn::kNew && totals.new_risks > 0) code = kExitFound;
  // A file that could not be read is an error, which wins over --fail-on.
  return failed ? kExitError : code;
}

const CommandRegistrar kFieldsCommand{
    {"fields", "date items, the lines that touch them and their risks", RunFields, 17}};

}  // namespace
}  // namespace datehunt::batch
