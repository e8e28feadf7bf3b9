// What the search terms window DHENTER and the advanced search window DHBOOLAN do alike, typed
// into and clicked as a user does: each entry typed into EDIT1 is checked and listed or refused
// with the window's message, a pasted line end never splits an entry, and the delete button takes
// only the selected line. Each table has the rows of both windows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "gui/dialogs/boolean_dialog.h"
#include "gui/dialogs/dialogs_support.h"
#include "gui/dialogs/terms_dialog.h"

namespace datehunt {
namespace {

using test::Click;
using test::GuiHome;
using test::Shown;
using test::TypeAndReturn;
using Lines = std::vector<std::string>;

const std::string kMarker = "BOOLEAN SEARCH";

// One of the two windows, as the tables use it.
struct EntryWindow {
  std::string name;
  std::function<std::unique_ptr<QDialog>(GuiContext&)> open;
  std::string reenter;  // what EDIT1 shows after a refused entry
  // What the list shows before the first entry of a program run: the advanced search appends the
  // marker at the first Return of the run, also before a refused phrase.
  Lines first;
  const char* done;         // the DONE button
  const char* delete_text;  // the button that deletes the selected line
};

const EntryWindow kTerms = {
    "terms",
    [](GuiContext& context) { return std::make_unique<TermsDialog>(context, nullptr); },
    "Max is one word per line, 1 - 30  characters long. Re-enter.",
    {},
    "PUSH1",
    "PUSH2"};
const EntryWindow kBoolean = {
    "advanced search",
    [](GuiContext& context) { return std::make_unique<BooleanDialog>(context, nullptr); },
    "Max is 5 words, 1 - 30 characters long. Separate each with boolean. Re-enter.",
    {kMarker},
    "PUSH2",
    "PUSH1"};

Lines Plus(Lines lines, const std::string& line) {
  lines.push_back(line);
  return lines;
}

TEST(EntryDialogs, CheckEachTypedEntry) {
  struct Case {
    const EntryWindow* window;
    QString typed;
    std::string listed;  // empty: refused
    // For a refused entry: Return on the message is refused again and adds nothing, for the
    // message is ordinary text.
    bool message_retyped = false;
  };
  const QString word30(30, 'Q');
  const QString phrase_word30(30, 'W');
  const Case cases[] = {
      {&kTerms, "julian", "JULIAN"},
      {&kTerms, "Julian   ", "JULIAN"},
      {&kTerms, " julian", "", true},
      {&kTerms, "julian date", "", true},
      {&kTerms, "julian   date", "", true},
      {&kTerms, word30, word30.toStdString()},
      {&kTerms, word30 + "R", "", true},
      {&kTerms, "", "", true},
      {&kTerms, "   ", "", true},
      // The 65th character is neither checked nor stored.
      {&kTerms, "century" + QString(57, ' ') + "x", "CENTURY"},
      {&kTerms, "century" + QString(56, ' ') + "x", "", true},
      {&kBoolean, "julian", "JULIAN"},
      {&kBoolean, "julian or century not millenium", "JULIAN OR CENTURY NOT MILLENIUM"},
      {&kBoolean, "a and b or c not d and e", "A AND B OR C NOT D AND E"},
      {&kBoolean, "a and b or c not d and e or f", ""},
      {&kBoolean, "julian date", ""},
      {&kBoolean, "julian and", "JULIAN AND"},
      {&kBoolean, "julian near date", ""},
      {&kBoolean, "julian And date", "JULIAN AND DATE"},
      {&kBoolean, phrase_word30 + " or x", (phrase_word30 + " OR X").toStdString()},
      {&kBoolean, phrase_word30 + "W or x", ""},
      {&kBoolean, "x or " + phrase_word30 + "W", ""},
      // An operator word stands as a search word in a word position.
      {&kBoolean, "and or not", "AND OR NOT"},
      // Past the 64th character nothing is checked or stored.
      {&kBoolean, "date" + QString(60, ' ') + "year", "DATE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window->name + ": " + c.typed.toStdString());
    GuiHome home;
    std::unique_ptr<QDialog> window = c.window->open(home.context);
    window->show();
    TypeAndReturn(*window, "EDIT1", c.typed);
    const auto* field = window->findChild<QLineEdit*>("EDIT1");
    if (c.listed.empty()) {
      EXPECT_EQ(Shown(*window), c.window->first);
      EXPECT_EQ(field->text().toStdString(), c.window->reenter);
      if (c.message_retyped) {
        QTest::keyClick(const_cast<QLineEdit*>(field), Qt::Key_Return);
        EXPECT_EQ(Shown(*window), c.window->first);
        EXPECT_EQ(field->text().toStdString(), c.window->reenter);
      }
    } else {
      EXPECT_EQ(Shown(*window), Plus(c.window->first, c.listed));
      EXPECT_EQ(field->text(), "");
    }
  }
}

TEST(EntryDialogs, APastedLineEndNeverSplitsAnEntry) {
  // A line end kept in the entry would stand in user.txt as two lines: two terms, or a term and
  // a marker line, that nobody typed. It counts as a space.
  struct Case {
    const EntryWindow* window;
    QString pasted;
    Lines saved;  // empty: refused
  };
  const Case cases[] = {
      {&kTerms, "julian\n", {"JULIAN"}},
      {&kTerms, "julian\r\n", {"JULIAN"}},
      {&kTerms, "julian\ndate", {}},
      {&kTerms, "x\nBOOLEAN SEARCH", {}},
      {&kBoolean, "julian\nor century\r\n", {kMarker, "JULIAN OR CENTURY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window->name + ": " + c.pasted.toStdString());
    GuiHome home;
    std::unique_ptr<QDialog> window = c.window->open(home.context);
    window->show();
    auto* field = window->findChild<QLineEdit*>("EDIT1");
    field->setText(c.pasted);
    ASSERT_TRUE(field->text().contains('\n'));
    QTest::keyClick(field, Qt::Key_Return);
    if (c.saved.empty()) {
      EXPECT_EQ(field->text().toStdString(), c.window->reenter);
    }
    Click(*window, c.window->done);
    EXPECT_EQ(ReadListFile(home.File(kUserFile)), c.saved);
  }
}

TEST(EntryDialogs, DeleteOnlyWhatIsSelected) {
  struct Case {
    const EntryWindow* window;
    std::string list;  // user.txt
    Lines shown;       // also after a press with nothing selected
    Lines after;       // after a press with the second line selected
    // Where the row checks it: a second press removes nothing more, for the selection went with
    // the line.
    std::optional<Lines> after_second;
  };
  const Case cases[] = {
      {&kTerms,
       "DATE\nYEAR\nMONTH\n",
       {"DATE", "YEAR", "MONTH"},
       {"DATE", "MONTH"},
       Lines{"DATE", "MONTH"}},
      {&kBoolean, "BOOLEAN SEARCH\nA OR B\nC\n", {kMarker, "A OR B", "C"}, {kMarker, "C"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window->name);
    GuiHome home;
    test::WriteFile(home.File(kUserFile), c.list);
    std::unique_ptr<QDialog> window = c.window->open(home.context);
    window->show();
    Click(*window, c.window->delete_text);
    EXPECT_EQ(Shown(*window), c.shown);
    test::SelectRow(*window, 1);
    Click(*window, c.window->delete_text);
    EXPECT_EQ(Shown(*window), c.after);
    if (c.after_second) {
      Click(*window, c.window->delete_text);
      EXPECT_EQ(Shown(*window), *c.after_second);
    }
  }
}

}  // namespace
}  // namespace datehunt
