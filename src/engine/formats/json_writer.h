// The JSON writer of every machine format: the strings of JSON Lines and SARIF, the data of the
// assessment page's script, and the {"text"} / {"bytes"} form of bytes that may be no UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace datehunt {

// What becomes of a string's bytes. Every form escapes '"' and '\\'.
enum class JsonEscaping {
  // \n, \r and \t as such, any other control byte and DEL as \u00xx; a byte that is no part of
  // valid UTF-8 is left out (for text known to be UTF-8).
  kDropInvalid,
  // The same, but a byte that is no part of valid UTF-8 is the Latin-1 character of its value.
  kLatin1,
  // Safe inside an HTML script element: every control byte, '<', '>' and '&' as \u00xx, U+2028
  // and U+2029 as \u2028 and \u2029, DEL as it stands; other bytes as kLatin1.
  kScript,
};

// TEXT as the body of a JSON string (no quotes), onto OUT.
void AppendJsonEscaped(std::string& out, std::string_view text,
                       JsonEscaping escaping = JsonEscaping::kDropInvalid);

// TEXT as a JSON string, in quotes, onto OUT.
void AppendJsonString(std::string& out, std::string_view text,
                      JsonEscaping escaping = JsonEscaping::kDropInvalid);

// BYTES in base64 (RFC 4648, with its padding), onto OUT.
void AppendBase64(std::string& out, std::string_view bytes);

// BYTES as {"text":"..."} when they are valid UTF-8, else as {"bytes":"BASE64"}.
void AppendJsonData(std::string& out, std::string_view bytes);

}  // namespace datehunt
