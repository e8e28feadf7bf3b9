/*
 * Moves whole lists between files and vectors of strings, reading through LineReader and replacing
 * through AtomicFile. The readers share one loop and differ in what they make of a failure.
 */
#include "engine/shell/list_file.h"

#include "engine/shell/atomic_file.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"

namespace datehunt {

std::vector<std::string> ReadListFile(const std::string& path) {
  std::vector<std::string> lines;
  LineReader reader(path);
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(TrimRight(line));
  return lines;
}

Result<std::vector<std::string>> LoadListFile(const std::string& path) {
  std::vector<std::string> lines;
  LineReader reader(path);
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(TrimRight(line));
  // A file that did not open leaves error() at 0 and so passes as an empty list; only a read that
  // failed after opening gets here.
  if (reader.error() != 0) return Error{reader.ErrorText(path)};
  return lines;
}

Status WriteListFile(const std::string& path, const std::vector<std::string>& lines) {
  auto file = AtomicFile::CreateUserFile(path, Durability::kFlushed);
  if (!file) return file.error();
  for (const std::string& line : lines) file->WriteRecord(line);
  return file->Commit();
}

bool ReadFieldFile(const std::string& path, std::string& text) {
  LineReader reader(path);
  if (!reader.ok()) return false;
  std::string_view line;
  // An empty file still gives true, with TEXT empty; TEXT is left untouched only when the file
  // does not open.
  text = reader.Next(line) ? std::string(TrimRight(line)) : std::string();
  return true;
}

}  // namespace datehunt
