// The directory walk: ignore files read as git reads them (git is the reference, on generated
// trees), hidden and binary files, the include and exclude globs, a tree deeper than the system
// takes a name whole, and folders that cannot be read.
#include "engine/shell/file_walk.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/platform.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Makes the parent folders first, so a test can name a nested path such as "sub/deep/d.cob" in one
// call. The qualified name in the body reaches the support function; unqualified, the call would
// recurse.
void WriteFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  test::WriteFile(path, bytes);
}

// The walk of ROOT, as paths relative to it.
std::set<std::string> WalkRelative(const fs::path& root, const WalkOptions& options) {
  std::vector<std::string> files;
  WalkDirectory(root.string(), options, files);
  std::set<std::string> out;
  // A set drops the order of the walk and would merge a file handed on twice. The tests that care
  // about order call WalkDirectory or WalkForReader directly.
  for (const std::string& f : files) out.insert(fs::path(f).lexically_relative(root).string());
  return out;
}

bool HaveGit(const fs::path& scratch) {
  return test::RunCommand({"git", "--version"}, scratch).code == 0;
}

// git with no user or system configuration, so that no global excludes file takes part.
test::CommandOutput Git(const fs::path& repo, const fs::path& scratch,
                        std::vector<std::string> args) {
  // env sets these variables for the child process alone, so the environment of the test program
  // stays as it was. The command in ARGS runs against REPO through -C, and relative paths in it
  // count from there.
  std::vector<std::string> argv = {"env",
                                   "HOME=" + scratch.string(),
                                   "XDG_CONFIG_HOME=" + scratch.string(),
                                   "GIT_CONFIG_NOSYSTEM=1",
                                   "git",
                                   "-C",
                                   repo.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return test::RunCommand(argv, scratch);
}

// The lines MakeTree draws its ignore files from: anchored, negated, folder-only and escaped
// patterns, "**" in several places, trailing spaces, a comment and an empty line. The doubled
// backslashes are C++ escapes: the file gets \#h.cbl, which names the file "#h.cbl" instead of
// starting a comment.
const std::vector<std::string> kPatterns = {
    "*.txt",  "!keep.txt", "build/",     "/a",       "src/*.cpy", "**/Sub",     "b/**",
    "*.CBL",  "!y.CBL",    "a/**/x.cbl", "[xy].cbl", "x.cbl   ",  "Sub/",       "/src/b",
    "?.cpy",  "*",         "!*/",        "!*.cbl",   "# comment", "",           "\\#h.cbl",
    "!/a",    "src",       "**/b/*.cbl", "*.c[bp]?", "/build/**", "a/b",        "!b",
    "keep.*", "**/",       "x*",         "!x.cbl",   ".h*",       "\\!bang.cbl"};
const std::vector<std::string> kDirs = {"a", "b", "src", "build", "Sub", ".hid"};
// "b" is a folder name too, so the same pattern can meet a file in one place and a folder in
// another.
const std::vector<std::string> kFiles = {"x.cbl", "y.CBL",   "z.txt",  "keep.txt",  ".h.cbl",
                                         "a.cpy", "b b.cbl", "#h.cbl", "!bang.cbl", "b"};

// A random tree of folders and files under ROOT with ignore files in some of its folders.
void MakeTree(const fs::path& root, std::mt19937& rng, std::vector<std::string>& paths) {
  // Each draw advances the shared generator, so with one standard library a seed gives the same
  // tree again, as long as the order of the draws is kept. FROM must not be empty, or size() - 1
  // would wrap around.
  auto pick = [&](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
  };
  // The empty name stands for ROOT itself. It gives the first draw a parent to choose and gets
  // files and perhaps an ignore file like the other folders.
  std::vector<std::string> dirs = {""};
  for (int i = 0; i < 12; ++i) {
    std::string parent = pick(dirs);
    // Two slashes mean three levels, as in "a/b/src", and such a folder gets no children. A
    // skipped or repeated choice still uses up its turn, so the tree has at most twelve folders
    // below ROOT.
    if (std::count(parent.begin(), parent.end(), '/') >= 2) continue;
    std::string d = parent.empty() ? pick(kDirs) : parent + "/" + pick(kDirs);
    if (std::find(dirs.begin(), dirs.end(), d) == dirs.end()) dirs.push_back(d);
  }
  // All folders are made before the first file, since the check for a folder of the same name
  // below relies on it.
  for (const std::string& d : dirs) {
    fs::create_directories(root / d);
    if (!d.empty()) paths.push_back(d);
  }
  for (const std::string& d : dirs) {
    for (int i = 0; i < 4; ++i) {
      std::string f = (d.empty() ? "" : d + "/") + pick(kFiles);
      // With a folder "b" at the top, drawing the file name "b" there would mean writing over a
      // folder.
      if (fs::is_directory(root / f)) continue;
      WriteFile(root / f, "DATE\n");
      // The same name can be drawn twice in a folder; it is written again with the same bytes but
      // recorded once.
      if (std::find(paths.begin(), paths.end(), f) == paths.end()) paths.push_back(f);
    }
    // Two of the three equally likely values lead to an ignore file, so about a third of the
    // folders have none. Its one to five lines may repeat or contradict each other, which puts the
    // rule that the last match wins to the test.
    if (std::uniform_int_distribution<int>(0, 2)(rng) > 0) {
      std::string text;
      int n = std::uniform_int_distribution<int>(1, 5)(rng);
      for (int i = 0; i < n; ++i) text += pick(kPatterns) + "\n";
      WriteFile(root / d / ".gitignore", text);
    }
  }
  // Neither this file nor the .gitignore files go into PATHS, so the expected set never holds
  // them.
  WriteFile(root / ".git/info/exclude", pick(kPatterns) + "\n");
}

// Two answers from git are compared with one walk: check-ignore on each generated path, and
// ls-files on the tree as a whole. The walk takes hidden and binary files, because git makes no
// such distinction and the trees contain names like ".hid" and ".h.cbl".
TEST(FileWalk, IgnoreFilesAgreeWithGitOnGeneratedTrees) {
  TempDir scratch;
  if (!HaveGit(scratch.path())) GTEST_SKIP() << "git is not installed";
  for (unsigned seed = 1; seed <= 30; ++seed) {
    TempDir tree;
    const fs::path repo = tree.path() / "repo";
    fs::create_directories(repo);
    ASSERT_EQ(Git(repo, scratch.path(), {"init", "-q"}).code, 0);
    std::mt19937 rng(seed);
    std::vector<std::string> paths;
    MakeTree(repo, rng, paths);

    // git's verdict on every path, then the files whose folders git would walk into.
    std::vector<std::string> args = {"check-ignore", "--no-index", "--"};
    // Folders are asked about as well as files, because the verdict on a file below also looks up
    // the folders above it.
    args.insert(args.end(), paths.begin(), paths.end());
    test::CommandOutput o = Git(repo, scratch.path(), args);
    // check-ignore exits with 0 when some path is ignored and 1 when none is; both are answers.
    // Higher codes are errors.
    ASSERT_TRUE(o.code == 0 || o.code == 1) << o.err;
    std::vector<std::string> ignored_list = test::SplitLines(o.out);
    std::set<std::string> ignored(ignored_list.begin(), ignored_list.end());
    std::set<std::string> expected;
    for (const std::string& p : paths) {
      if (fs::is_directory(repo / p)) continue;
      bool kept = true;
      // Climbs from the file to the top: for "a/b/x.cbl" it looks up that name, then "a/b", then
      // "a", and stops at the empty path. One ignored folder is enough to drop the file, even if a
      // negated pattern names the file itself.
      for (fs::path up = p; !up.empty(); up = up.parent_path()) {
        if (ignored.count(up.string())) kept = false;
      }
      if (kept) expected.insert(p);
    }
    // The walk also lists the ignore files themselves when nothing leaves them out.
    std::set<std::string> walked = WalkRelative(repo, {.hidden = true, .binary = true});
    std::erase_if(walked,
                  [](const std::string& p) { return fs::path(p).filename() == ".gitignore"; });
    // The expected set has nothing from .git, so this also requires the walk to stay out of that
    // folder when hidden files are asked for.
    EXPECT_EQ(walked, expected) << "seed " << seed;

    // git's own walk of the untracked files agrees as well.
    o = Git(repo, scratch.path(), {"ls-files", "--others", "--exclude-standard"});
    // Nothing was ever added to the index, so all files are untracked and --others considers the
    // whole tree.
    std::vector<std::string> listed = test::SplitLines(o.out);
    std::set<std::string> git_walk;
    for (const std::string& l : listed) {
      if (fs::path(l).filename() != ".gitignore") git_walk.insert(l);
    }
    // ls-files quotes names with unusual characters; those are compared through check-ignore.
    std::erase_if(git_walk, [](const std::string& p) { return p.find('"') != std::string::npos; });
    // Names with a space, "#" or "!" are taken from both sides, so the two sets still cover the
    // same files.
    std::set<std::string> plain = walked;
    std::erase_if(plain,
                  [](const std::string& p) { return p.find_first_of(" #!") != std::string::npos; });
    std::erase_if(git_walk,
                  [](const std::string& p) { return p.find_first_of(" #!") != std::string::npos; });
    EXPECT_EQ(plain, git_walk) << "seed " << seed;
  }
}

// The walk starts in src, yet "*.lst" and "secret/" come from the folder above and drop a.lst and
// secret/b.cbl, while src/.ignore drops c.tmp.
TEST(FileWalk, AWalkInsideARepositoryReadsTheIgnoreFilesAbove) {
  TempDir tree;
  // A bare .git folder is made by hand, so this test needs no git program.
  fs::create_directories(tree.path() / ".git/info");
  WriteFile(tree / ".gitignore", "*.lst\n/top.cbl\n");
  WriteFile(tree / ".git/info/exclude", "secret/\n");
  WriteFile(tree / "src/a.cbl", "A\n");
  WriteFile(tree / "src/a.lst", "A\n");
  WriteFile(tree / "src/top.cbl", "A\n");  // anchored at the top: not this one
  WriteFile(tree / "src/secret/b.cbl", "B\n");
  WriteFile(tree / "src/.ignore", "*.tmp\n");
  WriteFile(tree / "src/c.tmp", "C\n");
  EXPECT_EQ(WalkRelative(tree.path() / "src", {}), (std::set<std::string>{"a.cbl", "top.cbl"}));
  // With ignore files off, the three dropped files return. The .ignore file is still absent,
  // because it is hidden.
  EXPECT_EQ(WalkRelative(tree.path() / "src", {.ignore_files = false}),
            (std::set<std::string>{"a.cbl", "a.lst", "c.tmp", "secret/b.cbl", "top.cbl"}));
}

TEST(FileWalk, HiddenBinaryAndGlobSelection) {
  TempDir tree;
  WriteFile(tree / "A.CBL", "000100 MOVE DATE.\n");
  WriteFile(tree / "b.cpy", "DATE\n");
  WriteFile(tree / "notes.txt", "DATE\n");
  // The explicit length keeps the bytes after the first NUL; a string built from the literal alone
  // would end at "DATE".
  WriteFile(tree / "obj.cbl", std::string("DATE\0\1\2", 7));
  // The NUL comes directly after the first kBinaryProbeBytes bytes, so the file must still count
  // as text: late.cbl is expected in the default case.
  WriteFile(tree / "late.cbl", std::string(kBinaryProbeBytes, 'x') + std::string(1, '\0'));
  WriteFile(tree / ".hidden.cbl", "DATE\n");
  WriteFile(tree / ".svn/c.cbl", "DATE\n");
  WriteFile(tree / "sub/deep/d.cob", "DATE\n");
  WriteFile(tree / "sub/gen/e.cbl", "DATE\n");
  // The result is dereferenced unchecked, so a pattern added here must compile. Without braces,
  // "{cob,cbl}" would not be read as a choice.
  auto glob = [](const char* p, bool fold = false) {
    return *Glob::Compile(p, {.braces = true, .case_insensitive = fold});
  };
  struct Case {
    const char* what;
    WalkOptions options;
    std::set<std::string> files;
  };
  // Filters add up: obj.cbl and .hidden.cbl match "*.cbl" but stay out as binary and hidden. A
  // pattern without a slash applies at any depth, so "*.cbl" finds sub/gen/e.cbl and "gen" drops
  // all below sub/gen. In the last case A.CBL passes the case-insensitive include and is then
  // removed by "A*".
  const std::vector<Case> cases = {
      {"defaults: no hidden, no binary",
       {},
       {"A.CBL", "b.cpy", "late.cbl", "notes.txt", "sub/deep/d.cob", "sub/gen/e.cbl"}},
      {"--hidden",
       {.hidden = true},
       {".hidden.cbl", ".svn/c.cbl", "A.CBL", "b.cpy", "late.cbl", "notes.txt", "sub/deep/d.cob",
        "sub/gen/e.cbl"}},
      {"--binary",
       {.binary = true},
       {"A.CBL", "b.cpy", "late.cbl", "notes.txt", "obj.cbl", "sub/deep/d.cob", "sub/gen/e.cbl"}},
      {"include by name", {.includes = {glob("*.cbl")}}, {"late.cbl", "sub/gen/e.cbl"}},
      {"iinclude", {.includes = {glob("*.cbl", true)}}, {"A.CBL", "late.cbl", "sub/gen/e.cbl"}},
      {"include by path with **",
       {.includes = {glob("sub/**/*.{cob,cbl}")}},
       {"sub/deep/d.cob", "sub/gen/e.cbl"}},
      {"exclude a folder",
       {.excludes = {glob("gen")}},
       {"A.CBL", "b.cpy", "late.cbl", "notes.txt", "sub/deep/d.cob"}},
      {"include and exclude",
       {.includes = {glob("*.{cbl,cob}", true)}, .excludes = {glob("A*")}},
       {"late.cbl", "sub/deep/d.cob", "sub/gen/e.cbl"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WalkRelative(tree.path(), c.options), c.files) << c.what;
}

// A tree whose file lies 5,049 characters below its root, past the PATH_MAX of the system: the
// walk finds the file, reads the ignore file beside it, and the platform's calls read it by its
// whole name.
TEST(FileWalk, WalksATreeDeeperThanTheSystemTakesANameWhole) {
  TempDir tree;
  const std::string folder(100, 'd');
  const std::string deep_name = std::string(96, 'P') + ".cbl";
  const std::string text = "       MOVE WS-DATE TO X.\n";
  const std::string deep = test::MakeDeepFile(tree.path(), folder, 49, deep_name, text);
  test::MakeDeepFile(tree.path(), folder, 49, ".ignore", "*.lst\n");
  test::MakeDeepFile(tree.path(), folder, 49, "left-out.lst", text);
  // 49 folders of 100 characters, each with its slash, make 4,949; the file name adds 96 + 4. The
  // 1 taken off is the slash after the root.
  ASSERT_EQ(deep.size() - tree.path().string().size() - 1, 5049u);
  // Guards the point of the test: on a system with a larger PATH_MAX the calls below would prove
  // nothing.
  ASSERT_GT(deep.size(), size_t{PATH_MAX});

  std::vector<std::string> walked;
  WalkDirectory(tree.path().string(), {}, walked);
  EXPECT_EQ(walked, std::vector<std::string>{deep});
  walked.clear();
  WalkDirectory(tree.path().string(), {.ignore_files = false}, walked);
  // Order counts here, as vectors are compared: "P" sorts before "l" by byte value, so the deep
  // file comes first.
  EXPECT_EQ(walked,
            (std::vector<std::string>{deep, deep.substr(0, deep.rfind('/')) + "/left-out.lst"}));

  platform::ReadableFile file;
  ASSERT_TRUE(platform::OpenFileForReading(deep, file)) << file.error;
  char buffer[64];
  int error = 0;
  // The text is 26 bytes, so one read into 64 has room for it all.
  const size_t n = platform::ReadFromFile(file.fd, buffer, sizeof buffer, error);
  platform::CloseFile(file.fd);
  EXPECT_EQ(std::string(buffer, n), text);
  EXPECT_EQ(file.size, text.size());
  EXPECT_EQ(platform::RegularFileSize(deep), text.size());
  EXPECT_NE(platform::FileIdentity(deep), 0u);
  EXPECT_EQ(platform::CheckName(deep), 0);
  EXPECT_TRUE(platform::IsFolder(deep.substr(0, deep.rfind('/'))));
  EXPECT_FALSE(LooksBinary(deep));
  std::FILE* f = platform::OpenRegularFile(deep);
  EXPECT_NE(f, nullptr);
  // EXPECT_NE does not end the test, so a null stream can get this far and must not be closed.
  if (f != nullptr) std::fclose(f);
  // A name of one part longer than the system takes is told as such.
  EXPECT_FALSE(platform::OpenFileForReading(tree / std::string(300, 'x'), file));
  // The folders of the deep path are 100 characters each and pass; here a single part of 300 is
  // over the limit for one name.
  EXPECT_EQ(file.error, ENAMETOOLONG);
}

// A folder that cannot be read is handed on in the place of its files, with the reason, and the
// walk goes on; so is a walked folder that cannot be read itself.
TEST(FileWalk, AFolderThatCannotBeReadIsHandedOnWithItsReason) {
  TempDir tree;
  WriteFile(tree / "a.cbl", "A\n");
  WriteFile(tree / "locked/b.cbl", "B\n");
  WriteFile(tree / "passable/c.cbl", "C\n");  // may be passed through, not listed
  WriteFile(tree / "z.cbl", "Z\n");
  test::PermissionsBind bind;
  chmod((tree / "locked").c_str(), 0);
  chmod((tree / "passable").c_str(), 0300);
  // Permissions do not hold back a privileged user such as root, so the outcome is kept and
  // decides below whether the results mean anything.
  const bool binds = bind.ok();
  std::vector<std::pair<std::string, int>> handed;
  WalkForReader(tree.path().string(), {}, [&](WalkedFile file) {
    handed.emplace_back(fs::path(file.name).lexically_relative(tree.path()).string(),
                        file.folder_error);
  });
  std::vector<std::pair<std::string, int>> root_handed;
  WalkForReader(tree / "locked", {.ignore_files = false},
                [&](WalkedFile file) { root_handed.emplace_back(file.name, file.folder_error); });
  std::vector<std::string> failed;
  std::vector<std::string> files;
  // The same tree through WalkDirectory: names of files go to the vector, and folders that failed
  // go to the callback instead.
  WalkDirectory(tree.path().string(), {}, files,
                [&](const WalkedFile& folder) { failed.push_back(folder.name); });
  // The modes are put back before the skip and the expectations, so no outcome leaves the folders
  // locked.
  chmod((tree / "locked").c_str(), 0700);
  chmod((tree / "passable").c_str(), 0700);
  if (!binds) GTEST_SKIP() << "permissions do not bind this user";
  // A file carries error 0. Each unreadable folder appears once, at its sorted place among the
  // files, and z.cbl after them shows that the walk went on.
  EXPECT_EQ(handed, (std::vector<std::pair<std::string, int>>{
                        {"a.cbl", 0}, {"locked", EACCES}, {"passable", EACCES}, {"z.cbl", 0}}));
  EXPECT_EQ(root_handed, (std::vector<std::pair<std::string, int>>{{tree / "locked", EACCES}}));
  EXPECT_EQ(failed, (std::vector<std::string>{tree / "locked", tree / "passable"}));
  EXPECT_EQ(files, (std::vector<std::string>{tree / "a.cbl", tree / "z.cbl"}));
}

}  // namespace
}  // namespace datehunt
