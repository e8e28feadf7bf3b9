// The run of a scan from the command line, with its progress on stderr and its summary line on
// stdout.
#pragma once

#include "batch/command_registry.h"
#include "batch/scan_options.h"
#include "engine/scan/scan_run.h"

namespace datehunt::batch {

// Runs the scan: progress on stderr (a counter on a terminal, the files that could not be
// opened, the run's progress lines with --verbose), messages on stderr, one summary line on stdout
// when PRINT_SUMMARY (on stderr when the hits go to standard output). Ctrl-C, SIGTERM or SIGHUP
// (see CancelSignals) cancels the run and leaves the previous outputs. Returns the exit status;
// COMPLETED tells whether the run ended normally (it may still have met unreadable files); TOTALS
// receives the run's counts.
int RunScanForBatch(const GlobalOptions& global, ScanOptions& options, bool print_summary = true,
                    ScanTotals* totals = nullptr, bool* completed = nullptr);

}  // namespace datehunt::batch
