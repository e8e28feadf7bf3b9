// Path rules of the setup starter for the two path styles it runs under: drive letters with
// backslashes, and POSIX. Pure functions, so the drive-letter rules are tested on any machine.
#pragma once

#include <string>
#include <string_view>

namespace datehunt::setup {

enum class PathStyle {
  kDrive,  // A:\DISK1\SETUP.EXE; '/' is accepted as a separator too
  kPosix,  // /media/cdrom/setup
};

bool IsSeparator(char c, PathStyle style);
// The part of PATH after its directory.
std::string FileNamePart(std::string_view path, PathStyle style);
// The directory of PATH without a trailing separator, unless it is a root (A:\ or /).
std::string DirectoryPart(std::string_view path, PathStyle style);
// NAME inside DIRECTORY, with exactly one separator between them.
std::string JoinPath(std::string_view directory, std::string_view name, PathStyle style);
std::string WithTrailingSeparator(std::string_view directory, PathStyle style);
// The temporary directory of DRIVE when the environment names none: C:\TEMP, or /tmp.
std::string DriveTempDirectory(char drive, PathStyle style);
// The root of DRIVE: C:\, or /.
std::string DriveRoot(char drive, PathStyle style);
// PATH without leading and trailing blanks and control characters.
std::string TrimPath(std::string_view path);

}  // namespace datehunt::setup
