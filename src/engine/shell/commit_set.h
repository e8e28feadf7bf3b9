// The outputs of one command put in place as a set: a crash or a kill part-way leaves either
// all the old files or, once the next run has looked, all the new ones. Each file is written
// whole beside its target; then a commit record naming them is written, each is exchanged with
// its previous file (or renamed over it where there is no exchange), the record is removed, and
// last the previous files, now under the temporary names, are set aside for a detached cleaner
// (PreviousFiles). A run that finds a record finishes it first (RecoverDataDir).
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/shell/atomic_file.h"
#include "engine/shell/result.h"

namespace datehunt {

// The commit record in the data directory: one line "TEMPORARY-NAME TARGET-NAME IDENTITY LENGTH"
// a file, with the identity (platform::FileIdentity; 0 where the system gives none) and the length
// in bytes of the new file. A file of another folder has "TEMPORARY-NAME TARGET-NAME IDENTITY
// LENGTH FOLDER", its names and folder with %, space, CR and LF as %25, %20, %0D and %0A. A line
// of an earlier version's record may stop after the target name or after the identity.
inline constexpr std::string_view kCommitRecordFile = "datehunt.commit";

// Puts FILES, all in directory DIR, in place together (or, while a CommitGroup is open, hands
// them to it). When one cannot be finished (a full
// disk, say) none is renamed, every one is discarded and the error is the first file's.
Status CommitFiles(const std::string& dir, std::initializer_list<AtomicFile*> files);
Status CommitFiles(const std::string& dir, std::span<AtomicFile* const> files);

// The outputs of several runs put in place as one set (dhbatch assess: the scan, the cross
// reference, the summary, the statistics and the page). While a group is open, every generated
// output that the process commits (CommitFiles, and AtomicFile::Commit of a Durability::kRenamed
// file) joins it instead of going in place: it stays finished beside its target, where
// DataDir::Input and StagedPath find it for the runs that read it next. Commit puts them all in
// place under one commit record; a group that ends without Commit discards them, so that a
// failure, a cancel or a kill before then leaves every target as it was.
class CommitGroup {
 public:
  // Opens the group; DIR is the data directory, where its commit record goes. One group at a time.
  explicit CommitGroup(std::string dir);
  // Discards the files of a group that was not committed.
  ~CommitGroup();
  CommitGroup(const CommitGroup&) = delete;
  CommitGroup& operator=(const CommitGroup&) = delete;

  // Closes the group and puts its files in place together, as CommitFiles does; a file outside
  // DIR (the page) goes under the same record. A group without files commits nothing.
  Status Commit();

 private:
  friend bool JoinCommitGroup(AtomicFile& file);
  friend std::string StagedPath(const std::string& path);
  std::string dir_;
  std::vector<AtomicFile> files_;  // guarded by the open group's mutex; one a target
};

// The file that holds the new content of PATH while an open group keeps it, else PATH.
std::string StagedPath(const std::string& path);

// For AtomicFile::Commit: takes the finished FILE into the open group, which then owns it (FILE
// is left empty); false when no group is open.
bool JoinCommitGroup(AtomicFile& file);

// What a run does in DIR before anything else, while it holds the directory's lock: finishes
// the renames of a commit record left by a run that ended part-way, then frees the temporary
// files of runs that no longer exist and the set-aside folders whose cleaner ended before it was
// done, all through a detached cleaner, so that the run does not wait for them.
Status RecoverDataDir(const std::string& dir);

// Called by CommitFiles at each step of a set's commit once its record is in place: 0 then, 1 to
// N as each of its N files is put in place, N + 1 once the record is removed, before the previous
// files are set aside, N + 2 once they are, before their cleaner starts. Lets the tests end a
// process at each of them; null for none, set only while no set is being committed.
using CommitStepWatcher = void (*)(int step);
void SetCommitStepWatcher(CommitStepWatcher watcher);

}  // namespace datehunt
