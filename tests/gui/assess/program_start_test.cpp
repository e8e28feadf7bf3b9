// Starting an outside program (the spreadsheet program, the editor, the browser) and telling the
// user how it went: a program is watched for a moment without blocking the window, and one that
// cannot start, or that gives up at once, is reported with its own words.
#include "gui/app/program_start.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "gui/assess/export_dialog.h"
#include "gui/assess/viewer_window.h"
#include "gui/support/gui_test_support.h"

namespace datehunt {
namespace {

using test::GuiHome;
using test::WaitUntil;

// Stand-ins for the outside program. Each one that runs writes its process id to PID_FILE first.
struct StandIn {
  const char* name;
  const char* body;  // the shell script after the line that writes the pid; nullptr: no program
};

constexpr StandIn kFails{"fails", "echo '  cannot open display: :99' >&2\nexit 3\n"};
constexpr StandIn kFailsSilently{"fails silently", "exit 5\n"};
constexpr StandIn kKilled{"killed", "kill -9 $$\n"};
constexpr StandIn kMissing{"missing", nullptr};
constexpr StandIn kEndsWell{"ends well", "echo 'just a warning' >&2\nexit 0\n"};
constexpr StandIn kSleeps{"sleeps", "exec sleep 30\n"};

class StandIns {
 public:
  explicit StandIns(const GuiHome& home) : folder_(home.temp.path() / "stand ins") {
    std::filesystem::create_directories(folder_);
  }
  ~StandIns() {
    // Ends the stand-ins that still sleep: only this test program's own children.
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      if (entry.path().extension() != ".pid") continue;
      const pid_t pid = std::stoi(test::ReadFile(entry.path()));
      if (pid > 0 && IsOurRunningChild(pid)) ::kill(pid, SIGTERM);
    }
  }
  StandIns(const StandIns&) = delete;
  StandIns& operator=(const StandIns&) = delete;

  std::string Program(const StandIn& stand_in) const {
    const std::filesystem::path program = folder_ / stand_in.name;
    if (stand_in.body == nullptr) return program.string();
    test::WriteFile(program, "#!/bin/sh\necho $$ > \"$0.tmp\" && mv \"$0.tmp\" \"$0.pid\"\n" +
                                 std::string(stand_in.body));
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program.string();
  }
  // Whether the stand-in started from PROGRAM runs; false once it has ended or never started.
  static bool Runs(const std::string& program) {
    const std::filesystem::path pid_file = program + ".pid";
    if (!std::filesystem::exists(pid_file)) return false;
    return IsOurRunningChild(std::stoi(test::ReadFile(pid_file)));
  }

 private:
  // Whether PID is a child of this test program that has not ended (a child that has ended but
  // is not yet reaped is a zombie).
  static bool IsOurRunningChild(pid_t pid) {
    const std::filesystem::path stat = "/proc/" + std::to_string(pid) + "/stat";
    std::error_code error;
    if (!std::filesystem::exists(stat, error)) return false;
    const std::string line = test::ReadFile(stat);
    // After the name in parentheses: the state, then the parent's id.
    const size_t paren = line.rfind(')');
    if (paren == std::string::npos || paren + 4 > line.size()) return false;
    std::istringstream fields(line.substr(paren + 2));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    return state != 'Z' && parent == ::getpid();
  }

