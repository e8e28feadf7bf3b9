/*
 * Turns the places a scan's file names can come from into one ordered stream of calls to a sink.
 * Each picks the source, and List gathers the same stream into a vector. NameArguments reads the
 * list files at once but stores the paths in a walk function, so folders are walked through
 * WalkPaths only when that function runs.
 */
#include "engine/source/scan_names.h"

#include <cstdio>
#include <utility>

#include "engine/platform/platform.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"
#include "engine/shell/messages.h"

namespace datehunt {

bool ScanNames::FromScanList() const {
  return !files && !walk && IsBlank(single_file);
}

Status ScanNames::Each(const std::string& scan_list, const NameSink& add) const {
  if (files) {
    for (const std::string& name : *files) add(name);
    return {};
  }
  if (walk) {
    walk(add);
    return {};
  }
  if (!IsBlank(single_file)) {
    add(std::string(TrimRight(single_file)));
    return {};
  }
  LineReader reader(scan_list);
  std::string_view line;
  bool any = false;
  while (reader.Next(line)) {
    add(std::string(TrimRight(line)));
    any = true;
  }
  // The loop ends on a failure as well as at the end of the list, so the error is checked first;
  // names read before it have already gone to ADD.
  if (reader.error() != 0) return Error{reader.ErrorText(scan_list) + ". Ending Run."};
  if (!any) return Error{std::string(kInputMissingMessage)};
  return {};
}

Result<std::vector<std::string>> ScanNames::List(const std::string& scan_list) const {
  if (files) return *files;
  std::vector<std::string> names;
  Status listed = Each(scan_list, [&names](WalkedFile file) {
    if (FailsBinaryTest(file)) return;
    names.push_back(std::move(file.name));
  });
  if (!listed) return listed.error();
  return names;
}

void WalkPaths(const std::vector<std::string>& paths, const WalkOptions& walk,
               const NameSink& add) {
  for (const std::string& p : paths) {
    if (platform::IsFolder(p)) {
      WalkForReader(p, walk, add);
    } else {
      add(p);
    }
  }
}

std::vector<std::string> ExpandPaths(const std::vector<std::string>& paths, const WalkOptions& walk,
                                     const std::function<void(const WalkedFile&)>& folder_failed) {
  std::vector<std::string> files;
  WalkPaths(paths, walk, [&](WalkedFile file) {
    // A failed folder is told before the binary-file test is made, and its name does not enter the
    // list.
    if (file.folder_error != 0) {
      folder_failed(file);
      return;
    }
    if (FailsBinaryTest(file)) return;
    files.push_back(std::move(file.name));
  });
  return files;
}

bool ReadFilesFrom(const std::string& path, bool null_separated, std::vector<std::string>& names) {
  std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  bool ok = !std::ferror(f);
  if (f != stdin) std::fclose(f);
  const char end = null_separated ? '\0' : '\n';
  size_t pos = 0;
  while (pos < text.size()) {
    size_t stop = text.find(end, pos);
    // A last name without an end mark still counts: the bytes "a\r\n\nb" give the names a and b.
    if (stop == std::string::npos) stop = text.size();
    std::string name = text.substr(pos, stop - pos);
    pos = stop + 1;
    if (!null_separated && !name.empty() && name.back() == '\r') name.pop_back();
    if (!name.empty()) names.push_back(std::move(name));
  }
  // After a read error the names gathered so far are still in NAMES, though the result is false.
  return ok;
}

Status NameArguments(const std::vector<std::string>& paths,
                     const std::vector<std::string>& files_from, bool null_separated,
                     const WalkOptions& walk, ScanNames& names) {
  std::vector<std::string> named = paths;
  for (const std::string& list : files_from) {
    if (!ReadFilesFrom(list, null_separated, named)) {
      return Error{"cannot read the list of files " + list};
    }
  }
  // A list that was given but holds no names still sets WALK, so the scan does not fall back to
  // scan.txt.
  if (paths.empty() && files_from.empty()) return {};
  // Paths and options are captured by value, as the walk may run after this call has returned.
  names.walk = [named = std::move(named), walk](const NameSink& add) {
    WalkPaths(named, walk, add);
  };
  return {};
}

}  // namespace datehunt
