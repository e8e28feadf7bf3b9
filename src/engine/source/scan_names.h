// The names a scan reads, wherever they are given: exactly as listed, the paths of a command line
// with their folders walked, the USER field's name, or the lines of scan.txt. Each front end
// says where they come from; the scan takes them from here as one stream, in order.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/shell/file_walk.h"
#include "engine/shell/result.h"

namespace datehunt {

// Takes each name as soon as it is known, with what a walk told of it (WalkedFile).
using NameSink = std::function<void(WalkedFile)>;

// Where the names of a scan come from: the first of these that is set.
struct ScanNames {
  // When set, exactly these names are scanned, in this order, none walked or tested.
  std::optional<std::vector<std::string>> files;
  // When set (and files is not), the names this hands to ADD, in that order, as it finds them,
  // but for those it left the binary-file test to the reader for and that fail it (WalkedFile).
  // It may run on a thread of its own, so that the first names are scanned while it goes on;
  // ADD throws to end it early.
  std::function<void(const NameSink& add)> walk;
  // The USER field's text; blank means: the lines of scan.txt.
  std::string single_file;

  // Whether the names come one by one as WALK finds them, rather than as a list read first.
  bool Walks() const { return walk && !files; }
  // Whether the names are the lines of scan.txt: nothing else names them.
  bool FromScanList() const;

  // Hands every name to ADD in order: FILES, else all that WALK hands out, else the USER field
  // without trailing spaces, else each line of scan.txt at SCAN_LIST without trailing spaces
  // (a blank line gives an empty name, which is listed as not found). An error when scan.txt
  // cannot be read, or is missing or empty (kInputMissingMessage).
  Status Each(const std::string& scan_list, const NameSink& add) const;
  // The names Each hands out as one list, without the walked ones that fail the binary-file test
  // the walk left to their reader; a folder the walk could not read stays in its place.
  Result<std::vector<std::string>> List(const std::string& scan_list) const;
};

// Hands the names PATHS stand for to ADD in order: a file as given, a folder walked as WALK
// selects, each of its files handed on as the walk finds it, with the walk's marks; a name that
// does not exist as given (the scan lists it as not found). A name given twice is handed twice.
void WalkPaths(const std::vector<std::string>& paths, const WalkOptions& walk, const NameSink& add);

// The names of PATHS as WalkPaths hands them, as a list: those that fail the binary-file test
// left out, and a folder of a walk that cannot be opened or read left out and handed to
// FOLDER_FAILED with its reason (WalkedFile).
std::vector<std::string> ExpandPaths(const std::vector<std::string>& paths, const WalkOptions& walk,
                                     const std::function<void(const WalkedFile&)>& folder_failed);

// Appends to NAMES the names of the list at PATH ("-": standard input), one a line (a CR before
// the line end dropped), or ending at NUL bytes when NULL_SEPARATED; empty names are skipped.
// False when the list cannot be opened or read.
bool ReadFilesFrom(const std::string& path, bool null_separated, std::vector<std::string>& names);

// The names of a command line: PATHS, then the names of the lists FILES_FROM, folders walked as
// WALK selects, as the walk finds them. With neither PATHS nor lists, NAMES is left as it is.
// An error naming the first list that cannot be read.
Status NameArguments(const std::vector<std::string>& paths,
                     const std::vector<std::string>& files_from, bool null_separated,
                     const WalkOptions& walk, ScanNames& names);

}  // namespace datehunt