  std::filesystem::path folder_;
};

// What the system says when a program cannot be found.
const QString kNoSuchFile = QString::fromLocal8Bit(std::strerror(ENOENT));

TEST(StartAndWatch, TellsHowEachProgramStarted) {
  GuiHome home;
  StandIns stand_ins(home);
  struct Case {
    StandIn stand_in;
    StartOutcome::Kind kind;
    int exit_code;
    QString error;    // the outcome's error; for a failed start, a part of the system's text
    QString failure;  // StartFailureText for "P", for a start that ended badly
    bool runs_after;  // the program still runs once the outcome is known
  };
  const Case cases[] = {
      {kFails, StartOutcome::Kind::kEndedBadly, 3, "cannot open display: :99",
       "P ended with exit code 3: cannot open display: :99", false},
      {kFailsSilently, StartOutcome::Kind::kEndedBadly, 5, "", "P ended with exit code 5.", false},
      {kKilled, StartOutcome::Kind::kEndedBadly, -1, "", "P was ended by a signal.", false},
      {kMissing, StartOutcome::Kind::kNotStarted, 0, kNoSuchFile, "", false},
      {kEndsWell, StartOutcome::Kind::kStarted, 0, "", "", false},
      {kSleeps, StartOutcome::Kind::kStarted, 0, "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stand_in.name);
    const std::string program = stand_ins.Program(c.stand_in);
    QObject context;
    std::optional<StartOutcome> outcome;
    StartAndWatch(LaunchCommand{program, {"report.csv"}}, &context,
                  [&outcome](const StartOutcome& how) { outcome = how; });
    // The call returns at once; the outcome comes later, from the event loop.
    EXPECT_FALSE(outcome.has_value());
    ASSERT_TRUE(WaitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->kind, c.kind);
    EXPECT_EQ(outcome->ok(), c.kind == StartOutcome::Kind::kStarted);
    if (c.kind == StartOutcome::Kind::kNotStarted) {
      EXPECT_TRUE(outcome->error.contains(c.error)) << outcome->error.toStdString();
      EXPECT_EQ(StartFailureText("P", *outcome), "P could not be started: " + outcome->error);
    } else {
      EXPECT_EQ(outcome->exit_code, c.exit_code);
      EXPECT_EQ(outcome->error, c.error);
      EXPECT_EQ(StartFailureText("P", *outcome), c.failure);
    }
    EXPECT_EQ(StandIns::Runs(program), c.runs_after);
  }
}

TEST(StartAndWatch, NeverStopsTheProgramNorTellsAContextThatIsGone) {
  GuiHome home;
  StandIns stand_ins(home);
  const std::string program = stand_ins.Program(kSleeps);
  bool told = false;
  {
    QObject context;
    StartAndWatch(LaunchCommand{program, {}}, &context,
                  [&told](const StartOutcome&) { told = true; });
    ASSERT_TRUE(WaitUntil([&] { return StandIns::Runs(program); }));
  }
  QTest::qWait(static_cast<int>(kStartWatch.count()) + 300);
  EXPECT_FALSE(told);
  EXPECT_TRUE(StandIns::Runs(program));
}

QString Status(QWidget& dialog) {
  return dialog.findChild<QLabel*>("STATUS")->text();
}

TEST(StartAndWatch, TheExportDialogSaysWhatTheProgramSaid) {
  GuiHome home;
  StandIns stand_ins(home);
  test::WriteFile(home.File("scanprt.csv"), "\"A\"\n");
  const QString check = " Check the program's name and path in the field above.";
  struct Case {
    StandIn stand_in;
    QString status;  // %1: the program; for a start that failed, a part of the status
  };
  const Case cases[] = {
      {kFails, "%1 ended with exit code 3: cannot open display: :99" + check},
      {kMissing, "%1 could not be started: "},
      {kEndsWell, "Started %1 on scanprt.csv."},
      {kSleeps, "Started %1 on scanprt.csv."},
  };
  ExportDialog dialog(home.context, nullptr);
  dialog.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stand_in.name);
    const QString program = QString::fromStdString(stand_ins.Program(c.stand_in));
    dialog.findChild<QLineEdit*>("EDIT1")->setText(program);
    QTest::mouseClick(dialog.findChild<QPushButton*>("PUSH1"), Qt::LeftButton);
    // Until the program has been watched, the line says no more than that it is starting.
    EXPECT_EQ(Status(dialog), "Starting " + program + " on scanprt.csv...");
    ASSERT_TRUE(WaitUntil([&] { return !Status(dialog).startsWith("Starting"); }));
    if (c.stand_in.body == nullptr) {
      EXPECT_TRUE(Status(dialog).startsWith(c.status.arg(program))) << Status(dialog).toStdString();
      EXPECT_TRUE(Status(dialog).contains(kNoSuchFile)) << Status(dialog).toStdString();
      EXPECT_TRUE(Status(dialog).endsWith(check)) << Status(dialog).toStdString();
    } else {
      EXPECT_EQ(Status(dialog), c.status.arg(program));
    }
  }
}

TEST(StartAndWatch, TheViewerShowsWhatTheEditorSaidBelowTheNextStep) {
  GuiHome home;
  StandIns stand_ins(home);
  const std::string source = home.temp / "PAY.CBL";
  test::WriteFile(source, "       MOVE WS-DATE TO X.\n");
  struct Case {
    StandIn stand_in;
    QString message;  // %1: the program; empty: no message at all
  };
  const Case cases[] = {
      {kFails, "The editor \"%1\" ended with exit code 3: cannot open display: :99"},
      {kMissing, "The editor \"%1\" could not be started: "},
      {kSleeps, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stand_in.name);
    const QString program = QString::fromStdString(stand_ins.Program(c.stand_in));
    StoreHitPick(home.context.items, source, "0000001");
    auto viewer = std::make_unique<ViewerWindow>(home.context, nullptr);
    viewer->show();
    viewer->findChild<QLineEdit*>("EDIT4")->setText(program);
    QString informative;
    test::ModalCloser closer("MESSAGE", [&informative](QWidget* box) {
      informative = box->property("informativeText").toString();
    });
    QTest::mouseClick(viewer->findChild<QPushButton*>("PUSH3"), Qt::LeftButton);
    if (c.message.isEmpty()) {
      // A program that still runs has started: nothing to say, then or later, and closing the
      // viewer leaves it running.
      QTest::qWait(static_cast<int>(kStartWatch.count()) + 300);
      EXPECT_EQ(closer.seen(), 0);
      viewer.reset();
      EXPECT_TRUE(StandIns::Runs(program.toStdString()));
      continue;
    }
    ASSERT_TRUE(WaitUntil([&] { return closer.seen() == 1; }));
    EXPECT_TRUE(closer.texts()[0].startsWith(c.message.arg(program)))
        << closer.texts()[0].toStdString();
    if (c.stand_in.body == nullptr) {
      EXPECT_TRUE(closer.texts()[0].contains(kNoSuchFile)) << closer.texts()[0].toStdString();
    }
    EXPECT_TRUE(informative.startsWith("Check the editor's name and path in the Editor field"))
        << informative.toStdString();
  }
}

}  // namespace
}  // namespace datehunt
