// Shell wildcard patterns, as fnmatch(3) reads them with no flags or with FNM_PATHNAME: the same
// on every system, so --include selects the same files everywhere.
#pragma once

#include <string_view>

namespace datehunt {

// Whether TEXT matches the whole of PATTERN: `*` any run of characters, `?` one character,
// `[abc]`, `[a-z]`, `[[:digit:]]` one of a set (`[!...]` or `[^...]` one not in it), `\c` the
// character c. With PATHNAME, no wildcard and no set matches a '/'.
bool GlobMatch(std::string_view pattern, std::string_view text, bool pathname);

}  // namespace datehunt
