// The outputs of a scan run as sinks of its hand-over: the report files (scanprt.txt, its CSV,
// scanstat.txt, scannames.txt), scanfmt.txt, the copybook report, the run record and the hit
// stream, each chosen once for the run.
#pragma once

#include <memory>

#include "engine/formats/run_record.h"
#include "engine/scan/hit_stream.h"
#include "engine/scan/run_sink.h"
#include "engine/scan/scan_outputs.h"

namespace datehunt {

// scanprt.txt, scanprt.csv, scanstat.txt and scannames.txt from the records of each piece, kept
// or handed to the writers through the pool; RunEnds puts every file of OUTPUTS in place as one
// set, so it is the last of the run's sinks.
std::unique_ptr<RunSink> MakeReportSink(ScanOutputs& outputs);
// scanfmt.txt: how each file read to its end was read.
std::unique_ptr<RunSink> MakeFormatsSink(ScanOutputs& outputs);
// copyprt.txt and copyprt.csv, from the run's copybook attribution.
std::unique_ptr<RunSink> MakeCopyReportSink(ScanOutputs& outputs);
// scanrun.txt: RECORD (the run's options, filled in already) with every file listed and the
// run's counts.
std::unique_ptr<RunSink> MakeRunRecordSink(ScanOutputs& outputs, ScanRunRecord record);
// The machine-readable hits: each file's records in STREAM, then, after a run that followed COPY
// statements, the hits only under REPLACING and the programs' figures.
std::unique_ptr<RunSink> MakeStreamSink(HitStream& stream);

}  // namespace datehunt
