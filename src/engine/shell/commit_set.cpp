#include "engine/shell/commit_set.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/shell/line_reader.h"

namespace datehunt {

namespace fs = std::filesystem;

namespace {

std::string NameOf(const std::string& path) {
  return fs::path(path).filename().string();
}

Error RenameError(const std::string& path, int err) {
  return Error{"Cannot write " + path + ": " + std::strerror(err)};
}

// Renames each temporary file the record at RECORD names into place; a name that is gone was
// renamed before the previous run ended. A rename that fails again is reported, and its file
// dropped with the record, so that one bad target cannot stop every later run.
Status FinishRecord(const fs::path& dir, const std::string& record) {
  Status status;
  LineReader reader(record);
  if (!reader.ok()) return {};
  std::string_view line;
  while (reader.Next(line)) {
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    const fs::path temp = dir / line.substr(0, space);
    const fs::path target = dir / line.substr(space + 1);
    // Only names of this directory, never a path that leads out of it.
    if (temp.filename() != temp.lexically_relative(dir) ||
        target.filename() != target.lexically_relative(dir)) {
      continue;
    }
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(temp, ec))) continue;  // renamed before the run ended
    if (int err = platform::RenameOver(temp.string(), target.string()); err != 0) {
      if (status.ok()) status = RenameError(target.string(), err);
      platform::RemoveFile(temp.string());
    }
  }
  if (reader.error() != 0) return Error{reader.ErrorText(record)};
  std::error_code ec;
  fs::remove(platform::PathOf(record), ec);
  if (ec) return RenameError(record, ec.value());
  return status;
}

}  // namespace

Status CommitFiles(const std::string& dir, std::initializer_list<AtomicFile*> files) {
  return CommitFiles(dir, std::span<AtomicFile* const>(files.begin(), files.size()));
}

Status CommitFiles(const std::string& dir, std::span<AtomicFile* const> files) {
  for (AtomicFile* file : files) {
    if (Status finished = file->Finish(); !finished.ok()) {
      for (AtomicFile* f : files) f->Discard();
      return finished;
    }
  }
  // A target that a rename cannot replace (a directory in its place) is found before anything
  // is renamed, so that the set is not left half in place.
  for (AtomicFile* file : files) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(file->path(), ec))) {
      for (AtomicFile* f : files) f->Discard();
      return RenameError(file->path(), EISDIR);
    }
  }
  const std::string record_path = (platform::PathOf(dir) / kCommitRecordFile).string();
  Result<AtomicFile> record = AtomicFile::Create(record_path);
  if (!record.ok()) return record.error();
  for (AtomicFile* file : files) {
    record->WriteRecord(NameOf(file->temp_path()) + " " + NameOf(file->path()));
  }
  if (Status written = record->Commit(); !written.ok()) {
    for (AtomicFile* f : files) f->Discard();
    return written;
  }
  // From here on the set is committed: a rename that fails now is finished by the next run.
  // Replacing a large file costs the release of the old one's blocks: done side by side.
  std::vector<int> errors(files.size(), 0);
  {
    std::vector<std::jthread> renames;
    renames.reserve(files.size());
    size_t i = 0;
    for (AtomicFile* file : files) {
      int& err = errors[i++];
      try {
        renames.emplace_back([file, &err] { err = file->PutInPlace(); });
      } catch (const std::system_error&) {
        err = file->PutInPlace();  // no thread to be had: in turn
      }
    }
  }
  size_t i = 0;
  for (AtomicFile* file : files) {
    if (errors[i] != 0) return RenameError(file->path(), errors[i]);
    ++i;
  }
  platform::RemoveFile(record_path);
  return {};
}

Status RecoverDataDir(const std::string& dir) {
  const fs::path root = platform::PathOf(dir);
  if (Status finished = FinishRecord(root, (root / kCommitRecordFile).string()); !finished.ok()) {
    return finished;
  }
  std::error_code ec;
  const long self = platform::ProcessId();
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::optional<long> owner = TempFileOwner(name);
    if (!owner || *owner == self || platform::ProcessExists(*owner)) continue;
    std::error_code ignored;
    if (it->is_regular_file(ignored)) fs::remove(it->path(), ignored);
  }
  return {};
}

}  // namespace datehunt
