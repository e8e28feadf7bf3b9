// SetupSystem on POSIX: real files and directories, the process environment, the LZ-expand
// layer for copies, a detached program start without a shell, and Qt message boxes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "setup/setup_starter.h"

class QWidget;

namespace datehunt::setup {

// The value of NAME in BLOCK (NAME=VALUE entries ending in a null pointer), names compared
// without regard to case; the first matching entry wins.
std::optional<std::string> LookUpEnvironment(const char* const* block, std::string_view name);

class PosixSystem : public SetupSystem {
 public:
  // MODULE is the running program's path; OWNER, when set, owns the message boxes.
  PosixSystem(std::string module, QWidget* owner) : module_(std::move(module)), owner_(owner) {}

  PathStyle Style() const override { return PathStyle::kPosix; }
  std::optional<std::string> MakePrivateDirectory() override;
  std::string ModuleFileName() override { return module_; }
  std::optional<std::string> FindFile(const std::string& path) override;
  std::optional<std::string> FindDirectory(const std::string& path) override;
  bool CreateDirectory(const std::string& path) override;
  std::optional<std::string> Environment(std::string_view name) override;
  // POSIX has no drives: the suggestion is the answer, and the paths ignore it.
  char TemporaryDrive(char suggested) override { return suggested; }
  std::optional<std::string> StoredName(const std::string& path) override;
  bool Copy(const std::string& source, const std::string& target, bool executable) override;
  bool Start(const std::string& program, const std::vector<std::string>& arguments) override;
  void ShowError(const std::string& message, std::string_view title) override;

 private:
  std::string module_;
  QWidget* owner_;
};

}  // namespace datehunt::setup
