// The viewer's code view below COMBO2: the whole file with line numbers, the hit line current,
// highlighted and centred, the words of the last scan's hits marked, COMBO2 and the view in step,
// Find, and the walk from hit to hit. Each file is scanned first, so the hits are the scan's.
#include "gui/assess/code_view.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scan/scan_run.h"
#include "gui/assess/viewer_window.h"
#include "gui/support/gui_test_support.h"

namespace datehunt {
namespace {

using test::WriteFile;

// 300 lines; the scan for DATE and YEAR hits lines 5, 40, 151 and 290. Line 150 holds DATE in a
// comment, which the scan passes by, and line 151 has a two-byte character before its DATE.
std::string SourceText() {
  std::string text;
  for (int n = 1; n <= 300; ++n) {
    switch (n) {
      case 5:
        text += "       MOVE WS-DATE TO X.";
        break;
      case 40:
        text += "       MOVE DATE TO YEAR.";
        break;
      case 77:
        text += "       DISPLAY 'Total'.";
        break;
      case 150:
        text += "      * THE DATE IS A COMMENT HERE";
        break;
      case 151:
        text +=
            "       DISPLAY 'D\xC3\x89"
            "BUT' DATE-DEB.";
        break;
      case 200:
        text += "       DISPLAY 'TOTAL'.";
        break;
      case 290:
        text += "       ADD 1 TO YEAR.";
        break;
      default:
        text += "       MOVE A-" + std::to_string(n) + " TO B.";
        break;
    }
    text += "\n";
  }
  return text;
}

class CodeViewTest : public ::testing::Test {
 protected:
  CodeViewTest() {
    source_ = home_.temp / "PAYROLL.CBL";
    WriteFile(source_, SourceText());
    WriteFile(home_.File(kUserFile), "DATE\nYEAR\n");
    ScanRequest request;
    request.data_dir = home_.context.data_dir.root().string();
    request.files = std::vector<std::string>{source_};
    request.comment_column = 7;
    request.comment_code = {'*', ' '};
    ScanObserver quiet;
    EXPECT_EQ(ScanRun(request, quiet), ScanEnd::kNormal);
  }

  // The viewer on line LINE of the scanned file, shown and laid out.
  std::unique_ptr<ViewerWindow> Open(int line, const std::string& file = {}) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%07d", line);
    StoreHitPick(home_.context.items, file.empty() ? source_ : file, digits);
    auto viewer = std::make_unique<ViewerWindow>(home_.context, nullptr);
    viewer->show();
    viewer->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(viewer.get()));
    return viewer;
  }
  static CodeView* Code(QWidget& viewer) { return test::Control<CodeView>(viewer, "EDIT5"); }
  static QComboBox* Combo(QWidget& viewer) { return test::Control<QComboBox>(viewer, "COMBO2"); }
  static QString Status(QWidget& viewer) {
    return test::Control<QLabel>(viewer, "STATUS1")->text();
  }
  // The lines (from 1) that the view draws as the current line, or as hit lines.
  static std::vector<int> CurrentLines(CodeView& code) {
    std::vector<int> lines;
    for (int line = 0; line < code.LineCount(); ++line) {
      if (code.Look(line).current) lines.push_back(line + 1);
    }
    return lines;
  }
  static std::vector<int> HitLines(CodeView& code) {
    std::vector<int> lines;
    for (int line = 0; line < code.LineCount(); ++line) {
      if (code.Look(line).hit) lines.push_back(line + 1);
    }
    return lines;
  }
  // The colour the view paints at the right end of the row of line LINE (from 0), past its text.
  static QColor PaintedRow(CodeView& code, int line) {
    const QImage image = code.viewport()->grab().toImage();
    const int row = (line - code.FirstVisibleLine()) * code.fontMetrics().height() +
                    code.fontMetrics().height() / 2;
    return image.pixelColor(image.width() - 3, row * image.height() / code.viewport()->height());
  }
  static bool InSight(CodeView& code) {
    return code.CurrentLine() >= code.FirstVisibleLine() &&
           code.CurrentLine() < code.FirstVisibleLine() + code.VisibleLines();
  }
  // Presses the button of access key KEY, which clicks it a moment later, and waits for that.
  static void AccessKey(QWidget& viewer, Qt::Key key) {
    const QString before = Status(viewer);
    QTest::keyClick(&viewer, key, Qt::AltModifier);
    EXPECT_TRUE(test::WaitUntil([&] { return Status(viewer) != before; }, 5000));
  }
  // How far the cursor's line stands from the middle of the view, in lines.
  static int LinesFromTheMiddle(CodeView& code) {
    return std::abs(code.CurrentLine() - (code.FirstVisibleLine() + code.VisibleLines() / 2));
  }

