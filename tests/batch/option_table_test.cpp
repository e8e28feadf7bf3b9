// dhbatch's option table against what the program and its shell completions do: each command
// refuses every option of the table that is not one of its rows, and the bash, zsh and fish
// completions offer at each command exactly its rows, with the values and the kind of name the
// table gives.
#include "batch/option_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace datehunt::batch {
namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

// A place on the command line that takes options: the words before them and its rows' bit.
struct Place {
  std::vector<std::string> words;  // after "dhbatch"
  unsigned command;                // OptionCommand bits; 0: --help alone
};

const std::vector<Place>& Places() {
  static const std::vector<Place> places = {
      {{}, kGlobal},
      {{"assess"}, kAssess},
      {{"scan"}, kScan},
      {{"expand"}, kExpand},
      {{"model"}, kModel},
      {{"fields"}, kFields},
      {{"files", "add"}, kFilesAdd},
      {{"terms", "noise"}, kTermsNoise},
      {{"terms", "add"}, 0},
      {{"phrases", "add"}, 0},
      {{"results"}, 0},
      {{"xref"}, kXref},
      {{"summary"}, 0},
      {{"stats"}, kStats},
      {{"report"}, kReport},
  };
  return places;
}

std::string Label(const Place& place) {
  std::string label = "dhbatch";
  for (const std::string& w : place.words) label += " " + w;
  return label;
}

// The options the table gives PLACE; a command's --help is an option of every command.
Names TableOptions(const Place& place) {
  Names names;
  for (const OptionRow& row : OptionTable()) {
    if ((row.commands & place.command) != 0) names.emplace(row.name);
  }
  if (place.command != kGlobal) names.emplace("--help");
  return names;
}

const OptionRow* RowAt(const Place& place, const std::string& name) {
  for (const OptionRow& row : OptionTable()) {
    if ((row.commands & place.command) != 0 && row.name == name) return &row;
  }
  return nullptr;
}

Names Words(const std::string& text) {
  Names words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

std::string Quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class OptionTableTest : public ::testing::Test {
 protected:
  // Runs SCRIPT with SHELL in an empty folder (no file names join the offers); its stdout.
  std::string RunShell(const std::string& shell, const std::string& script) {
    const fs::path empty = dir_.path() / "empty";
    fs::create_directories(empty);
    test::CommandOutput o = test::RunCommand(
        {shell, "-c", "cd " + Quoted(empty.string()) + " && " + script}, dir_.path());
    EXPECT_EQ(o.code, 0) << shell << ": " << o.err;
    return o.out;
  }

  std::string Completion(const std::string& file) {
    return (test::SourceDir() / "packaging" / "completions" / file).string();
  }

  test::TempDir dir_;
};

// Each command names an option of another as unknown, whatever its value, instead of taking it.
TEST_F(OptionTableTest, EachCommandRefusesTheOptionsThatAreNotItsRows) {
  const char* exe = std::getenv("DHBATCH");
  if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "DHBATCH is not set";
  struct Refusal {
    std::vector<std::string> words;
    unsigned command;
    std::string says;  // before the option
  };
  const std::vector<Refusal> refusals = {
      {{"scan"}, kScan, "unknown option "},
      {{"files", "add"}, kFilesAdd, "unknown option "},
      {{"expand"}, kExpand, "unknown option "},
      {{"model"}, kModel, "unknown option "},
      {{"fields"}, kFields, "unknown option "},
      {{"terms", "noise"}, kTermsNoise, "unknown option "},
      {{"xref"}, kXref, "unknown xref argument "},
      {{"stats"}, kStats, "unknown stats argument "},
      {{"report"}, kReport, "unknown report argument "},
  };
  const std::string data = (dir_.path() / "data").string();
  for (const Refusal& r : refusals) {
    for (const OptionRow& row : OptionTable()) {
      // The global options are taken after the command too.
      if ((row.commands & kGlobal) != 0) continue;
      bool taken = false;
      for (const OptionRow& other : OptionTable()) {
        taken = taken || (other.name == row.name && (other.commands & r.command) != 0);
      }
      if (taken) continue;
      const std::string arg = std::string(row.name) + (row.value.empty() ? "" : "=x");
      std::vector<std::string> argv = {exe, "--data-dir", data};
      argv.insert(argv.end(), r.words.begin(), r.words.end());
      argv.push_back(arg);
      test::CommandOutput o = test::RunCommand(argv, dir_.path());
      const std::string label = Label({r.words, r.command}) + " " + arg;
      EXPECT_EQ(o.code, 2) << label;
      EXPECT_EQ(o.err.rfind("dhbatch: " + r.says + arg + "\n", 0), 0u) << label << ": " << o.err;
    }
  }
}

// The option lines of --help come from the table; files and expand tell theirs in prose, which
// must name the same options.
TEST_F(OptionTableTest, EachHelpNamesTheOptionsOfItsRows) {
  const char* exe = std::getenv("DHBATCH");
  if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "DHBATCH is not set";
  const std::regex option("--[a-z][a-z-]*[a-z]");
  for (const Place& place : Places()) {
    if (place.command == 0) continue;
    std::vector<std::string> argv = {exe};
    // `files --help` is the help of files add.
    const size_t words = place.command == kFilesAdd ? 1 : place.words.size();
    argv.insert(argv.end(), place.words.begin(),
                place.words.begin() + static_cast<std::ptrdiff_t>(words));
    argv.push_back("--help");
    test::CommandOutput o = test::RunCommand(argv, dir_.path());
    ASSERT_EQ(o.code, 0) << Label(place) << ": " << o.err;
    // The exit status paragraph that closes every help is the same for all.
    const std::string help = o.out.substr(0, o.out.find("Exit status:"));
    Names named;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
         it != std::sregex_iterator(); ++it) {
      named.insert(it->str());
    }
    Names want = TableOptions(place);
    if (place.command != kGlobal) {
      // The usage lines name the global options; not every help lists its own --help.
      for (const char* n : {"--data-dir", "--verbose", "--help"}) {
        named.erase(n);
        want.erase(n);
      }
    }
    EXPECT_EQ(named, want) << Label(place);
  }
}

