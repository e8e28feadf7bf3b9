// How each option of the table fills the request: one function a row (option_table.cpp), each
// checking its value as the option's own error message says.
#pragma once

#include <string>

#include "batch/option_table.h"

namespace datehunt::batch {

// The global options.
bool ApplyDataDir(const OptionArg& option, OptionTarget& target, std::string& error);
// For a flag like this one OPTION's value is empty: ParseOption turns "--verbose=1" away before it
// gets here.
bool ApplyVerbose(const OptionArg& option, OptionTarget& target, std::string& error);
// Called only once there is a value; when "--lock-wait" is the last argument, ParseOption itself
// says the row's range text, "--lock-wait takes seconds from 0 to 3600".
bool ApplyLockWait(const OptionArg& option, OptionTarget& target, std::string& error);

// The options of a scan, of reading a file and of selecting the files of a walk.
bool ApplyFuzzy(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyCommentColumn(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyCommentCode(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyFromEnvironmentDivision(const OptionArg& option, OptionTarget& target,
                                  std::string& error);
// Serves scan and assess; the --terms of terms noise has a row of its own that names
// ApplyNoiseTerms.
bool ApplyTerms(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyDefaultTerms(const OptionArg& option, OptionTarget& target, std::string& error);
// Three rows share it (scan with assess, model, fields) and differ in their help text and heading,
// so a change here reaches all four commands.
bool ApplyJobs(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplySourceFormat(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyDebugLines(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyTabWidth(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyEncoding(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyRecordLength(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyCopybookPath(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyCopybookExt(const OptionArg& option, OptionTarget& target, std::string& error);
// Serves --include, --iinclude and --exclude alike, so OPTION's name is what tells them apart;
// ParseOption hands it over without any "=value".
bool ApplyGlob(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyType(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyNoIgnore(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyHidden(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyBinary(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyFilesFrom(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyNull(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyConfig(const OptionArg& option, OptionTarget& target, std::string& error);
// For scan, assess and fields. The report command holds no ScanOptions, so its --source-root goes
// to ApplyHtmlSourceRoot.
bool ApplySourceRoot(const OptionArg& option, OptionTarget& target, std::string& error);
// Named by scan's row alone; the --format row of fields has a null function, as that command reads
// the option itself.
bool ApplyFormat(const OptionArg& option, OptionTarget& target, std::string& error);
// Shared by the --output rows of scan, model and fields.
bool ApplyOutput(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyNoReports(const OptionArg& option, OptionTarget& target, std::string& error);
// For scan and fields; assess and report take --baseline through ApplyHtmlBaseline, which belongs
// to the HTML group.
bool ApplyBaseline(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyFailOn(const OptionArg& option, OptionTarget& target, std::string& error);

// terms noise's --terms.
bool ApplyNoiseTerms(const OptionArg& option, OptionTarget& target, std::string& error);

// The cost factors.
bool ApplyCostPerLine(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyHourlyRate(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyHoursPerYear(const OptionArg& option, OptionTarget& target, std::string& error);

// The HTML page.
bool ApplyHtml(const OptionArg& option, OptionTarget& target, std::string& error);
// Its row is in the group Fills::kHtml, so a command finds it when it parses that group, not with
// the scan options.
bool ApplyHtmlBaseline(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyHtmlMaxHits(const OptionArg& option, OptionTarget& target, std::string& error);
bool ApplyHtmlSourceRoot(const OptionArg& option, OptionTarget& target, std::string& error);

}  // namespace datehunt::batch
