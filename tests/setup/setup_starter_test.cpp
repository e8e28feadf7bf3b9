// The starter's decisions over a recorded operating system with drive-letter paths.
#include "setup/setup_starter.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "setup/console_buffer.h"
#include "setup/setup_paths.h"

namespace datehunt::setup {
namespace {

// A machine of drive-letter paths: the files and directories it has, what it records.
class FakeSystem : public SetupSystem {
 public:
  // Drive style whatever platform the tests run on, so backslashes and drive letters follow the
  // same rules everywhere.
  PathStyle Style() const override { return PathStyle::kDrive; }
  std::string ModuleFileName() override { return module; }
  std::optional<std::string> FindFile(const std::string& path) override {
    // Noted before the answer is known, so the list also shows candidates that were not found, in
    // the order they were tried.
    file_queries.push_back(path);
    if (!files.count(path)) return std::nullopt;
    return path;
  }
  std::optional<std::string> FindDirectory(const std::string& path) override {
    directory_queries.push_back(path);
    // Asked first, so a relative name can resolve to its full form without being listed among the
    // directories.
    if (auto full = full_forms.find(path); full != full_forms.end()) return full->second;
    if (!directories.count(path)) return std::nullopt;
    return path;
  }
  bool CreateDirectory(const std::string& path) override {
    // Failed attempts are recorded too, which lets a test see what was tried and not just what was
    // made.
    created.push_back(path);
    if (!creatable.count(path)) return false;
    // From now on a lookup finds it, as on a real disk.
    directories.insert(path);
    return true;
  }
  std::optional<std::string> Environment(std::string_view name) override {
    auto found = environment.find(std::string(name));
    if (found == environment.end()) return std::nullopt;
    return found->second;
  }
  char TemporaryDrive(char suggested) override {
    // The starter must always suggest drive C; any other letter fails the test that is running.
    EXPECT_EQ(suggested, 'C');
    return temporary_drive;
  }
  std::optional<std::string> StoredName(const std::string& path) override {
    auto found = stored_names.find(path);
    if (found == stored_names.end()) return std::nullopt;
    return found->second;
  }
  bool Copy(const std::string& source, const std::string& target, bool executable) override {
    // One string holds source, target and the execute flag, as in "A:\INSTALL.EXE ->
    // C:\TEMP\INSTALL.EXE (run)". The copy is recorded even when it is set to fail.
    copies.push_back(source + " -> " + target + (executable ? " (run)" : ""));
    return !failing_copies.count(source);
  }
  bool Start(const std::string& program, const std::vector<std::string>& arguments) override {
    // Arguments are joined with single blanks, which stays readable because the paths used here
    // contain none.
    std::string line = program;
    for (const std::string& argument : arguments) line += " " + argument;
    started.push_back(line);
    return start_succeeds;
  }
  void ShowError(const std::string& message, std::string_view title) override {
    messages.push_back(std::string(title) + ": " + message);
  }

  // The defaults describe a machine on which the start succeeds: setup on A:, both required files
  // beside it and an existing C:\TEMP. A test changes only what it is about.
  std::string module = "A:\\SETUP.EXE";
  std::set<std::string> files = {"A:\\INSTALL.EXE", "A:\\DORNEVAL.INF"};
  std::set<std::string> directories = {"C:\\", "C:\\TEMP"};
  std::set<std::string> creatable;
  std::map<std::string, std::string> full_forms;
  std::map<std::string, std::string> environment;
  std::map<std::string, std::string> stored_names;
  std::set<std::string> failing_copies;
  char temporary_drive = 'C';
  bool start_succeeds = true;

