// The shipped list files of every release, known by their checksums, so that a data directory
// can tell a copy that a release put there from one its user changed: an untouched copy of an
// earlier release gets this release's file, a changed one is never touched.
#pragma once

#include <string>
#include <string_view>

namespace datehunt {

// Whether BYTES are, byte for byte, a version of the shipped file NAME (criteria.txt, dhhelp.txt,
// datewrds.txt, dateshrt.txt) that this or an earlier release shipped.
bool IsShippedVersion(std::string_view name, std::string_view bytes);

// Whether NAME is a shipped file whose versions are known (the list files, not the pictures).
bool HasShippedVersions(std::string_view name);

// What the copy of a shipped file in a data directory is.
enum class ShippedCopy {
  kMissing,  // there is no copy
  kCurrent,  // byte for byte the file this release ships
  kEarlier,  // byte for byte the file an earlier release shipped
  kChanged,  // none of the shipped versions: the user's own
};

// Sorts the copy COPY (its bytes, or nullptr when there is none) against SHIPPED, the bytes of
// this release's file NAME (nullptr when the release's files cannot be found).
ShippedCopy ClassifyShippedCopy(std::string_view name, const std::string* copy,
                                const std::string* shipped);

}  // namespace datehunt
