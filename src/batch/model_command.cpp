// dhbatch model: the data items of each program named, as JSON Lines "item" records
// (docs/model.md), to standard output or a file put in place when the run ends.
#include <cstdio>
#include <string>
#include <vector>

#include "batch/command_registry.h"
#include "batch/scan_options.h"
#include "batch/standard_output.h"
#include "engine/model/model_json.h"
#include "engine/model/model_reader.h"
#include "engine/model/model_run.h"
#include "engine/model/procedure_reader.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/open_failure.h"
#include "engine/shell/signals.h"
#include "engine/source/scan_names.h"
#include "engine/source/source_reader.h"

namespace datehunt::batch {
namespace {

// Shared by the help text and by the hint printed after a usage error, so the two show the same
// form of the command.
constexpr char kUsageLine[] = "usage: dhbatch model [OPTIONS] PATH ...\n";

// The option list comes from the kModel rows of the option table, so only --help is written out by
// hand here.
std::string Usage() {
  return std::string(kUsageLine) +
         "\n"
         "Writes the model of each COBOL program among the PATHs as JSON Lines: one \"item\"\n"
         "record for each entry of its data division (FD and SD records, WORKING-STORAGE,\n"
         "LOCAL-STORAGE and LINKAGE) with its level, name, qualifiers, PICTURE, USAGE, offset\n"
         "and size in its record, REDEFINES, RENAMES, OCCURS, VALUE and level-88 values, and\n"
         "the file and line it is defined at; then one \"statement\" record for each statement\n"
         "that moves or compares data, its operands with their roles and the items they name.\n"
         "COPY statements are followed as for `dhbatch expand`; a file without an\n"
         "IDENTIFICATION DIVISION is a copybook and gives no records of its own. Directories\n"
         "are walked as for `dhbatch scan`. The source format defaults to auto here, and\n"
         "debugging lines to comment (as cobc reads them). Each program's \"program\" record\n"
         "comes first, with the entries and statements not understood. A file that cannot be\n"
         "read is named on stderr, the others are still modelled, and the exit status is 2.\n"
         "Ctrl-C stops the run between files and keeps the previous --output FILE.\n"
         "docs/model.md describes the records.\n\n"
         "Options:\n" +
         OptionsHelp(kModel) + "\n  --help                     show this help\n";
}

// Runs in stages: parse the arguments, expand the paths, open the output, model the files, then
// commit or flush. A folder or source that cannot be read only sets `failed` and the run goes on;
// usage errors, cancellation and output failures return at once from the stage that meets them.
int RunModel(const GlobalOptions& global, const std::vector<std::string>& args) {
  (void)global;
  const std::string usage_hint =
      std::string(kUsageLine) + "`dhbatch model --help` lists the options.\n";
  ScanOptions options;
  // These defaults differ from those of a scan and are set before the arguments are read, so that
  // --source-format and --debug-lines can still override them.
  options.request.source.format = SourceFormat::kAuto;
  // Debugging lines are comments unless asked, as cobc reads them without -fdebugging-line.
  options.request.source.debug_lines_comment = true;
  ModelOptions model;
  model.procedures = MakeStatementReader;
  bool only_paths = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The empty argument is tested before a[0] is looked at. A lone "-" counts as a path, and
    // after "--" everything does: `-- -x.cbl` models the file -x.cbl.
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
    // --dialect is taken here, ahead of the scan options, because its value goes into `model` and
    // not into ScanOptions.
    const OptionArg option = SplitOptionArg(a);
    if (option.name == "--dialect") {
      std::string value = option.value;
      if (!option.inline_value) {
        if (i + 1 >= args.size()) return UsageError("--dialect needs a value", usage_hint);
        // Stepping `i` keeps the loop from taking the value as a PATH: in `--dialect ibm a.cbl`
        // only a.cbl is left as a path.
        value = args[++i];
      }
      auto dialect = DialectNamed(value);
      if (!dialect) {
        return UsageError("--dialect takes ibm or default, not '" + value + "'", usage_hint);
      }
      model.dialect = *dialect;
      continue;
    }
    std::string error;
    if (!TakeScanOption(args, i, kModel, options, error)) return UsageError(error, usage_hint);
  }
  // The lists are read before the test for an empty path list, so that a run whose paths come only
  // from --files-from is accepted.
  if (!AddListedFiles(options)) return kExitError;
  if (options.paths.empty()) return UsageError("model needs a PATH", usage_hint);
  // Copied only after the loop, when the options have made their changes; `model.source` does not
  // follow later changes to `options`.
  model.source = options.request.source;
  // EBCDIC sources and fixed-length records may hold X'00' bytes, which the binary-file test of
  // a walk would take for a binary file, as the scan knows.
  const std::string& encoding = model.source.encoding;
  if (model.source.record_length > 0) options.walk.binary = true;
  // AUTO, in any case, is a mode and not a code page, so it is not looked up; such a run leaves
  // the binary-file test as the options set it.
  if (!encoding.empty() && AsciiUpper(encoding) != "AUTO") {
    auto found = FindSourceEncoding(encoding);
    if (!found) return UsageError(found.error().message, usage_hint);
    if (found->ebcdic) options.walk.binary = true;
  }

