/*
 * Checks how the viewer turns a saved file name and line number into a selected line, and how it
 * hands that file to an editor. The pick goes into the shared items first, since the window loads
 * the file while it is constructed. The load message and the lines in COMBO2 can therefore be read
 * before the window is shown, whereas a failure is told in a MESSAGE box only after show. The
 * files differ in line ends, recorded encoding and readability. The last tests drive the editor
 * field EDIT4, its saved text and the PUSH3 button.
 */
#include "gui/assess/viewer_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "engine/assess/program_launch.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/list_file.h"
#include "engine/source/source_format.h"
#include "gui/support/gui_test_support.h"

namespace datehunt {
namespace {

using test::WaitUntil;
using test::WriteFile;

// GoogleTest builds a new fixture for each test, so a pick stored by one test is not seen by the
// next.
class ViewerWindowTest : public ::testing::Test {
 protected:
  // Stores the pick and then builds the window. The order matters: a window constructed first
  // would load whatever pick the shared items held before. The window is returned unshown, so no
  // message box is pending yet.
  std::unique_ptr<ViewerWindow> Open(const std::string& file, const std::string& lineno) {
    StoreHitPick(home_.context.items, file, lineno);
    return std::make_unique<ViewerWindow>(home_.context, nullptr);
  }
  static QComboBox* Lines(ViewerWindow& viewer) { return viewer.findChild<QComboBox*>("COMBO2"); }

