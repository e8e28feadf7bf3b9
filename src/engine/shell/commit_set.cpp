#include "engine/shell/commit_set.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/shell/line_reader.h"
#include "engine/shell/previous_files.h"

namespace datehunt {

namespace fs = std::filesystem;

namespace {

std::string NameOf(const std::string& path) {
  return fs::path(path).filename().string();
}

// PATH made absolute and normal, without a trailing separator, so that two names of one file
// or folder compare equal.
fs::path Normal(const fs::path& path) {
  std::error_code ec;
  fs::path whole = fs::absolute(path, ec);
  if (ec) whole = path;
  whole = whole.lexically_normal();
  if (!whole.has_filename() && whole.has_relative_path()) whole = whole.parent_path();
  return whole;
}

// A field of a record line that may hold any byte: %, space, CR and LF as %25, %20, %0D, %0A.
std::string EncodeField(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '%':
        out += "%25";
        break;
      case ' ':
        out += "%20";
        break;
      case '\r':
        out += "%0D";
        break;
      case '\n':
        out += "%0A";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::optional<std::string> DecodeField(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    unsigned value = 0;
    if (i + 2 >= text.size() ||
        std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr !=
            text.data() + i + 3) {
      return std::nullopt;
    }
    out.push_back(static_cast<char>(value));
    i += 2;
  }
  return out;
}

// The fields of LINE between single spaces.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t at = 0;;) {
    const size_t space = line.find(' ', at);
    fields.push_back(line.substr(at, space - at));
    if (space == std::string_view::npos) return fields;
    at = space + 1;
  }
}

Error RenameError(const std::string& path, int err) {
  return Error{"Cannot write " + path + ": " + platform::ErrorText(err)};
}

std::atomic<CommitStepWatcher> step_watcher{nullptr};

void Step(int step) {
  if (CommitStepWatcher watcher = step_watcher.load()) watcher(step);
}

// Runs EACH(i) for every i below COUNT side by side, one thread each (in turn when no thread is
// to be had). For what costs the release of a large file's blocks.
template <typename Each>
void SideBySide(size_t count, Each each) {
  if (count == 1) {
    each(0);
    return;
  }
  std::vector<std::jthread> threads;
  threads.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    try {
      threads.emplace_back([&each, i] { each(i); });
    } catch (const std::system_error&) {
      each(i);
    }
  }
}

// One line of a commit record: a temporary file, its target and, when the commit could tell, the
// identity and the length of the new file.
struct RecordLine {
  fs::path temp;
  fs::path target;
  std::uint64_t identity = 0;
  std::optional<std::uint64_t> length;
};