  test::GuiHome home_;
  std::string source_;
};

TEST_F(CodeViewTest, TheViewShowsTheFileWithLineNumbers) {
  struct Case {
    std::string text;
    std::vector<QString> lines;
  };
  std::string long_text;
  std::vector<QString> long_lines;
  for (int n = 1; n <= 12000; ++n) {
    long_text += "LINE " + std::to_string(n) + "\n";
    long_lines.push_back(QStringLiteral("LINE %1").arg(n));
  }
  const std::vector<Case> cases = {
      {long_text, long_lines},
      // Line ends as the combo box takes them; a lone carriage return ends no line.
      {"ONE\r\nTWO\r\n\r\nFOUR", {"ONE", "TWO", "", "FOUR"}},
      {"A\rB\nC\n", {QString("A") + QChar(0x240D) + "B", "C"}},
      {"\n\nTHIRD\n", {"", "", "THIRD"}},
  };
  for (const Case& c : cases) {
    const std::string file = home_.temp / "shown.cbl";
    WriteFile(file, c.text);
    auto viewer = Open(1, file);
    CodeView* code = Code(*viewer);
    ASSERT_NE(code, nullptr);
    ASSERT_EQ(code->LineCount(), static_cast<int>(c.lines.size())) << c.text.substr(0, 20);
    EXPECT_EQ(Combo(*viewer)->count(), code->LineCount());
    std::vector<QString> shown;
    for (int line = 0; line < code->LineCount(); ++line) shown.push_back(code->LineText(line));
    EXPECT_EQ(shown, c.lines);
    // The gutter left of the text has room for the last line's number.
    const QString last = QString::number(c.lines.size());
    const int gutter = code->viewport()->geometry().left() - code->contentsRect().left();
    EXPECT_GE(gutter, code->fontMetrics().horizontalAdvance(last));
  }
}

TEST_F(CodeViewTest, TheHitLineIsCurrentHighlightedAndCentred) {
  struct Case {
    int line;
    bool centred;  // a line near either end of the file cannot stand in the middle
  };
  for (const Case c : {Case{151, true}, Case{40, true}, Case{200, true}, Case{5, false}}) {
    auto viewer = Open(c.line);
    CodeView* code = Code(*viewer);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->CurrentLine() + 1, c.line);
    EXPECT_EQ(CurrentLines(*code), std::vector<int>{c.line});
    if (c.centred) {
      EXPECT_LE(LinesFromTheMiddle(*code), 1) << c.line;
    } else {
      EXPECT_EQ(code->FirstVisibleLine(), 0) << c.line;
    }
    EXPECT_TRUE(InSight(*code)) << c.line;
    EXPECT_EQ(PaintedRow(*code, c.line - 1), CodeView::kCurrentLine) << c.line;
    EXPECT_NE(PaintedRow(*code, c.line), CodeView::kCurrentLine) << c.line;
  }
}

