#include "engine/model/model_reader.h"

namespace datehunt {

std::optional<Dialect> DialectNamed(std::string_view name) {
  if (name == "ibm") return Dialect::kIbm;
  if (name == "default") return Dialect::kDefault;
  return std::nullopt;
}

Status ModelFile(const std::string& path, const ModelOptions& options, CopybookFinder& finder,
                 const std::function<void(ProgramModel&&)>& program,
                 const std::function<void(const CopyWarning&)>& warning) {
  (void)path;
  (void)options;
  (void)finder;
  (void)program;
  (void)warning;
  return {};
}

}  // namespace datehunt
