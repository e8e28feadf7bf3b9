/*
 * Splits and joins paths purely as text, without touching the file system. The separator test and
 * the root length carry the differences between the styles, and the splitting functions build on
 * them so that a root keeps its separator.
 */
#include "setup/setup_paths.h"

namespace datehunt::setup {

namespace {

char Separator(PathStyle style) {
  return style == PathStyle::kDrive ? '\\' : '/';
}

// Length of the root at the start of PATH: "A:\" is 3, "\" or "/" is 1, otherwise 0.
size_t RootLength(std::string_view path, PathStyle style) {
  // "A:" alone, or "A:NAME" without a separator, has no root and gives 0.
  if (style == PathStyle::kDrive && path.size() >= 3 && path[1] == ':' &&
      IsSeparator(path[2], style)) {
    return 3;
  }
  if (!path.empty() && IsSeparator(path[0], style)) return 1;
  return 0;
}

size_t LastSeparator(std::string_view path, PathStyle style) {
  // i stays one above the index tested, because an unsigned index counting down to 0 would wrap
  // round.
  for (size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1], style)) return i - 1;
  }
  return std::string_view::npos;
}

}  // namespace

bool IsSeparator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::kDrive && c == '\\');
}

std::string FileNamePart(std::string_view path, PathStyle style) {
  size_t sep = LastSeparator(path, style);
  if (sep != std::string_view::npos) return std::string(path.substr(sep + 1));
  // A drive prefix without a separator is not part of the name: A:SETUP.EXE gives SETUP.EXE here
  // and A: in DirectoryPart.
  if (style == PathStyle::kDrive && path.size() >= 2 && path[1] == ':') {
    return std::string(path.substr(2));
  }
  return std::string(path);
}

std::string DirectoryPart(std::string_view path, PathStyle style) {
  size_t sep = LastSeparator(path, style);
  if (sep == std::string_view::npos) {
    if (style == PathStyle::kDrive && path.size() >= 2 && path[1] == ':') {
      return std::string(path.substr(0, 2));
    }
    return std::string();
  }
  size_t root = RootLength(path, style);
  if (sep + 1 <= root) return std::string(path.substr(0, root));
  return std::string(path.substr(0, sep));
}

std::string JoinPath(std::string_view directory, std::string_view name, PathStyle style) {
  return WithTrailingSeparator(directory, style) + std::string(name);
}

std::string WithTrailingSeparator(std::string_view directory, PathStyle style) {
  std::string out(directory);
  // The empty test must come first, since back() is undefined on an empty string.
  if (out.empty() || !IsSeparator(out.back(), style)) out += Separator(style);
  return out;
}

std::string DriveTempDirectory(char drive, PathStyle style) {
  if (style == PathStyle::kPosix) return "/tmp";
  return std::string(1, drive) + ":\\TEMP";
}

std::string DriveRoot(char drive, PathStyle style) {
  if (style == PathStyle::kPosix) return "/";
  return std::string(1, drive) + ":\\";
}

std::string TrimPath(std::string_view path) {
  // Compared as unsigned, so bytes above 127 in accented names are not taken for blanks.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  size_t first = 0;
  size_t last = path.size();
  while (first < last && blank(path[first])) ++first;
  while (last > first && blank(path[last - 1])) --last;
  return std::string(path.substr(first, last - first));
}

}  // namespace datehunt::setup
