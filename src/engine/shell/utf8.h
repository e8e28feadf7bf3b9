// The UTF-8 checks that the machine formats, the page and the cut of a name field share: where a
// valid sequence ends, and each character of a text whose bytes may be no UTF-8 at all.
#pragma once

#include <cstddef>
#include <string_view>

namespace datehunt {

// The length of the valid UTF-8 sequence at TEXT[I] (I < TEXT.size()), or 0 when the byte
// there starts none: no overlong forms, no surrogates, nothing past U+10FFFF.
size_t Utf8Length(std::string_view text, size_t i);

// Whether TEXT is valid UTF-8 throughout.
bool ValidUtf8(std::string_view text);

// Calls OUT with each character of TEXT: a valid UTF-8 sequence as it stands, any other byte as
// the UTF-8 (two bytes) of its Latin-1 character.
template <typename Out>
void EachCharacter(std::string_view text, Out out) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = Utf8Length(text, i);
    if (n == 0) {
      const auto c = static_cast<unsigned char>(text[i]);
      const char latin1[2] = {static_cast<char>(0xC0 | c >> 6),
                              static_cast<char>(0x80 | (c & 0x3F))};
      out(std::string_view(latin1, 2));
      ++i;
    } else {
      out(text.substr(i, n));
      i += n;
    }
  }
}

}  // namespace datehunt