  test::GuiHome home_;
};

// Builds the window without Open, so the shared items still have their initial values. The message
// is set at construction, and the box with the same text follows once the window is shown.
TEST_F(ViewerWindowTest, InitialSharedItemsFindNoFile) {
  ViewerWindow viewer(home_.context, nullptr);
  EXPECT_EQ(viewer.objectName(), "DHCODE");
  EXPECT_EQ(viewer.windowTitle(), "DATEHUNT File Viewer");
  EXPECT_EQ(viewer.load_message(), "File not found. Restart Scan. Ending Run.");
  EXPECT_EQ(Lines(viewer)->count(), 0);

  test::ModalCloser closer("MESSAGE");
  viewer.show();
  ASSERT_TRUE(WaitUntil([&] { return closer.seen() == 1; }));
  EXPECT_EQ(closer.texts(), QStringList{"File not found. Restart Scan. Ending Run."});
}

// A file that does not open keeps "File not found ..." only when nothing has its name; any other
// failure says the system's reason, and the window still opens.
TEST_F(ViewerWindowTest, AFileThatDoesNotOpenIsToldWithTheReason) {
  // Nothing writes to this pipe, so an ordinary blocking open for reading would wait forever. The
  // viewer has to tell the file's type without such an open.
  const std::string fifo = home_.temp / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string locked = home_.temp / "LOCKED.CBL";
  WriteFile(locked, "ONE\n");
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  const std::string folder = home_.temp.path().string();
  struct Case {
    std::string file;
    std::string message;
  };
  // The second name is not a path at all, yet it gets the same message as a missing file because
  // nothing has that name. The locked file must stay last, as the box check at the end takes its
  // message from cases.back().
  const std::vector<Case> cases = {
      {home_.temp / "missing.cbl", kViewerFileNotFound},
      {"Error on File xyz", kViewerFileNotFound},
      {folder, "Cannot open " + folder + ": Is a directory."},
      {fifo, "Cannot open " + fifo + ": not a regular file but a FIFO (a named pipe)."},
      {"/dev/zero", "Cannot open /dev/zero: not a regular file but a device."},
      {locked, "Cannot open " + locked + ": Permission denied."},
  };
  // Mode 0 locks out only a user whom permissions bind; root can usually open the file all the
  // same. The whole test is skipped in that case.
  test::PermissionsBind bind;
  if (!bind.ok()) GTEST_SKIP() << "permissions do not bind this user";
  for (const Case& c : cases) {
    auto viewer = Open(c.file, "0000001");
    EXPECT_EQ(viewer->load_message().toStdString(), c.message) << c.file;
    EXPECT_EQ(Lines(*viewer)->count(), 0) << c.file;
  }
  test::ModalCloser closer("MESSAGE");
  auto viewer = Open(locked, "0000001");
  viewer->show();
  ASSERT_TRUE(WaitUntil([&] { return closer.seen() == 1; }));
  EXPECT_EQ(closer.texts(), QStringList{QString::fromStdString(cases.back().message)});
}

// The 7-digit number picks the line, and the item shows it with three blanks before the text. The
// expected counts also fix how lines are split: a last line without a line end counts, as in the
// small file with 3, and a final CR starts no further line, so 500 CRs give 500 lines.
TEST_F(ViewerWindowTest, SelectsTheLineOfTheWholeSavedNumber) {
  std::string text;
  for (int i = 1; i <= 20000; ++i) text += "LINE " + std::to_string(i) + "\n";
  const std::string big = home_.temp / "big.cbl";
  WriteFile(big, text);
  const std::string small = home_.temp / "small file, v2.cbl";
  // The CR of each CRLF belongs to the line end and is not shown. The 300 letters Z test the cut:
  // 10 characters of number and blanks plus 246 of text make an item of 256.
  WriteFile(small, "FIRST LINE IS LONGER\r\nSECOND\r\n" + std::string(300, 'Z'));
  // A file without LF is shown in the lines the scan numbered, split at its CRs.
  std::string cr_text;
  for (int i = 1; i <= 500; ++i) {
    cr_text += (i == 400 ? "MOVE DATE TO X" : "LINE " + std::to_string(i)) + "\r";
  }
  const std::string cr = home_.temp / "cr.cbl";
  WriteFile(cr, cr_text);
  struct Case {
    std::string file;
    std::string lineno;
    int count;
    std::string selected;
  };
  const std::vector<Case> cases = {
      {big, "0012345", 20000, "0012345   LINE 12345"},  // not line 2345
      {big, "0000001", 20000, "0000001   LINE 1"},
      {small, "0000002", 3, "0000002   SECOND"},
      {small, "0000003", 3, "0000003   " + std::string(246, 'Z')},
      {cr, "0000400", 500, "0000400   MOVE DATE TO X"},
  };
  for (const Case& c : cases) {
    auto viewer = Open(c.file, c.lineno);
    EXPECT_TRUE(viewer->load_message().isEmpty()) << c.file;
    EXPECT_EQ(Lines(*viewer)->count(), c.count) << c.file;
    EXPECT_EQ(Lines(*viewer)->currentText().toStdString(), c.selected) << c.lineno;
  }
}

// The scan leaves a format record for each file, and the viewer reads the file by the record with
// its name. LINES.CBL and PLAIN.CBL hold the same four bytes: with a recorded encoding they are
// two lines, and with default facts they stay one line of unconverted bytes.
TEST_F(ViewerWindowTest, ShowsAFileAsTheLastScanReadIt) {
  // "MOVE DATE." and "ADD 1." in IBM037, records of 10 bytes without line ends.
  const std::string records = home_.temp / "EBCDIC.CBL";
  // There are 20 bytes and no line end, so only the recorded length of 10 gives two lines. The
  // second record is filled up with four blanks, which the expected item does not show.
  WriteFile(records,
            "\xD4\xD6\xE5\xC5\x40\xC4\xC1\xE3\xC5\x4B\xC1\xC4\xC4\x40\xF1\x4B\x40\x40\x40\x40");
  const std::string lines = home_.temp / "LINES.CBL";
  WriteFile(lines, "\xC1\x15\xC2\x15");
  const std::string plain = home_.temp / "PLAIN.CBL";
  WriteFile(plain, "\xC1\x15\xC2\x15");
  const std::string cr_lines = home_.temp / "CR.CBL";
  WriteFile(cr_lines, "\xC1\x0D\xC2\x0D");
  SourceFacts as_cr_lines;
  as_cr_lines.encoding = "ibm037";
  as_cr_lines.line_ends = "cr";
  SourceFacts as_records;
  as_records.encoding = "ibm037";
  as_records.line_ends = "records of 10";
  SourceFacts as_lines;
  // The note "(auto)" after the name must not keep the encoding from being recognised.
  as_lines.encoding = "ibm037 (auto)";
  as_lines.line_ends = "nl/lf";
  WriteFile(home_.context.data_dir.File(kScanFormatFile),
            ScanFormatRecord(records, as_records) + "\n" + ScanFormatRecord(lines, as_lines) +
                "\n" + ScanFormatRecord(plain, SourceFacts{}) + "\n" +
                ScanFormatRecord(cr_lines, as_cr_lines) + "\n");
  struct Case {
    std::string file;
    std::string lineno;
    int count;
    std::string selected;
  };
  const std::vector<Case> cases = {
      {records, "0000002", 2, "0000002   ADD 1."},
      {records, "0000001", 2, "0000001   MOVE DATE."},
      {lines, "0000002", 2, "0000002   B"},
      {plain, "0000001", 1, "0000001   \xC1\x15\xC2\x15"},
      {cr_lines, "0000002", 2, "0000002   B"},
  };
  for (const Case& c : cases) {
    auto viewer = Open(c.file, c.lineno);
    EXPECT_EQ(Lines(*viewer)->count(), c.count) << c.file;
    // Latin-1 gives one byte for each character up to 0xFF, so the unconverted bytes of PLAIN.CBL
    // come back as they were written.
    EXPECT_EQ(Lines(*viewer)->currentText().toLatin1().toStdString(), c.selected) << c.file;
  }
}

// An empty file is not a load failure: the message stays empty, and the list holds one item that
// is a notice instead of a numbered line.
TEST_F(ViewerWindowTest, EmptyFileShowsTheRestartItem) {
  const std::string empty = home_.temp / "empty.cbl";
  WriteFile(empty, "");
  auto viewer = Open(empty, "0000001");
  EXPECT_TRUE(viewer->load_message().isEmpty());
  ASSERT_EQ(Lines(*viewer)->count(), 1);
  EXPECT_EQ(Lines(*viewer)->itemText(0),
            "Restart scan. You tried to access code without running scan");
}

// /proc/self/mem opens as a regular file whose first read fails with EIO: a real read error.
TEST_F(ViewerWindowTest, AFileThatFailsToReadIsSaidNotShownAsEmpty) {
  // Tries the read here first, because the expected message depends on the system. The test is
  // skipped unless the file opens and its first byte fails with an error, as opposed to a plain
  // end of file.
  std::FILE* probe = std::fopen("/proc/self/mem", "rb");
  char c;
  const bool eio = probe != nullptr && std::fread(&c, 1, 1, probe) == 0 && std::ferror(probe);
  if (probe != nullptr) std::fclose(probe);
  if (!eio) GTEST_SKIP() << "/proc/self/mem does not fail to read here";
  auto viewer = Open("/proc/self/mem", "0000001");
  EXPECT_EQ(viewer->load_message(), "Cannot read /proc/self/mem: Input/output error");
  test::ModalCloser closer("MESSAGE");
  viewer->show();
  ASSERT_TRUE(WaitUntil([&] { return closer.seen() == 1; }));
  EXPECT_EQ(closer.texts(), QStringList{"Cannot read /proc/self/mem: Input/output error"});
}

// Opening the window shows the default editor but writes no file; a change to the field does. The
// file then holds just the final text as one line, and a new window starts from it.
TEST_F(ViewerWindowTest, EditorFieldIsKeptOnEveryChange) {
  {
    ViewerWindow viewer(home_.context, nullptr);
    auto* editor = viewer.findChild<QLineEdit*>("EDIT4");
    EXPECT_EQ(editor->text().toStdString(), kDefaultEditor);
    EXPECT_FALSE(std::filesystem::exists(home_.File(kEditorFile)));
    editor->clear();
    QTest::keyClicks(editor, "/opt/my editor/ed");
  }
  EXPECT_EQ(ReadListFile(home_.File(kEditorFile)), std::vector<std::string>{"/opt/my editor/ed"});
  ViewerWindow reopened(home_.context, nullptr);
  EXPECT_EQ(reopened.findChild<QLineEdit*>("EDIT4")->text(), "/opt/my editor/ed");
}

TEST_F(ViewerWindowTest, OpenEditorStartsTheProgramWithTheWholeFileName) {
  // A fake editor that records its arguments, one per line; its own path has a blank too.
  const std::filesystem::path tools = home_.temp.path() / "my tools";
  std::filesystem::create_directories(tools);
  const std::filesystem::path editor = tools / "fake editor";
  const std::filesystem::path record = home_.temp.path() / "arguments.txt";
  // The script writes to a .tmp file and renames it when done. The wait below looks only for the
  // final name, so it cannot find a half-written record.
  WriteFile(editor, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                        record.string() + ".tmp\"\nmv \"" + record.string() + ".tmp\" \"" +
                        record.string() + "\"\n");
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  const std::string source = home_.temp / "pay roll, 1999.cbl";
  WriteFile(source, "       MOVE WS-DATE TO X.\n");

  auto viewer = Open(source, "0000001");
  auto* field = viewer->findChild<QLineEdit*>("EDIT4");
  // The blanks around the path must be dropped and the one inside it kept, or the program is not
  // found.
  field->setText(QString::fromStdString("  " + editor.string() + " "));
  QTest::mouseClick(viewer->findChild<QPushButton*>("PUSH3"), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(record); }, 10000));
  // One line in the record means one argument: the name was not split at its blanks or its comma.
  EXPECT_EQ(test::ReadFile(record), source + "\n");
}

