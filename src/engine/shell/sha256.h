// SHA-256 of a byte string, as `sha256sum` prints it: the checksums by which the data directory
// recognises the shipped versions of its files.
#pragma once

#include <string>
#include <string_view>

namespace datehunt {

// The SHA-256 digest of BYTES in 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace datehunt
