// The Windows versions of the held folders and of the detached cleaner. Windows has no exchange
// of two files, so a commit there never leaves a previous file to set aside (its rename over the
// target frees it), and none of these is needed: each reports ENOSYS, and the caller removes
// what it would have handed on itself.
#ifdef _WIN32

#include <cerrno>
#include <string>
#include <vector>

#include "engine/platform/platform.h"

namespace datehunt::platform {

int MakeHeldFolder(const std::string&, const std::string&, HeldFolder&) {
  return ENOSYS;
}

int HoldFolder(const std::string&, const std::string&, HeldFolder&) {
  return ENOSYS;
}

void ReleaseFolder(HeldFolder& folder) {
  folder.handle = -1;
}

int LinkFile(const std::string&, const std::string&) {
  return ENOSYS;
}

int StartCleaner(const std::string&, std::vector<HeldFolder>&, bool (*)(const char*)) {
  return ENOSYS;
}

}  // namespace datehunt::platform

#endif
