// The setup starter: finds the installer beside the running program, copies it and its companion
// files into a temporary directory (expanding compressed ones) and starts it. Every decision is
// made here over SetupSystem, so the rules hold the same for drive-letter and POSIX paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/console_buffer.h"
#include "setup/setup_paths.h"

namespace datehunt::setup {

// The operating-system services the starter uses. Paths are in the system's own style.
class SetupSystem {
 public:
  virtual ~SetupSystem() = default;

  virtual PathStyle Style() const = 0;
  // Full path of the running program.
  virtual std::string ModuleFileName() = 0;
  // The full form of PATH when it names an existing file that is not a directory.
  virtual std::optional<std::string> FindFile(const std::string& path) = 0;
  // The full form of PATH when it names an existing directory.
  virtual std::optional<std::string> FindDirectory(const std::string& path) = 0;
  virtual bool CreateDirectory(const std::string& path) = 0;
  // A new directory that only this user can use, for a POSIX system whose temporary directory
  // cannot be had (mkdtemp under /tmp); nothing when it cannot be made or the system has none.
  virtual std::optional<std::string> MakePrivateDirectory() { return std::nullopt; }
  // The value of environment variable NAME, the name compared without regard to case.
  virtual std::optional<std::string> Environment(std::string_view name) = 0;
  // The drive for temporary files, SUGGESTED when the system has no preference; '\0' for none.
  virtual char TemporaryDrive(char suggested) = 0;
  // The name stored inside the compressed file PATH, if it is one and stores a name.
  virtual std::optional<std::string> StoredName(const std::string& path) = 0;
  // Copies SOURCE to TARGET, expanded, creating or replacing TARGET; EXECUTABLE makes the copy
  // runnable where files carry a run permission.
  virtual bool Copy(const std::string& source, const std::string& target, bool executable) = 0;
  // Starts PROGRAM with ARGUMENTS, without waiting for it; false when it cannot be started.
  virtual bool Start(const std::string& program, const std::vector<std::string>& arguments) = 0;
  // Beeps and shows MESSAGE under TITLE with a single OK button, returning when it is closed.
  virtual void ShowError(const std::string& message, std::string_view title) = 0;
};

enum class StarterOutcome {
  kStarted,
  kInstallerMissing,
  kInformationMissing,
  kStartFailed,
};

inline constexpr std::string_view kInstallerName = "INSTALL.EXE";
inline constexpr std::string_view kInformationName = "DORNEVAL.INF";
inline constexpr std::string_view kHelpName = "DORNEVAL.HLP";

// The installer's two names on the disk, compressed first, for a program named OWN_NAME.
std::vector<std::string> InstallerCandidates(std::string_view own_name);

// The directory when SYSTEM knows it, trying a drive-colon-name path with the backslash added.
std::optional<std::string> FindDirectory(SetupSystem& system, std::string_view path);

// Where the copies go, with a trailing separator: TEMP, else TMP, else the temporary drive's
// TEMP directory (created when missing), else the drive's root on a drive system and a new
// private directory on POSIX, never the root there; empty when that cannot be made either.
std::string TemporaryDirectory(SetupSystem& system);

// Writes the progress line to CONSOLE and does the whole run: choose, copy, start. Errors are
// shown through SYSTEM; the outcome is for the caller's information only.
StarterOutcome RunStarter(SetupSystem& system, TextSink& console);

}  // namespace datehunt::setup