TEST_F(CodeViewTest, TheScansHitLinesAndMatchedWordsCarryTheMark) {
  auto viewer = Open(40);
  CodeView* code = Code(*viewer);
  ASSERT_NE(code, nullptr);
  // The comment on line 150 holds DATE but is no hit of the scan: neither tinted nor marked.
  EXPECT_EQ(HitLines(*code), (std::vector<int>{5, 40, 151, 290}));
  // The hit lines out of the current line carry their tint.
  code->GoToLine(149);
  EXPECT_EQ(PaintedRow(*code, 150), CodeView::kHitLine);
  EXPECT_NE(PaintedRow(*code, 148), CodeView::kHitLine);
  struct Word {
    int line;
    int start;  // in characters of the shown line
    QString text;
    bool operator==(const Word&) const = default;
  };
  std::vector<Word> words;
  for (int line = 0; line < code->LineCount(); ++line) {
    for (const CodeWord& w : code->Look(line).words) {
      words.push_back({w.line + 1, w.start, code->LineText(line).mid(w.start, w.length)});
    }
  }
  const std::vector<Word> expected = {
      {5, 15, "DATE"},   {40, 12, "DATE"},
      {40, 20, "YEAR"},  {151, 23, "DATE"},  // after the two bytes of one character
      {290, 16, "YEAR"},
  };
  EXPECT_EQ(words.size(), expected.size());
  for (size_t i = 0; i < std::min(words.size(), expected.size()); ++i) {
    EXPECT_EQ(words[i].line, expected[i].line) << i;
    EXPECT_EQ(words[i].start, expected[i].start) << i;
    EXPECT_EQ(words[i].text, expected[i].text) << i;
  }
}

TEST_F(CodeViewTest, TheComboBoxAndTheViewStayInStep) {
  auto viewer = Open(40);
  CodeView* code = Code(*viewer);
  QComboBox* combo = Combo(*viewer);
  ASSERT_NE(code, nullptr);
  struct Step {
    const char* what;
    std::function<void()> act;
    int line;  // from 1, where both stand afterwards
    bool centred;
  };
  const std::vector<Step> steps = {
      {"combo box to line 120", [&] { combo->setCurrentIndex(119); }, 120, true},
      {"Down in the view", [&] { QTest::keyClick(code, Qt::Key_Down); }, 121, false},
      {"Ctrl+End in the view", [&] { QTest::keyClick(code, Qt::Key_End, Qt::ControlModifier); },
       300, false},
      {"Home in the combo box",
       [&] {
         combo->setFocus();
         QTest::keyClick(combo, Qt::Key_Home);
       },
       1, false},
      {"combo box to line 151", [&] { combo->setCurrentIndex(150); }, 151, true},
      {"Up in the view", [&] { QTest::keyClick(code, Qt::Key_Up); }, 150, false},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(code->CurrentLine() + 1, s.line) << s.what;
    EXPECT_EQ(combo->currentIndex() + 1, s.line) << s.what;
    EXPECT_EQ(CurrentLines(*code), std::vector<int>{s.line}) << s.what;
    EXPECT_TRUE(InSight(*code)) << s.what;
    if (s.centred) {
      EXPECT_LE(LinesFromTheMiddle(*code), 1) << s.what;
    }
  }
}

