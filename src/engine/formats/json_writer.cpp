/*
 * Appends JSON text to a caller's string, which is never cleared, so output can be built up piece
 * by piece. The string functions rest on one escaper that works either byte by byte or, for script
 * data, character by character. Arbitrary bytes are tested as a whole first, and go out as a JSON
 * string if they are valid UTF-8 and as base64 otherwise.
 */
#include "engine/formats/json_writer.h"

#include <cstdint>

#include "engine/shell/utf8.h"

namespace datehunt {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendUnicodeEscape(std::string& out, uint32_t code) {
  out.append("\\u");
  // Emits four digits from the highest down, so CODE must fit in 16 bits.
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[code >> shift & 15]);
}

// The script form: character by character, each byte outside UTF-8 as its Latin-1 character.
void AppendScriptEscaped(std::string& out, std::string_view text) {
  EachCharacter(text, [&](std::string_view ch) {
    const auto c = static_cast<unsigned char>(ch[0]);
    // With '<' escaped, the data cannot form a closing script tag or open an HTML comment.
    if (ch.size() == 1 && (c < 0x20 || c == '<' || c == '>' || c == '&')) {
      AppendUnicodeEscape(out, c);
    } else if (ch.size() == 1 && (c == '"' || c == '\\')) {
      out.push_back('\\');
      // Older JavaScript takes U+2028 and U+2029 as line ends inside a string literal, though JSON
      // allows them there.
      out.push_back(ch[0]);
    } else if (ch == "\xE2\x80\xA8" || ch == "\xE2\x80\xA9") {
      AppendUnicodeEscape(out, ch == "\xE2\x80\xA8" ? 0x2028 : 0x2029);
    } else {
      out += ch;
    }
  });
}

}  // namespace

void AppendJsonEscaped(std::string& out, std::string_view text, JsonEscaping escaping) {
  if (escaping == JsonEscaping::kScript) {
    AppendScriptEscaped(out, text);
    return;
  }
  for (size_t i = 0; i < text.size();) {
    // Runs of printable ASCII other than '"' and '\\' go in whole.
    size_t run = i;
    while (run < text.size()) {
      const auto r = static_cast<unsigned char>(text[run]);
      if (r < 0x20 || r >= 0x7F || r == '"' || r == '\\') break;
      ++run;
    }
    if (run > i) {
      out.append(text.substr(i, run - i));
      i = run;
      continue;
    }
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      // A length of 0 marks a byte that starts no valid sequence; otherwise the whole character is
      // copied at once, so its continuation bytes are never judged alone.
      const size_t n = Utf8Length(text, i);
      if (n == 0) {
        if (escaping == JsonEscaping::kLatin1) {
          // Latin-1 values equal their code points, and from 0x80 up they take two UTF-8 bytes:
          // 0xE9 becomes C3 A9.
          out.push_back(static_cast<char>(0xC0 | c >> 6));
          out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        // Advances by one byte only, so a valid character right after a bad byte is still found.
        ++i;
      } else {
        out.append(text.substr(i, n));
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      default:  // the other control bytes and DEL
        AppendUnicodeEscape(out, c);
    }
    ++i;
  }
}

void AppendJsonString(std::string& out, std::string_view text, JsonEscaping escaping) {
  out.push_back('"');
  AppendJsonEscaped(out, text, escaping);
  out.push_back('"');
}

void AppendBase64(std::string& out, std::string_view bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  size_t i = 0;
  const auto b = [&](size_t k) {
    // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended over its
    // neighbours in the 24-bit group.
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k]));
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = b(i) << 16 | b(i + 1) << 8 | b(i + 2);
    for (int s = 18; s >= 0; s -= 6) out.push_back(kDigits[(v >> s) & 63]);
  }
  // One or two bytes may remain. "M" gives "TQ==" and "Ma" gives "TWE="; with none left, or with
  // empty input, no padding is written.
  if (i + 1 == bytes.size()) {
    const uint32_t v = b(i) << 16;
    out.push_back(kDigits[(v >> 18) & 63]);
    out.push_back(kDigits[(v >> 12) & 63]);
    out.append("==");
  } else if (i + 2 == bytes.size()) {
    const uint32_t v = b(i) << 16 | b(i + 1) << 8;
    out.push_back(kDigits[(v >> 18) & 63]);
    out.push_back(kDigits[(v >> 12) & 63]);
    out.push_back(kDigits[(v >> 6) & 63]);
    out.push_back('=');
  }
}

void AppendJsonData(std::string& out, std::string_view bytes) {
  // The check makes the default escaping lossless here, since it leaves out only invalid bytes.
  if (ValidUtf8(bytes)) {
    out.append("{\"text\":");
    AppendJsonString(out, bytes);
  } else {
    out.append("{\"bytes\":\"");
    // The base64 digits, '+', '/' and '=' need no JSON escape, so they go straight between the
    // quotes.
    AppendBase64(out, bytes);
    out.push_back('"');
  }
  out.push_back('}');
}

}  // namespace datehunt
