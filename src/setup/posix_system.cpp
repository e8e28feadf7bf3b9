/*
 * Carries out the setup starter's system requests with POSIX calls, std::filesystem and Qt. The
 * lookups return full paths or nothing, and the other operations report failure by their result
 * instead of throwing it at the caller. Copying and stored names are passed on to the LZ-expand
 * layer, whose detailed status is reduced here to success or failure.
 */
#include "setup/posix_system.h"

#include <sys/stat.h>

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "setup/lz_expand.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace datehunt::setup {

namespace {

namespace fs = std::filesystem;

// PATH made absolute against the current directory, with . and .. resolved by name as a full
// path name is formed, and without trailing separators.
std::string FullForm(const std::string& path) {
  // Names are resolved by text alone, without following symbolic links: /media/cd/../disk/ becomes
  // /media/disk. If no absolute form can be had, the path is used as given, and a lone "/" keeps
  // its slash.
  std::error_code error;
  fs::path full = fs::absolute(path, error);
  std::string text = error ? path : full.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // toupper is undefined for negative values, which a plain char above 127 may have.
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

QString FromLocal(std::string_view text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::optional<std::string> LookUpEnvironment(const char* const* block, std::string_view name) {
  for (; block != nullptr && *block != nullptr; ++block) {
    std::string_view entry(*block);
    // The first '=' ends the name, so a value may contain more of them. "TEMP=" yields an empty
    // string, which differs from the nothing returned for an absent name.
    size_t equals = entry.find('=');
    if (equals == std::string_view::npos) continue;
    if (SameNameIgnoringCase(entry.substr(0, equals), name)) {
      return std::string(entry.substr(equals + 1));
    }
  }
  return std::nullopt;
}

std::optional<std::string> PosixSystem::FindFile(const std::string& path) {
  std::error_code error;
  // status follows symbolic links, so a link to a file is accepted and a dangling one is not.
  fs::file_status status = fs::status(path, error);
  if (error || !fs::exists(status) || fs::is_directory(status)) return std::nullopt;
  return FullForm(path);
}

std::optional<std::string> PosixSystem::FindDirectory(const std::string& path) {
  std::error_code error;
  if (!fs::is_directory(path, error)) return std::nullopt;
  return FullForm(path);
}

bool PosixSystem::CreateDirectory(const std::string& path) {
  // Makes one level only: it fails when the parent is missing or the path already exists.
  return ::mkdir(path.c_str(), 0777) == 0;
}

std::optional<std::string> PosixSystem::MakePrivateDirectory() {
  std::string path = "/tmp/setup-XXXXXX";
  // mkdtemp overwrites the X's in place with a unique suffix and creates the directory with access
  // for its owner alone.
  if (mkdtemp(path.data()) == nullptr) return std::nullopt;
  return path;
}

std::optional<std::string> PosixSystem::Environment(std::string_view name) {
  return LookUpEnvironment(environ, name);
}

std::optional<std::string> PosixSystem::StoredName(const std::string& path) {
  return LzStoredName(path);
}

bool PosixSystem::Copy(const std::string& source, const std::string& target, bool executable) {
  // A copy does not carry the original's run permission, so the installer gets one here.
  return LzCopy(source, target, executable ? 0777 : 0666) == LzStatus::kOk;
}

bool PosixSystem::Start(const std::string& program, const std::vector<std::string>& arguments) {
  QStringList list;
  for (const std::string& argument : arguments) list << FromLocal(argument);
  // Each argument is passed on as a separate string, so paths with spaces need no quoting. The
  // result tells whether the program started, not how it ended.
  return QProcess::startDetached(FromLocal(program), list);
}

void PosixSystem::ShowError(const std::string& message, std::string_view title) {
  QApplication::beep();
  QMessageBox box(QMessageBox::Warning, FromLocal(title), FromLocal(message), QMessageBox::Ok,
                  owner_);
  // Blocks until the user closes the box, so the starter goes on only after that.
  box.exec();
}

}  // namespace datehunt::setup
