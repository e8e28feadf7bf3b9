/*
 * Turns a launch command's byte strings into Qt strings and starts it detached; the field version
 * first builds the command and passes it on.
 */
#include "gui/shell/program_start.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace datehunt {

bool StartProgram(const LaunchCommand& command) {
  QStringList arguments;
  for (const std::string& argument : command.arguments) {
    arguments << QFile::decodeName(QByteArray::fromStdString(argument));
  }
  return QProcess::startDetached(QFile::decodeName(QByteArray::fromStdString(command.program)),
                                 arguments);
}

bool StartProgramOn(const QString& program_field, const std::string& file,
                    const std::string& line) {
  const std::optional<LaunchCommand> command =
      LaunchCommandFor(QFile::encodeName(program_field).toStdString(), file, line);
  // An empty command yields false here, before anything is started.
  return command && StartProgram(*command);
}

}  // namespace datehunt
