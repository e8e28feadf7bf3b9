// dhbatch expand: a source file with its COPY statements replaced by their copybooks, as
// cobc -E writes it, so that what a scan with copybooks reads can be checked.
#include <cstdio>

#include "batch/command_registry.h"
#include "batch/scan_options.h"
#include "batch/standard_output.h"
#include "engine/source/copybook.h"

namespace datehunt::batch {
namespace {

constexpr char kUsage[] =
    "usage: dhbatch expand [OPTIONS] FILE\n\n"
    "Prints FILE with every COPY statement replaced by its copybook's lines, REPLACING\n"
    "and the REPLACE statements applied, nested copybooks in place, as cobc -E writes it:\n"
    "the program text of each line, and '#line N \"FILE\"' where the file changes. In\n"
    "fixed and free format, comment lines, debugging lines (unless --debug-lines code),\n"
    "PROCESS and CBL lines, comment entries (AUTHOR. ...) and REPLACE statements are empty\n"
    "lines, and $SET gives its '#OPTION' lines, as cobc gives them. Copybooks are looked\n"
    "for in FILE's folder, then in each --copybook-path; with OF or IN a library, in its\n"
    "folder there, else under the name alone. A copybook that is not found or includes\n"
    "itself, a library that is not found and a REPLACING that is not understood are\n"
    "warnings on stderr.\n\n"
    "Options: --source-format, --debug-lines (default here: comment, as cobc), --tab-width,\n"
    "--encoding, --record-length, --copybook-path and --copybook-ext, as for\n"
    "`dhbatch scan`; --help shows this help.\n";

// Reads one FILE and streams its expansion to stdout, with warnings and errors on stderr so that
// they never mix with the program text.
int RunExpand(const GlobalOptions& global, const std::vector<std::string>& args) {
  (void)global;
  ScanOptions options;
  // Debugging lines are comments unless asked, as cobc reads them without -fdebugging-line.
  options.request.source.debug_lines_comment = true;
  std::string file;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Acted on when the loop reaches it, so a bad argument standing earlier is reported instead of
    // the help.
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
    // A lone "-" is one character long and so passes as the FILE name, not as an option.
    if (a.size() > 1 && a[0] == '-') {
      std::string error;
      // Only the options of how a file is read and where its copybooks are apply here.
      OptionParse parsed = ParseScanOption(args, i, kExpand, options, error);
      if (parsed == OptionParse::kError) return UsageError(error, kUsage);
      if (parsed == OptionParse::kNotMine) return UsageError("unknown option " + a, kUsage);
      continue;
    }
    if (!file.empty()) return UsageError("expand takes one FILE", kUsage);
    file = a;
  }
  if (file.empty()) return UsageError("expand needs a FILE", kUsage);
  CopybookFinder finder(options.request.copybooks);
  bool write_failed = false;
  ExpansionText text(
      [&](std::string_view s) {
        // After the first failed write the remaining text is dropped, but the expansion runs on,
        // so its warnings still reach stderr.
        if (!write_failed && !WriteStandardOutput(s)) write_failed = true;
      },
      [](const CopyWarning& w) {
        std::fprintf(stderr, "dhbatch: warning: %s\n", w.Text().c_str());
      });
  Status expanded = ExpandSource(file, options.request.source, finder, text);
  // Flushed before write_failed is tested, and also when the expansion failed, so the text made up
  // to the error is not held back.
  text.Flush();
  if (!expanded) {
    std::fprintf(stderr, "dhbatch: %s\n", expanded.error().message.c_str());
    // The same value as kExitError, 2, so a file that cannot be expanded ends like any other
    // error.
    return kExitUsage;
  }
  // stdout is buffered: a full disk may show only when the buffer is flushed, after each write
  // seemed to succeed.
  if (write_failed || std::fflush(stdout) != 0) {
    std::fputs("dhbatch: cannot write the expansion to standard output\n", stderr);
    return kExitUsage;
  }
  return kExitOk;
}

// Order 15 lists expand ahead of fields (17) and files (20) in `dhbatch --help`.
const CommandRegistrar kExpand{
    {"expand", "print a source file with its copybooks in place, as cobc -E does", RunExpand, 15}};

}  // namespace
}  // namespace datehunt::batch