  bool failed = false;
  const std::vector<std::string> files =
      ExpandPaths(options.paths, options.walk, [&failed](const WalkedFile& folder) {
        // A folder that cannot be walked is reported and remembered for the exit status, while the
        // files found elsewhere are still modelled.
        std::fprintf(stderr, "%s\n",
                     OpenFailureText(folder.name, folder.folder_error, true).c_str());
        failed = true;
      });

  // Empty means standard output. The file is created before any modelling, so an output that
  // cannot be created ends the run before the long work starts.
  std::optional<AtomicFile> file;
  if (!options.output.empty()) {
    auto created = AtomicFile::CreateUserFile(options.output);
    if (!created) {
      std::fprintf(stderr, "dhbatch: %s\n", created.error().message.c_str());
      return kExitError;
    }
    file.emplace(std::move(*created));
  }
  // Set at the first failed write to standard output; later records are then skipped, and the
  // failure is reported once, after the run. For a file, the outcome is taken from Commit().
  bool write_failed = false;
  auto write = [&](std::string_view bytes) {
    if (file) {
      file->Write(bytes);
    } else if (!write_failed && !WriteStandardOutput(bytes)) {
      write_failed = true;
    }
  };
  // The callback handles one modelled file at a time. Warnings leave the exit status alone, an
  // error sets `failed`, and the records are written in both cases. A false result means that the
  // cancel flag stopped the run.
  const bool completed = ModelFiles(
      files, model, options.request.copybooks, options.request.jobs, AppendProgramRecords,
      [&](size_t, ModelledFile& modelled) {
        for (const std::string& w : modelled.warnings) {
          std::fprintf(stderr, "dhbatch: warning: %s\n", w.c_str());
        }
        if (!modelled.error.empty()) {
          std::fprintf(stderr, "dhbatch: %s\n", modelled.error.c_str());
          failed = true;
        }
        write(modelled.records);
      },
      CancelSignals::flag());
  if (!completed) {
    // The file under way is dropped, and FILE keeps what it held.
    if (file) file->Discard();
    std::fprintf(stderr, "Model cancelled%s\n", file ? "; the previous output is kept." : ".");
    return kExitError;
  }
  // The file is committed even when some sources failed: it then holds the records that could be
  // made, and only the exit status tells of the rest.
  if (file) {
    Status committed = file->Commit();
    if (!committed) {
      std::fprintf(stderr, "dhbatch: %s\n", committed.error().message.c_str());
      return kExitError;
    }
  } else if (write_failed || std::fflush(stdout) != 0) {
    std::fputs("dhbatch: cannot write the model to standard output\n", stderr);
    return kExitError;
  }
  // Reached only with the output complete, so an error status here means that a folder or a source
  // failed.
  return failed ? kExitError : kExitOk;
}

// Main finds the command under this name, and it also lists "model" among the commands that get
// CancelSignals. Renaming it here alone would leave RunModel without the handling of Ctrl-C.
const CommandRegistrar kModel{
    {"model", "the data items of COBOL programs as JSON Lines", RunModel, 16}};

}  // namespace
}  // namespace datehunt::batch