std::optional<std::uint64_t> Number(std::string_view digits) {
  std::uint64_t n = 0;
  const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (err != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

// The line LINE of a record in DIR. Nothing for a line that is not one, that would lead out of
// DIR or, for a file of another folder, put anything but a temporary file named for its target
// in that target's place.
std::optional<RecordLine> ParseRecordLine(const fs::path& dir, std::string_view line) {
  const std::vector<std::string_view> fields = Fields(line);
  if (fields.size() < 2 || fields.size() > 5) return std::nullopt;
  RecordLine r;
  if (fields.size() > 2) r.identity = Number(fields[2]).value_or(0);
  if (fields.size() > 3) r.length = Number(fields[3]);
  if (fields.size() < 5) {
    r.temp = dir / fields[0];
    r.target = dir / fields[1];
    // Only names of this directory, never a path that leads out of it.
    if (r.temp.filename() != r.temp.lexically_relative(dir) ||
        r.target.filename() != r.target.lexically_relative(dir)) {
      return std::nullopt;
    }
    return r;
  }
  const std::optional<std::string> temp = DecodeField(fields[0]);
  const std::optional<std::string> target = DecodeField(fields[1]);
  const std::optional<std::string> folder = DecodeField(fields[4]);
  if (!temp || !target || !folder) return std::nullopt;
  const fs::path where = platform::PathOf(*folder);
  const fs::path temp_name = platform::PathOf(*temp);
  const fs::path target_name = platform::PathOf(*target);
  if (!where.is_absolute() || temp_name != temp_name.filename() ||
      target_name != target_name.filename() || target_name.empty() || target_name == "." ||
      target_name == ".." || !IsTempFileOf(*temp, *target)) {
    return std::nullopt;
  }
  r.temp = where / temp_name;
  r.target = where / target_name;
  return r;
}

// Finishes the record at RECORD. A temporary name that is gone was put in place and its previous
// file removed before the previous run ended. One that holds a file other than the new one holds
// the previous file, which an exchange put there: it is removed. Any other is put in place, when
// every new file is as long as the record says. One that is not was never whole, so the record
// was written too soon: then no new file is put in place, each is removed and the previous
// outputs stay, and the error names it. A failure to put a file in place is reported and its file
// dropped with the record, so that one bad target cannot stop every later run.
Status FinishRecord(const fs::path& dir, const std::string& record, PreviousFiles& previous) {
  Status status;
  LineReader reader(record);
  if (!reader.ok()) return {};
  std::vector<RecordLine> lines;
  std::string_view line;
  while (reader.Next(line)) {
    if (std::optional<RecordLine> r = ParseRecordLine(dir, line)) lines.push_back(std::move(*r));
  }
  std::error_code ec;
  auto holds_new = [&](const RecordLine& r) {
    return fs::exists(fs::symlink_status(r.temp, ec)) &&
           (r.identity == 0 || platform::FileIdentity(r.temp.string()) == r.identity);
  };
  for (const RecordLine& r : lines) {
    if (!r.length || !holds_new(r)) continue;
    const std::uint64_t length = fs::file_size(r.temp, ec);
    if (!ec && length == *r.length) continue;
    status = Error{"Cannot write " + r.target.string() + ": its new version was cut short (" +
                   std::to_string(ec ? 0 : length) + " of " + std::to_string(*r.length) +
                   " bytes) when the run that wrote it ended; the previous outputs are kept"};
    break;
  }
  const bool whole = status.ok();
  // A file of the data directory goes to the cleaner; one of another folder (the page) is
  // removed here, as a rename into the data directory could cross file systems.
  auto drop = [&](const RecordLine& r) {
    if (r.temp.parent_path() == dir) {
      previous.Add(r.temp.string());
    } else {
      platform::RemoveFile(r.temp.string());
    }
  };
  for (const RecordLine& r : lines) {
    if (!fs::exists(fs::symlink_status(r.temp, ec))) continue;  // in place before the run ended
    if (!whole || !holds_new(r)) {
      drop(r);  // a new file not to be used, or a previous one
      continue;
    }
    bool exchanged = false;
    if (int err = ExchangeOrRename(r.temp.string(), r.target.string(), exchanged); err != 0) {
      if (status.ok()) status = RenameError(r.target.string(), err);
    }
    // The previous file when exchanged, the new one when it could not be put in place.
    if (fs::exists(fs::symlink_status(r.temp, ec))) drop(r);
  }
  if (reader.error() != 0) return Error{reader.ErrorText(record)};
  fs::remove(platform::PathOf(record), ec);
  if (ec) return RenameError(record, ec.value());
  return status;
}

// The record line of FILE, to be put in place in DIR (made Normal).
std::string RecordLineOf(const fs::path& dir, const AtomicFile& file) {
  // The new file's identity lets the next run tell it from a previous file that an exchange left
  // under the temporary name, and its length tells it whether the file is whole.
  const std::string numbers =
      std::to_string(platform::FileIdentity(file.temp_path())) + " " + std::to_string(file.size());
  const fs::path folder = Normal(platform::PathOf(file.path())).parent_path();
  if (folder != dir) {
    return EncodeField(platform::PathOf(file.temp_path()).filename().string()) + " " +
           EncodeField(platform::PathOf(file.path()).filename().string()) + " " + numbers + " " +
           EncodeField(folder.string());
  }
  return NameOf(file.temp_path()) + " " + NameOf(file.path()) + " " + numbers;
}

// The one open group, and the lock over it and its files.
std::mutex group_mutex;
CommitGroup* open_group = nullptr;  // guarded by group_mutex

// Puts the finished FILES in place under one commit record in DIR: CommitFiles without a group.
Status PutSetInPlace(const std::string& dir, std::span<AtomicFile* const> files);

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
  bool joined = false;
  for (AtomicFile* file : files) joined = JoinCommitGroup(*file);
  if (joined) return {};
  return PutSetInPlace(dir, files);
}

namespace {

Status PutSetInPlace(const std::string& dir, std::span<AtomicFile* const> files) {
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
  const fs::path root = Normal(platform::PathOf(dir));
  for (AtomicFile* file : files) record->WriteRecord(RecordLineOf(root, *file));
  if (Status written = record->Commit(); !written.ok()) {
    for (AtomicFile* f : files) f->Discard();
    return written;
  }
  Step(0);
  // From here on the set is committed: a file that fails to go in place now is finished by the
  // next run. An exchange costs next to nothing and goes in turn; a file that must be renamed
  // over its target instead (no exchange here) costs the release of the previous file's blocks
  // when the previous file could not be linked aside first, and those renames go side by side.
  const std::vector<AtomicFile*> set(files.begin(), files.end());
  std::vector<int> errors(set.size(), 0);
  std::vector<size_t> to_rename;
  std::atomic<int> step{0};
  for (size_t i = 0; i < set.size(); ++i) {
    errors[i] = set[i]->TryExchange();
    if (errors[i] == AtomicFile::kNoExchange) {
      to_rename.push_back(i);
    } else {
      Step(++step);
    }
  }
  // The previous files of the data directory go to the cleaner: those an exchange put under the
  // temporary names, and those a rename is about to replace, which are linked aside first so that
  // the rename frees nothing.
  PreviousFiles previous(dir);
  auto in_dir = [&](const AtomicFile& file) {
    return Normal(platform::PathOf(file.path())).parent_path() == root;
  };
  for (size_t i = 0; i < set.size(); ++i) {
    if (set[i]->holds_replaced() && in_dir(*set[i])) previous.Add(set[i]->temp_path());
  }
  for (size_t i : to_rename) {
    std::error_code ec;
    if (in_dir(*set[i]) && fs::is_regular_file(fs::symlink_status(set[i]->path(), ec))) {
      previous.AddTarget(set[i]->path(), NameOf(set[i]->temp_path()));
    }
  }
  previous.LinkTargets();
  SideBySide(to_rename.size(), [&](size_t n) {
    const size_t i = to_rename[n];
    errors[i] = set[i]->PutInPlace();
    Step(++step);
  });
  for (size_t i = 0; i < set.size(); ++i) {
    if (errors[i] != 0) return RenameError(set[i]->path(), errors[i]);
  }
  // The set is whole in place. The previous files of another folder, now under the temporary
  // names, go while the record still names them: the next run sweeps only the data directory.
  for (AtomicFile* file : set) {
    if (!file->holds_replaced()) continue;
    if (in_dir(*file)) {
      file->TakeReplaced();  // the cleaner's
    } else {
      file->DropReplaced();
    }
  }
  platform::RemoveFile(record_path);
  Step(++step);
  // The previous files, now under the temporary names, are set aside for the cleaner, which
  // frees their blocks after this command has returned; those it cannot take go here, side by
  // side. A kill before they are set aside leaves them to the next run's sweep, one before the
  // cleaner starts leaves their folder to the next run's cleaner.
  previous.SetAside();
  Step(++step);
  const std::vector<std::string> left = previous.Free();
  SideBySide(left.size(), [&left](size_t i) { platform::RemoveFile(left[i]); });
  return {};
}

}  // namespace

CommitGroup::CommitGroup(std::string dir) : dir_(std::move(dir)) {
  std::lock_guard<std::mutex> lock(group_mutex);
  open_group = this;
}

CommitGroup::~CommitGroup() {
  std::lock_guard<std::mutex> lock(group_mutex);
  if (open_group == this) open_group = nullptr;
  files_.clear();
}

Status CommitGroup::Commit() {
  {
    std::lock_guard<std::mutex> lock(group_mutex);
    if (open_group == this) open_group = nullptr;
  }
  if (files_.empty()) return {};
  std::vector<AtomicFile*> set;
  for (AtomicFile& file : files_) set.push_back(&file);
  return PutSetInPlace(dir_, set);
}

bool JoinCommitGroup(AtomicFile& file) {
  std::lock_guard<std::mutex> lock(group_mutex);
  if (open_group == nullptr) return false;
  std::vector<AtomicFile>& files = open_group->files_;
  const fs::path target = Normal(platform::PathOf(file.path()));
  // A later version of a target replaces the earlier one.
  std::erase_if(files,
                [&](const AtomicFile& f) { return Normal(platform::PathOf(f.path())) == target; });
  files.push_back(std::move(file));
  return true;
}

std::string StagedPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(group_mutex);
  if (open_group == nullptr) return path;
  const fs::path wanted = Normal(platform::PathOf(path));
  for (const AtomicFile& file : open_group->files_) {
    if (Normal(platform::PathOf(file.path())) == wanted) return file.temp_path();
  }
  return path;
}

void SetCommitStepWatcher(CommitStepWatcher watcher) {
  step_watcher.store(watcher);
}

Status RecoverDataDir(const std::string& dir) {
  const fs::path root = platform::PathOf(dir);
  // What the record and the sweep find to remove goes to a cleaner, with the set-aside folders
  // of runs whose cleaner was killed, so that this run does not wait for it.
  PreviousFiles previous(dir);
  Status finished = FinishRecord(root, (root / kCommitRecordFile).string(), previous);
  if (finished.ok()) {
    std::error_code ec;
    const long self = platform::ProcessId();
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      std::optional<long> owner = TempFileOwner(name);
      if (!owner || *owner == self || platform::ProcessExists(*owner)) continue;
      std::error_code ignored;
      if (!it->is_regular_file(ignored)) continue;
      if (it->is_symlink(ignored)) {
        fs::remove(it->path(), ignored);
      } else {
        previous.Add(it->path().string());
      }
    }
  }
  previous.AddLeftovers();
  for (const std::string& path : previous.Free()) platform::RemoveFile(path);
  return finished;
}

}  // namespace datehunt
