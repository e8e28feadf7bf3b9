// Starts an outside program (the editor, the spreadsheet program) on a file, as a program with its
// arguments and never through a shell.
#pragma once

#include <QString>

#include "engine/assess/program_launch.h"

namespace datehunt {

// Starts COMMAND detached from this program; false when it could not be started.
bool StartProgram(const LaunchCommand& command);

// Starts the program named in the text of a program field on FILE (LaunchCommandFor); false when
// the field or the file is blank or the program could not be started.
// LINE is the line number for a {line} placeholder.
bool StartProgramOn(const QString& program_field, const std::string& file,
                    const std::string& line = {});

}  // namespace datehunt