TEST_F(OptionTableTest, BashOffersTheOptionsAndValuesOfTheTable) {
  // bash-completion's helpers stand in as small functions, as in bash_completion_e2e.
  const std::string prelude =
      "_init_completion() { words=(\"${COMP_WORDS[@]}\"); cword=$COMP_CWORD; "
      "cur=${COMP_WORDS[COMP_CWORD]}; prev=${COMP_WORDS[COMP_CWORD - 1]}; }; "
      "_filedir() { COMPREPLY=(\"<files$*>\"); }; complete() { :; }; source " +
      Quoted(Completion("dhbatch.bash")) +
      "; offer() { COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=(); "
      "_dhbatch; echo \"${COMPREPLY[*]}\"; }; ";
  for (const Place& place : Places()) {
    std::string words = "dhbatch";
    for (const std::string& w : place.words) words += " " + w;
    EXPECT_EQ(Words(RunShell("bash", prelude + "offer " + words + " --")), TableOptions(place))
        << Label(place);
    for (const OptionRow& row : OptionTable()) {
      if ((row.commands & place.command) == 0 || row.value.empty()) continue;
      Names want = Words(std::string(row.choices));
      if (row.kind == ValueKind::kFile) want = {"<files>"};
      if (row.kind == ValueKind::kFolder) want = {"<files-d>"};
      EXPECT_EQ(
          Words(RunShell("bash", prelude + "offer " + words + " " + std::string(row.name) + " ''")),
          want)
          << Label(place) << " " << row.name;
    }
  }
}

// The zsh completion's specs, read by _arguments standing in as a function that prints them.
TEST_F(OptionTableTest, ZshOffersTheOptionsAndValuesOfTheTable) {
  if (!test::OnPath("zsh")) GTEST_SKIP() << "zsh is not installed";
  const std::regex spec(R"(^(\([^)]*\))?\*?(--[a-z-]+)(\[[^\]]*\])?(:[^:]*(:(.*))?)?$)");
  for (const Place& place : Places()) {
    std::string words = "words=(";
    for (const std::string& w : place.words) words += Quoted(w) + " ";
    words += ")";
    // The first _arguments (-C) holds the global options; the command's come after it.
    const std::string script =
        "_arguments() { if [[ $1 == -C ]]; then " +
        std::string(place.command == kGlobal ? "print -rl -- \"${@:2}\"; return 0" : "return 1") +
        "; fi; print -rl -- \"$@\"; }; " + words + "; source " + Quoted(Completion("_dhbatch"));
    Names offered;
    std::istringstream lines(RunShell("zsh", script));
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (!std::regex_match(line, m, spec)) continue;
      const std::string name = m[2];
      offered.insert(name);
      const OptionRow* row = RowAt(place, name);
      if (row == nullptr || row->value.empty()) continue;
      const std::string action = m[6];
      if (row->kind == ValueKind::kFolder) {
        EXPECT_EQ(action, "_files -/") << Label(place) << " " << name;
      } else if (row->kind == ValueKind::kFile) {
        EXPECT_EQ(action, "_files") << Label(place) << " " << name;
      } else if (!row->choices.empty()) {
        EXPECT_EQ(action, "(" + std::string(row->choices) + ")") << Label(place) << " " << name;
      } else {
        EXPECT_EQ(action, "") << Label(place) << " " << name;
      }
    }
    EXPECT_EQ(offered, TableOptions(place)) << Label(place);
  }
}

TEST_F(OptionTableTest, FishOffersTheOptionsAndValuesOfTheTable) {
  if (!test::OnPath("fish")) GTEST_SKIP() << "fish is not installed";
  const std::string prelude = "source " + Quoted(Completion("dhbatch.fish")) + "; ";
  // The offers of LINE, without their descriptions.
  const auto offers = [&](const std::string& line) {
    Names names;
    std::istringstream lines(RunShell("fish", prelude + "complete -C" + Quoted(line)));
    for (std::string l; std::getline(lines, l);) names.insert(l.substr(0, l.find('\t')));
    return names;
  };
  for (const Place& place : Places()) {
    std::string words = "dhbatch";
    for (const std::string& w : place.words) words += " " + w;
    EXPECT_EQ(offers(words + " --"), TableOptions(place)) << Label(place);
    for (const OptionRow& row : OptionTable()) {
      if ((row.commands & place.command) == 0 || row.choices.empty()) continue;
      EXPECT_EQ(offers(words + " " + std::string(row.name) + " "), Words(std::string(row.choices)))
          << Label(place) << " " << row.name;
    }
  }
}

}  // namespace
}  // namespace datehunt::batch
