// List files: plain text, one entry per line, trailing spaces without meaning, read and
// written whole. Every window's list and the scan's input lists go through these two calls.
#pragma once

#include <string>
#include <vector>

#include "engine/shell/result.h"

namespace datehunt {

// The lines of the file at PATH in order, each without its line end (LF or CR LF) and without
// trailing spaces. A missing or unreadable file yields no lines.
std::vector<std::string> ReadListFile(const std::string& path);
// The same for a list that is about to be changed and written back: a missing file is an empty
// list, but a read that fails is an error, so that the entries after it are not lost.
Result<std::vector<std::string>> LoadListFile(const std::string& path);

// Replaces the file at PATH with LINES, one per line, without their trailing spaces. The
// replacement is atomic and durable (Durability::kFlushed): on failure the previous file stays
// whole and the error says why; after a crash the file is the old list or the new one, whole.
// A list that is a symbolic link (user.txt linked to a shared list) is written through it: its
// target is replaced, and flushed with its own folder, the link kept.
Status WriteListFile(const std::string& path, const std::vector<std::string>& lines);

// The first line of a one-line field store (export.txt, editor.txt), or nothing when the file is
// missing; the line keeps its trailing spaces trimmed like any list line.
bool ReadFieldFile(const std::string& path, std::string& text);

}  // namespace datehunt