  // What the starter asked for and did, in order; the tests read these after the run.
  std::vector<std::string> file_queries;
  std::vector<std::string> directory_queries;
  std::vector<std::string> created;
  std::vector<std::string> copies;
  std::vector<std::string> started;
  std::vector<std::string> messages;
};

// For tests that look only at the outcome and the records, not at the text on the console.
StarterOutcome RunQuietly(FakeSystem& system) {
  ConsoleBuffer console;
  return RunStarter(system, console);
}

TEST(RunStarter, WritesTheProgressLineOnTheThirdRowFromTheTenthColumn) {
  FakeSystem system;
  ConsoleBuffer console;
  RunStarter(system, console);
  EXPECT_EQ(console.Row(0), std::string(80, ' '));
  EXPECT_EQ(console.Row(1), std::string(80, ' '));
  std::string expected = "         Initializing Install ...";
  EXPECT_EQ(console.Row(2), expected + std::string(80 - expected.size(), ' '));
  // The line end after the progress text leaves the cursor at the start of the fourth row.
  EXPECT_EQ(console.cursor_row(), 3);
  EXPECT_EQ(console.cursor_column(), 0);
}

TEST(RunStarter, CopiesTheFourFilesAndStartsTheInstaller) {
  FakeSystem system;
  EXPECT_EQ(RunQuietly(system), StarterOutcome::kStarted);
  // The order is fixed: installer, information file, library, help. The library and the help file
  // are not among the fake's files, yet their copies are tried, so the starter does not look for
  // them beforehand.
  const std::vector<std::string> copies = {
      "A:\\INSTALL.EXE -> C:\\TEMP\\INSTALL.EXE (run)",
      "A:\\DORNEVAL.INF -> C:\\TEMP\\DORNEVAL.INF",
      "A:\\DORNEVAL.DLL -> C:\\TEMP\\DORNEVAL.DLL",
      "A:\\DORNEVAL.HLP -> C:\\TEMP\\DORNEVAL.HLP",
  };
  EXPECT_EQ(system.copies, copies);
  // The installer gets two arguments: the copied information file, then the directory setup was
  // run from.
  EXPECT_EQ(system.started,
            std::vector<std::string>{"C:\\TEMP\\INSTALL.EXE C:\\TEMP\\DORNEVAL.INF A:\\"});
  EXPECT_TRUE(system.messages.empty());
}

TEST(RunStarter, InstallerCandidatesFollowTheProgramsOwnName) {
  struct Case {
    const char* module;
    std::set<std::string> files;
    std::vector<std::string> queries;  // installer candidates looked for, in order
    const char* copied;                // "" when nothing is copied
  };
  // The compressed name is tried first, and a hit ends the search, so the first case has a single
  // query. A program that is itself called INSTALL.EXE looks for INSTALL2 instead and passes over
  // the INSTALL.EXE beside it, which is its own file.
  const Case cases[] = {
      {"A:\\SETUP.EXE",
       {"A:\\INSTALL.EX_", "A:\\INSTALL.EXE"},
       {"A:\\INSTALL.EX_"},
       "A:\\INSTALL.EX_"},
      {"A:\\SETUP.EXE",
       {"A:\\INSTALL.EXE"},
       {"A:\\INSTALL.EX_", "A:\\INSTALL.EXE"},
       "A:\\INSTALL.EXE"},
      {"A:\\INSTALL.EXE",
       {"A:\\INSTALL.EX_", "A:\\INSTALL.EXE", "A:\\INSTALL2.EXE"},
       {"A:\\INSTALL2.EX_", "A:\\INSTALL2.EXE"},
       "A:\\INSTALL2.EXE"},
      {"A:\\INSTALL.EXE", {"A:\\INSTALL.EX_"}, {"A:\\INSTALL2.EX_", "A:\\INSTALL2.EXE"}, ""},
      // The name is compared exactly.
      {"A:\\install.exe",
       {"A:\\INSTALL.EXE"},
       {"A:\\INSTALL.EX_", "A:\\INSTALL.EXE"},
       "A:\\INSTALL.EXE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    FakeSystem system;
    system.module = c.module;
    system.files = c.files;
    // The information file is always there, so that only the installer decides whether anything is
    // copied.
    system.files.insert("A:\\DORNEVAL.INF");
    RunQuietly(system);
    // Other files are looked up after the installer and land in the same list, so only its
    // beginning is compared, as many entries as the case expects.
    std::vector<std::string> queries(
        system.file_queries.begin(),
        system.file_queries.begin() + static_cast<std::ptrdiff_t>(c.queries.size()));
    EXPECT_EQ(queries, c.queries);
    if (*c.copied == '\0') {
      EXPECT_TRUE(system.copies.empty());
    } else {
      ASSERT_FALSE(system.copies.empty());
      // The source is the part of the record before the first blank.
      EXPECT_EQ(system.copies[0].substr(0, system.copies[0].find(' ')), c.copied);
    }
  }
}

TEST(RunStarter, CompressedInstallerWinsAndIsExpandedUnderItsStoredName) {
  FakeSystem system;
  system.files = {"A:\\INSTALL.EX_", "A:\\INSTALL.EXE", "A:\\DORNEVAL.INF"};
  // The name stored in the compressed file gives the copy its name, so INSTALL.EX_ becomes
  // INSTALL.EXE, and that is also the name started below.
  system.stored_names = {{"A:\\INSTALL.EX_", "INSTALL.EXE"}, {"A:\\DORNEVAL.DLL", "DORNEVAL.DLL"}};
  EXPECT_EQ(RunQuietly(system), StarterOutcome::kStarted);
  EXPECT_EQ(system.copies[0], "A:\\INSTALL.EX_ -> C:\\TEMP\\INSTALL.EXE (run)");
  EXPECT_EQ(system.started[0], "C:\\TEMP\\INSTALL.EXE C:\\TEMP\\DORNEVAL.INF A:\\");
}

TEST(RunStarter, MissingFilesAreNamedWithTwoBlanksAndNothingIsCopied) {
  struct Case {
    const char* module;
    std::set<std::string> files;
    StarterOutcome outcome;
    const char* message;
  };
  // Two names are tried for the installer, but the message gives only the uncompressed one,
  // INSTALL.EXE or INSTALL2.EXE.
  const Case cases[] = {
      {"A:\\SETUP.EXE",
       {"A:\\DORNEVAL.INF"},
       StarterOutcome::kInstallerMissing,
       "Install ERROR: I cannot find  INSTALL.EXE"},
      {"A:\\INSTALL.EXE",
       {"A:\\DORNEVAL.INF"},
       StarterOutcome::kInstallerMissing,
       "Install ERROR: I cannot find  INSTALL2.EXE"},
      {"A:\\SETUP.EXE",
       {"A:\\INSTALL.EXE"},
       StarterOutcome::kInformationMissing,
       "Install ERROR: I cannot find  DORNEVAL.INF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FakeSystem system;
    system.module = c.module;
    system.files = c.files;
    EXPECT_EQ(RunQuietly(system), c.outcome);
    EXPECT_EQ(system.messages, std::vector<std::string>{c.message});
    // Both required files are checked before the first copy, so a missing information file leaves
    // no installer behind in the temporary directory.
    EXPECT_TRUE(system.copies.empty());
    EXPECT_TRUE(system.started.empty());
  }
}

TEST(RunStarter, SourceDirectoryIsTheLastArgument) {
  struct Case {
    const char* module;
    const char* last_argument;
  };
  // A root keeps its backslash, since "A:" alone would mean the current directory of the drive;
  // other directories are passed without one.
  const Case cases[] = {
      {"A:\\SETUP.EXE", "A:\\"},
      {"A:\\DISK1\\SETUP.EXE", "A:\\DISK1"},
      {"D:\\PRODUCTS\\DATEHUNT\\DISK1\\SETUP.EXE", "D:\\PRODUCTS\\DATEHUNT\\DISK1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    FakeSystem system;
    system.module = c.module;
    std::string source = c.last_argument;
    // JoinPath adds a separator only where none stands, so the root gives "A:\INSTALL.EXE" with a
    // single backslash.
    system.files = {JoinPath(source, "INSTALL.EXE", PathStyle::kDrive),
                    JoinPath(source, "DORNEVAL.INF", PathStyle::kDrive)};
    EXPECT_EQ(RunQuietly(system), StarterOutcome::kStarted);
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.started[0], "C:\\TEMP\\INSTALL.EXE C:\\TEMP\\DORNEVAL.INF " + source);
  }
}

TEST(RunStarter, StartFailuresAreReported) {
  struct Case {
    const char* what;
    std::set<std::string> failing_copies;
    bool start_succeeds;
    bool start_tried;
  };
  const Case cases[] = {
      {"start refused", {}, false, true},
      // An earlier run's copy must not be started in place of the one that failed.
      {"installer copy failed", {"A:\\INSTALL.EXE"}, true, false},
      {"information copy failed", {"A:\\DORNEVAL.INF"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem system;
    system.failing_copies = c.failing_copies;
    system.start_succeeds = c.start_succeeds;
    EXPECT_EQ(RunQuietly(system), StarterOutcome::kStartFailed);
    // A failed copy does not stop the ones after it: all four are tried, and only then is the
    // start given up.
    EXPECT_EQ(system.copies.size(), 4u);
    EXPECT_EQ(system.started.size(), c.start_tried ? 1u : 0u);
    // The three failures share one message, so the user is not told whether a copy or the start
    // itself failed.
    EXPECT_EQ(system.messages,
              std::vector<std::string>{"Install ERROR: I cannot initialize the Installer."});
  }
}

TEST(RunStarter, LibraryAndHelpCopyFailuresGoOn) {
  FakeSystem system;
  // The library and the help file are optional: without them the installer still starts and no
  // message appears.
  system.failing_copies = {"A:\\DORNEVAL.DLL", "A:\\DORNEVAL.HLP"};
  EXPECT_EQ(RunQuietly(system), StarterOutcome::kStarted);
  EXPECT_TRUE(system.messages.empty());
}

TEST(TemporaryDirectory, ChoosesFromEnvironmentDriveAndRoot) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    char drive;
    std::set<std::string> directories;
    std::set<std::string> creatable;
    const char* expected;
    std::vector<std::string> created;
  };
  // The order is TEMP, TMP, the TEMP directory of the drive, then its root. An empty variable
  // counts as unset. A directory that is missing is created if possible; when the one named by
  // TEMP cannot be, the choice goes straight to the root, so for X:\NOPE on drive D no D:\TEMP is
  // tried. Drives A and B, a blank and no drive at all are taken as C.
  const Case cases[] = {
      {"TEMP names an existing directory",
       {{"TEMP", "D:\\WORK"}},
       'C',
       {"D:\\WORK"},
       {},
       "D:\\WORK\\",
       {}},
      {"TEMP wins over TMP",
       {{"TEMP", "D:\\A"}, {"TMP", "D:\\B"}},
       'C',
       {"D:\\A", "D:\\B"},
       {},
       "D:\\A\\",
       {}},
      {"empty TEMP falls to TMP",
       {{"TEMP", ""}, {"TMP", "D:\\B"}},
       'C',
       {"D:\\B"},
       {},
       "D:\\B\\",
       {}},
      {"trailing backslash is not doubled",
       {{"TEMP", "D:\\WORK\\"}},
       'C',
       {"D:\\WORK\\"},
       {},
       "D:\\WORK\\",
       {}},
      {"blanks around TEMP are ignored",
       {{"TEMP", "  D:\\WORK\t"}},
       'C',
       {"D:\\WORK"},
       {},
       "D:\\WORK\\",
       {}},
      {"drive-colon-name gets its backslash",
       {{"TEMP", "D:WORK"}},
       'C',
       {"D:\\WORK"},
       {},
       "D:\\WORK\\",
       {}},
      {"no variables: the drive's TEMP", {}, 'C', {"C:\\", "C:\\TEMP"}, {}, "C:\\TEMP\\", {}},
      {"no variables: TEMP created when missing",
       {},
       'C',
       {"C:\\"},
       {"C:\\TEMP"},
       "C:\\TEMP\\",
       {"C:\\TEMP"}},
      {"TEMP that cannot be created: the drive's root",
       {{"TEMP", "X:\\NOPE"}},
       'D',
       {"D:\\"},
       {},
       "D:\\",
       {"X:\\NOPE"}},
      {"drive A becomes C", {}, 'A', {"C:\\", "C:\\TEMP"}, {}, "C:\\TEMP\\", {}},
      {"drive B becomes C", {}, 'B', {"C:\\", "C:\\TEMP"}, {}, "C:\\TEMP\\", {}},
      {"no drive becomes C", {}, '\0', {"C:\\", "C:\\TEMP"}, {}, "C:\\TEMP\\", {}},
      {"blank drive becomes C", {}, ' ', {"C:\\", "C:\\TEMP"}, {}, "C:\\TEMP\\", {}},
      {"drive E is kept", {}, 'E', {"E:\\", "E:\\TEMP"}, {}, "E:\\TEMP\\", {}},
      {"a long path is not cut",
       {{"TEMP", "D:\\" + std::string(120, 'L')}},
       'C',
       {"D:\\" + std::string(120, 'L')},
       {},
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem system;
    system.environment = c.environment;
    system.temporary_drive = c.drive;
    system.directories = c.directories;
    system.creatable = c.creatable;
    // An empty expectation stands for the case's own directory plus a backslash. The long path is
    // built at run time from 120 letters and could not be kept in a const char pointer.
    std::string expected = *c.expected ? c.expected : *c.directories.begin() + "\\";
    EXPECT_EQ(TemporaryDirectory(system), expected);
    // Where the list is empty, the directory was found by looking, with no attempt to create it.
    EXPECT_EQ(system.created, c.created);
  }
}

// On POSIX the root is never the fallback: a new private directory is, and when none can be made
// nothing is copied or started.
TEST(TemporaryDirectory, PosixFallsBackToANewPrivateDirectoryNeverTheRoot) {
  struct PosixFake : FakeSystem {
    PathStyle Style() const override { return PathStyle::kPosix; }
    std::optional<std::string> MakePrivateDirectory() override {
      ++made;
      // The new directory joins the known ones, so a lookup that follows finds it.
      if (made_dir) directories.insert(*made_dir);
      return made_dir;
    }
    std::optional<std::string> made_dir;
    int made = 0;
  };
  for (bool can_make : {true, false}) {
    PosixFake system;
    system.module = "/dist/setup";
    system.files = {"/dist/INSTALL.EXE", "/dist/DORNEVAL.INF"};
    system.directories = {"/"};
    // TEMP names a directory that neither exists nor can be created, which forces the fallback.
    system.environment = {{"TEMP", "/nope"}};
    if (can_make) system.made_dir = "/tmp/setup-a1B2c3";
    // The result ends in a separator so that a file name can be appended directly; an empty string
    // says that there is no directory to use.
    EXPECT_EQ(TemporaryDirectory(system), can_make ? "/tmp/setup-a1B2c3/" : "");
    // Checked before the full run below, which chooses a directory again and would raise the
    // count.
    EXPECT_EQ(system.made, 1);
    const StarterOutcome outcome = RunQuietly(system);
    if (can_make) {
      EXPECT_EQ(outcome, StarterOutcome::kStarted);
      ASSERT_EQ(system.started.size(), 1u);
      // rfind with position 0 matches only at the start, so this asks whether the command begins
      // with the private directory.
      EXPECT_EQ(system.started[0].rfind("/tmp/setup-a1B2c3/INSTALL.EXE ", 0), 0u)
          << system.started[0];
    } else {
      EXPECT_EQ(outcome, StarterOutcome::kStartFailed);
      EXPECT_TRUE(system.copies.empty());
      EXPECT_TRUE(system.started.empty());
      EXPECT_EQ(system.messages.size(), 1u);
    }
    for (const std::string& copy : system.copies) {
      // A target directly below / would mean that the root had been used after all.
      EXPECT_EQ(copy.find(" -> /INSTALL"), std::string::npos) << copy;
    }
  }
}

TEST(TemporaryDirectory, UsesTheFullFormOfARelativeDirectory) {
  FakeSystem system;
  system.environment = {{"TEMP", "SCRATCH"}};
  // The relative name is known only through its full form, so a result built from the name as
  // given would not match.
  system.full_forms = {{"SCRATCH", "C:\\WORK\\SCRATCH"}};
  EXPECT_EQ(TemporaryDirectory(system), "C:\\WORK\\SCRATCH\\");
}

TEST(RunStarter, CopiesGoToTheChosenTemporaryDirectory) {
  FakeSystem system;
  system.directories = {"C:\\"};
  system.creatable = {"C:\\TEMP"};
  EXPECT_EQ(RunQuietly(system), StarterOutcome::kStarted);
  // Created once, before the copies, which then go into it.
  EXPECT_EQ(system.created, std::vector<std::string>{"C:\\TEMP"});
  EXPECT_EQ(system.copies[1], "A:\\DORNEVAL.INF -> C:\\TEMP\\DORNEVAL.INF");

  // Here C:\TEMP neither exists nor can be created, so the files go to the root of the drive, and
  // the paths still have a single backslash.
  FakeSystem rootless;
  rootless.directories = {"C:\\"};
  EXPECT_EQ(RunQuietly(rootless), StarterOutcome::kStarted);
  EXPECT_EQ(rootless.started[0], "C:\\INSTALL.EXE C:\\DORNEVAL.INF A:\\");
}

TEST(SetupPaths, SplitAndJoinInBothStyles) {
  struct Case {
    PathStyle style;
    const char* path;
    const char* directory;
    const char* name;
  };
  // In drive style both slashes separate, and a colon does too, so "A:SETUP.EXE" splits into "A:"
  // and the name. In POSIX style a backslash is an ordinary character: "a\b" stays one directory.
  // A root keeps its separator in both styles.
  const Case cases[] = {
      {PathStyle::kDrive, "A:\\SETUP.EXE", "A:\\", "SETUP.EXE"},
      {PathStyle::kDrive, "A:\\DISK1\\SETUP.EXE", "A:\\DISK1", "SETUP.EXE"},
      {PathStyle::kDrive, "A:/DISK1/SETUP.EXE", "A:/DISK1", "SETUP.EXE"},
      {PathStyle::kDrive, "A:SETUP.EXE", "A:", "SETUP.EXE"},
      {PathStyle::kPosix, "/setup", "/", "setup"},
      {PathStyle::kPosix, "/media/cdrom/setup", "/media/cdrom", "setup"},
      {PathStyle::kPosix, "/media/a\\b/setup", "/media/a\\b", "setup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DirectoryPart(c.path, c.style), c.directory);
    EXPECT_EQ(FileNamePart(c.path, c.style), c.name);
  }
  // Joining adds a separator only when the directory does not end in one, which undoes the split
  // for roots and for deeper directories alike.
  EXPECT_EQ(JoinPath("A:\\", "X", PathStyle::kDrive), "A:\\X");
  EXPECT_EQ(JoinPath("A:\\DISK1", "X", PathStyle::kDrive), "A:\\DISK1\\X");
  EXPECT_EQ(JoinPath("/", "x", PathStyle::kPosix), "/x");
  EXPECT_EQ(DriveTempDirectory('D', PathStyle::kDrive), "D:\\TEMP");
  // POSIX has no drives, so the letter is ignored there: D gives /tmp, and as root just /.
  EXPECT_EQ(DriveTempDirectory('D', PathStyle::kPosix), "/tmp");
  EXPECT_EQ(DriveRoot('D', PathStyle::kDrive), "D:\\");
  EXPECT_EQ(DriveRoot('D', PathStyle::kPosix), "/");
}

}  // namespace
}  // namespace datehunt::setup
