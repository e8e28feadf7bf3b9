// Starts an outside program (the editor, the spreadsheet program) on a file, as a program with its
// arguments and never through a shell, and tells how its start went.
#pragma once

#include <QString>
#include <chrono>
#include <functional>

#include "engine/assess/program_launch.h"

class QObject;

namespace datehunt {

// How long a started program is watched: one that still runs then, or that ended well before,
// has started.
inline constexpr std::chrono::milliseconds kStartWatch{2000};

// How a watched start went.
struct StartOutcome {
  enum class Kind {
    kStarted,     // still running at the end of the watch, or ended with exit code 0
    kNotStarted,  // the system could not start it; error holds the system's text
    kEndedBadly,  // ended during the watch with a non-zero exit code or by a signal
  };
  Kind kind = Kind::kStarted;
  int exit_code = 0;  // kEndedBadly: the exit code, or -1 when a signal ended it
  QString error;      // kNotStarted: the system's text; kEndedBadly: the program's error
                      // output, trimmed (may be empty)

  bool ok() const { return kind == Kind::kStarted; }
};

// What went wrong with PROGRAM's start, for a message: "<program> could not be started: <the
// system's text>", "<program> ended with exit code N: <its error output>". Empty when it started.
QString StartFailureText(const QString& program, const StartOutcome& outcome);

// Starts COMMAND with its arguments (no shell), in its folder when it names one, and watches it for
// WATCH without blocking the event loop. DONE is called once, from the event loop, with the
// outcome: at once when the start fails, when the program ends during the watch, else when the
// watch is over. DONE is not called when CONTEXT is destroyed before. The program is never stopped
// by this program: it keeps running after the watch, after CONTEXT is gone and after this program
// has ended.
void StartAndWatch(const LaunchCommand& command, QObject* context,
                   std::function<void(const StartOutcome&)> done,
                   std::chrono::milliseconds watch = kStartWatch);

}  // namespace datehunt