TEST_F(ViewerWindowTest, EditorThatCannotStartIsReported) {
  const std::string source = home_.temp / "PAY.CBL";
  WriteFile(source, "ONE\n");
  auto viewer = Open(source, "0000001");
  auto* field = viewer->findChild<QLineEdit*>("EDIT4");
  struct Case {
    QString field;
    QString message;
  };
  const Case cases[] = {
      {"   ", "Enter the editor program in the Editor field."},
      {QString::fromStdString(home_.temp / "no such editor"),
       "The editor \"" + QString::fromStdString(home_.temp / "no such editor") +
           "\" could not be started: "},
  };
  for (const Case& c : cases) {
    test::ModalCloser closer("MESSAGE");
    field->setText(c.field);
    QTest::mouseClick(viewer->findChild<QPushButton*>("PUSH3"), Qt::LeftButton);
    // A program that cannot start is told once its start has been tried, with the system's text.
    ASSERT_TRUE(WaitUntil([&] { return closer.seen() == 1; }));
    // Only the start is compared, since the system's own text follows the colon.
    EXPECT_TRUE(closer.texts()[0].startsWith(c.message)) << closer.texts()[0].toStdString();
  }
}

// The shared item keeps the first 120 characters of the name, which would lead to no file.
// ViewedFileName still gives the whole name, and the window loads from that. The assertion above
// the write makes sure the name really is too long, however short the temporary folder's path is.
TEST_F(ViewerWindowTest, NameLongerThanTheSharedItemStillOpens) {
  const std::filesystem::path deep = home_.temp.path() / std::string(100, 'D');
  std::filesystem::create_directories(deep);
  const std::string source = (deep / "PAY.CBL").string();
  ASSERT_GT(source.size(), SharedItems::kSaveFilenameWidth);
  WriteFile(source, "ONE\nTWO\n");
  auto viewer = Open(source, "0000002");
  EXPECT_EQ(ViewedFileName(home_.context.items), source);
  EXPECT_EQ(home_.context.items.save_filename, source.substr(0, 120));
  EXPECT_EQ(Lines(*viewer)->currentText(), "0000002   TWO");
}

}  // namespace
}  // namespace datehunt