TEST_F(CodeViewTest, FindFindsWrapsAndSaysWhenNothingIsFound) {
  auto viewer = Open(40);
  CodeView* code = Code(*viewer);
  auto* field = test::Control<QLineEdit>(*viewer, "EDIT6");
  ASSERT_NE(code, nullptr);
  ASSERT_NE(field, nullptr);
  QComboBox* combo = Combo(*viewer);
  const auto type = [&](const char* text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    int line;       // from 1: where the cursor stands afterwards
    QString found;  // the text selected
    QString said;   // the status line
  };
  const std::vector<Step> steps = {
      {"Return in the field",
       [&] {
         type("total");
         QTest::keyClick(field, Qt::Key_Return);
       },
       77, "Total", "\"total\" found on line 77."},
      {"Find next", [&] { test::Click(*viewer, "PUSH6"); }, 200, "TOTAL",
       "\"total\" found on line 200."},
      {"Find next goes round", [&] { test::Click(*viewer, "PUSH6"); }, 77, "Total",
       "\"total\" found on line 77, searching on from the start of the file."},
      {"Shift+F3 goes round backwards",
       [&] { QTest::keyClick(code, Qt::Key_F3, Qt::ShiftModifier); }, 200, "TOTAL",
       "\"total\" found on line 200, searching on from the end of the file."},
      {"Find previous", [&] { test::Click(*viewer, "PUSH5"); }, 77, "Total",
       "\"total\" found on line 77."},
      {"F3 from the view", [&] { QTest::keyClick(code, Qt::Key_F3); }, 200, "TOTAL",
       "\"total\" found on line 200."},
      {"nothing found",
       [&] {
         type("nowhere");
         test::Click(*viewer, "PUSH6");
       },
       200, "TOTAL", "\"nowhere\" is not in this file."},
      {"empty field",
       [&] {
         field->clear();
         test::Click(*viewer, "PUSH5");
       },
       200, "TOTAL", "Type the text to find in the Find field."},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(code->CurrentLine() + 1, s.line) << s.what;
    EXPECT_EQ(combo->currentIndex() + 1, s.line) << s.what;
    EXPECT_EQ(code->SelectedText(), s.found) << s.what;
    EXPECT_EQ(Status(*viewer).toStdString(), s.said.toStdString()) << s.what;
  }
  // Ctrl+F takes the focus to the field from anywhere in the window.
  code->setFocus();
  QTest::keyClick(code, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST_F(CodeViewTest, NextAndPreviousHitWalkTheFilesHitsAndStopAtTheEnds) {
  auto viewer = Open(40);
  CodeView* code = Code(*viewer);
  ASSERT_NE(code, nullptr);
  QComboBox* combo = Combo(*viewer);
  // The window opens saying which hit it shows.
  EXPECT_EQ(Status(*viewer).toStdString(), "Hit 2 of 4, line 40.");
  struct Step {
    const char* what;
    std::function<void()> act;
    int line;
    QString said;
  };
  const std::vector<Step> steps = {
      {"Next hit", [&] { test::Click(*viewer, "PUSH8"); }, 151, "Hit 3 of 4, line 151."},
      {"F8", [&] { QTest::keyClick(code, Qt::Key_F8); }, 290, "Hit 4 of 4, line 290."},
      {"Next hit at the last", [&] { test::Click(*viewer, "PUSH8"); }, 290,
       "No hit below line 290: the last of 4 hits is on line 290."},
      {"Previous hit", [&] { test::Click(*viewer, "PUSH7"); }, 151, "Hit 3 of 4, line 151."},
      {"from a line between hits", [&] { combo->setCurrentIndex(99); }, 100, ""},
      {"Shift+F8", [&] { QTest::keyClick(code, Qt::Key_F8, Qt::ShiftModifier); }, 40,
       "Hit 2 of 4, line 40."},
      {"Alt+P", [&] { AccessKey(*viewer, Qt::Key_P); }, 5, "Hit 1 of 4, line 5."},
      {"Previous hit at the first", [&] { test::Click(*viewer, "PUSH7"); }, 5,
       "No hit above line 5: the first of 4 hits is on line 5."},
      {"Alt+N", [&] { AccessKey(*viewer, Qt::Key_N); }, 40, "Hit 2 of 4, line 40."},
  };
  for (const Step& s : steps) {
    const QString before = Status(*viewer);
    s.act();
    EXPECT_EQ(code->CurrentLine() + 1, s.line) << s.what;
    EXPECT_EQ(combo->currentIndex() + 1, s.line) << s.what;
    EXPECT_EQ(Status(*viewer).toStdString(), (s.said.isEmpty() ? before : s.said).toStdString())
        << s.what;
  }
  // A file the last scan did not report has no hits to walk.
  const std::string other = home_.temp / "OTHER.CBL";
  WriteFile(other, "       MOVE WS-DATE TO X.\nTWO\n");
  auto unscanned = Open(2, other);
  test::Click(*unscanned, "PUSH8");
  EXPECT_EQ(Code(*unscanned)->CurrentLine(), 1);
  EXPECT_EQ(Status(*unscanned), "The last scan reported no hit in this file.");
  EXPECT_TRUE(HitLines(*Code(*unscanned)).empty());
}

}  // namespace
}  // namespace datehunt
