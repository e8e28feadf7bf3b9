#include "gui/app/program_start.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>
#include <QTimer>
#include <memory>
#include <unordered_set>

namespace datehunt {
namespace {

QString Native(const std::string& bytes) {
  return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// The most of a program's error output that a message quotes.
constexpr qint64 kErrorOutputShown = 4000;

// One watched start. It lives as long as its program runs: a QProcess that is destroyed stops its
// program, so a watch whose program still runs when this program ends is never destroyed (the set
// of running watches is itself never destroyed, and the program goes on on its own).
class StartWatch : public QObject {
 public:
  StartWatch(QObject* context, std::function<void(const StartOutcome&)> done)
      : context_(context), done_(std::move(done)) {}

  void Start(const LaunchCommand& command, std::chrono::milliseconds watch);

 private:
  void Report(const StartOutcome& outcome);
  QString ErrorOutput();
  void Forget();

  QPointer<QObject> context_;
  std::function<void(const StartOutcome&)> done_;
  QProcess process_;
  QTimer timer_;
  std::unique_ptr<QTemporaryFile> errors_;
  bool reported_ = false;
};

std::unordered_set<StartWatch*>& Running() {
  static auto* running = new std::unordered_set<StartWatch*>;
  return *running;
}

void StartWatch::Start(const LaunchCommand& command, std::chrono::milliseconds watch) {
  Running().insert(this);
  QStringList arguments;
  for (const std::string& argument : command.arguments) arguments << Native(argument);
  process_.setProgram(Native(command.program));
  process_.setArguments(arguments);
  if (!command.folder.empty()) process_.setWorkingDirectory(Native(command.folder));
  // The program's error output goes to a file, not a pipe: a program that writes to it after
  // the watch, or after this program has ended, must not meet a closed pipe. Its output goes
  // where ours goes, as a program started on its own would.
  process_.setStandardInputFile(QProcess::nullDevice());
  process_.setProcessChannelMode(QProcess::ForwardedOutputChannel);
  errors_ = std::make_unique<QTemporaryFile>();
  if (errors_->open()) {
    errors_->close();
    process_.setStandardErrorFile(errors_->fileName());
  } else {
    errors_.reset();
    process_.setStandardErrorFile(QProcess::nullDevice());
  }

  connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    Report({StartOutcome::Kind::kNotStarted, 0, process_.errorString()});
    Forget();
  });
  connect(&process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
    if (status == QProcess::CrashExit) {
      Report({StartOutcome::Kind::kEndedBadly, -1, ErrorOutput()});
    } else if (code != 0) {
      Report({StartOutcome::Kind::kEndedBadly, code, ErrorOutput()});
    } else {
      Report({});
    }
    Forget();
  });
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] {
    Report({});
    // The file goes; a program that still writes to it writes to a file without a name.
    errors_.reset();
  });
  timer_.start(watch);
  process_.start();
}

QString StartWatch::ErrorOutput() {
  if (!errors_) return {};
  QFile file(errors_->fileName());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromLocal8Bit(file.read(kErrorOutputShown)).trimmed();
}

void StartWatch::Report(const StartOutcome& outcome) {
  if (reported_) return;
  reported_ = true;
  timer_.stop();
  // The caller hears of it from the event loop, never from inside a signal of the process.
  if (!context_ || !done_) return;
  QTimer::singleShot(0, context_.data(), [done = done_, outcome] { done(outcome); });
}

void StartWatch::Forget() {
  Running().erase(this);
  deleteLater();
}

}  // namespace

QString StartFailureText(const QString& program, const StartOutcome& outcome) {
  switch (outcome.kind) {
    case StartOutcome::Kind::kStarted:
      return {};
    case StartOutcome::Kind::kNotStarted:
      return QStringLiteral("%1 could not be started: %2").arg(program, outcome.error);
    case StartOutcome::Kind::kEndedBadly:
      break;
  }
  const QString ended =
      outcome.exit_code < 0
          ? QStringLiteral("%1 was ended by a signal").arg(program)
          : QStringLiteral("%1 ended with exit code %2").arg(program).arg(outcome.exit_code);
  return outcome.error.isEmpty() ? ended + u'.' : ended + QStringLiteral(": ") + outcome.error;
}

void StartAndWatch(const LaunchCommand& command, QObject* context,
                   std::function<void(const StartOutcome&)> done, std::chrono::milliseconds watch) {
  auto* start = new StartWatch(context, std::move(done));
  start->Start(command, watch);
}

}  // namespace datehunt
