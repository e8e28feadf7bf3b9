/*
 * Checks how the JSON writer escapes text under its three escapings, how it quotes strings and
 * wraps data, and the UTF-8 helpers. The escapings differ in two ways: kDropInvalid leaves out
 * bytes that are not UTF-8 where the others turn them into Latin-1 characters, and kScript also
 * escapes what could disturb a script element. Tables give the expected text for each of them. The
 * last test compares Utf8Length with a small decoder written out in the test, over a systematic
 * range of byte sequences.
 */
#include "engine/formats/json_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/shell/utf8.h"

namespace datehunt {
namespace {

// The writer appends to its output, so each call starts from a fresh string.
std::string Escaped(std::string_view text, JsonEscaping escaping) {
  std::string out;
  AppendJsonEscaped(out, text, escaping);
  return out;
}

std::string Hex4(unsigned c) {
  static const char kHex[] = "0123456789abcdef";
  return std::string("\\u00") + kHex[c >> 4] + kHex[c & 15];
}

// Each control byte, as JSON Lines and SARIF write it and as the page's script data holds it.
TEST(JsonWriter, EscapesEveryControlByteAsEachFormatWritesIt) {
  for (unsigned c = 0; c < 0x20; ++c) {
    const std::string byte(1, static_cast<char>(c));
    const std::string lines = c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : Hex4(c);
    EXPECT_EQ(Escaped(byte, JsonEscaping::kDropInvalid), lines) << c;
    EXPECT_EQ(Escaped(byte, JsonEscaping::kLatin1), lines) << c;
    EXPECT_EQ(Escaped(byte, JsonEscaping::kScript), Hex4(c)) << c;
  }
  // JSON does not require 0x7F to be escaped, so both results are valid; the check fixes which one
  // each escaping gives.
  EXPECT_EQ(Escaped("\x7F", JsonEscaping::kDropInvalid), "\\u007f");
  EXPECT_EQ(Escaped("\x7F", JsonEscaping::kLatin1), "\\u007f");
  EXPECT_EQ(Escaped("\x7F", JsonEscaping::kScript), "\x7F");
}

TEST(JsonWriter, EscapesQuotesAndWhatAScriptElementCannotHold) {
  struct Case {
    std::string text;
    std::string lines;   // kDropInvalid and kLatin1
    std::string script;  // kScript
  };
  // With < escaped, neither </script> nor <!-- can show up in the page's script, while a parser
  // still gets the same characters. U+2028 and U+2029 are escaped because older JavaScript took
  // them for line ends inside a string literal.
  const std::vector<Case> cases = {
      {"a \"quoted\" \\ path", "a \\\"quoted\\\" \\\\ path", "a \\\"quoted\\\" \\\\ path"},
      {"</script><!--&", "</script><!--&", "\\u003c/script\\u003e\\u003c!--\\u0026"},
      {"line\xE2\x80\xA8sep\xE2\x80\xA9para", "line\xE2\x80\xA8sep\xE2\x80\xA9para",
       "line\\u2028sep\\u2029para"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Escaped(c.text, JsonEscaping::kDropInvalid), c.lines) << c.text;
    EXPECT_EQ(Escaped(c.text, JsonEscaping::kLatin1), c.lines) << c.text;
    EXPECT_EQ(Escaped(c.text, JsonEscaping::kScript), c.script) << c.text;
  }
}

// Valid UTF-8 stands as it is; any other byte is left out or becomes its Latin-1 character.
TEST(JsonWriter, TakesBytesOutsideUtf8AsEachFormatNeeds) {
  struct Case {
    const char* what;
    std::string text;
    std::string dropped;
    std::string latin1;  // kLatin1 and kScript alike
  };
  // A faulty sequence is taken byte by byte, not as one character: C0 80 becomes U+00C0 and
  // U+0080, written C3 80 C2 80. Good text around the fault stays, as the x before the sequence
  // cut short.
  const std::vector<Case> cases = {
      {"valid UTF-8 of 2, 3 and 4 bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a Latin-1 byte", "caf\xE9", "caf", "caf\xC3\xA9"},
      {"0xFF", "\xFF", "", "\xC3\xBF"},
      {"an overlong form", "\xC0\x80", "", "\xC3\x80\xC2\x80"},
      {"a surrogate", "\xED\xA0\x80", "", "\xC3\xAD\xC2\xA0\xC2\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
      {"a sequence cut short", "x\xE2\x82", "x", "x\xC3\xA2\xC2\x82"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Escaped(c.text, JsonEscaping::kDropInvalid), c.dropped) << c.what;
    EXPECT_EQ(Escaped(c.text, JsonEscaping::kLatin1), c.latin1) << c.what;
    EXPECT_EQ(Escaped(c.text, JsonEscaping::kScript), c.latin1) << c.what;
  }
}

TEST(JsonWriter, StringsAndDataInTheirQuotes) {
  std::string out;
  AppendJsonString(out, "a\"b");
  EXPECT_EQ(out, "\"a\\\"b\"");
  struct Case {
    std::string bytes;
    std::string json;
  };
  // One byte outside UTF-8 sends the whole value to base64, the readable "caf" and ".cbl"
  // included; a control byte such as tab does not. One, two and three E9 bytes cover the endings
  // with two, one and no "=".
  const std::vector<Case> cases = {
      {"PROG.cbl", "{\"text\":\"PROG.cbl\"}"},
      {"", "{\"text\":\"\"}"},
      {"tab\there", "{\"text\":\"tab\\there\"}"},
      {"\xE9", "{\"bytes\":\"6Q==\"}"},
      {"\xE9\xE9", "{\"bytes\":\"6ek=\"}"},
      {"\xE9\xE9\xE9", "{\"bytes\":\"6enp\"}"},
      {"caf\xE9.cbl", "{\"bytes\":\"Y2Fm6S5jYmw=\"}"},
  };
  for (const Case& c : cases) {
    out.clear();
    AppendJsonData(out, c.bytes);
    EXPECT_EQ(out, c.json) << c.bytes;
  }
}

// Utf8Length decides valid UTF-8 for the writer and the page alike: checked here against the
// code point each sequence of two and three bytes decodes to.
TEST(Utf8, LengthAgreesWithTheCodePointsOfEverySequence) {
  // Gives the length of the sequence at the start of s, or 0 when it is not valid. It works out
  // the code point and tests its range, so it states the rules in another form than a table of
  // allowed bytes. s must not be empty.
  auto decoded = [](const std::string& s) -> size_t {
    const auto c = static_cast<unsigned char>(s[0]);
    size_t n = 0;
    uint32_t min = 0;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) {
      n = 2;
      // The lowest code point that needs this many bytes; anything below it is an overlong form,
      // such as C0 80, which decodes to 0.
      min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      n = 3;
      min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      n = 4;
      min = 0x10000;
    } else {
      return 0;
    }
    if (n > s.size()) return 0;
    // The mask keeps the payload of the first byte: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4. E2
    // 82 AC starts with 2, grows to 0x82 and ends as 0x20AC.
    uint32_t cp = c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto b = static_cast<unsigned char>(s[k]);
      if ((b & 0xC0) != 0x80) return 0;
      cp = cp << 6 | (b & 0x3F);
    }
    // The surrogates are refused although their bytes are well formed: ED A0 80 decodes to 0xD800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
  };
  for (unsigned a = 0x80; a < 0x100; ++a) {
    for (unsigned b = 0; b < 0x100; ++b) {
      // The tails leave a sequence at two bytes, complete one of three or of four, or put a byte
      // that is no continuation in third place.
      for (const char* tail : {"", "\x80", "\xBF\x80", "\x7F"}) {
        const std::string s = std::string{static_cast<char>(a), static_cast<char>(b)} + tail;
        // Fatal, so that a fault stops at its first sequence instead of reporting up to 128 * 256
        // * 4 = 131072 of them.
        ASSERT_EQ(Utf8Length(s, 0), decoded(s)) << std::hex << a << " " << b << " " << tail;
      }
    }
  }
  EXPECT_TRUE(ValidUtf8("plain \xC3\xA9"));
  EXPECT_FALSE(ValidUtf8("plain \xE9"));
  std::vector<std::string> characters;
  // The stray FF arrives as its Latin-1 character, C3 BF, and is not skipped. Each view is copied
  // into a string of its own.
  EachCharacter("a\xFF\xC3\xA9", [&](std::string_view ch) { characters.emplace_back(ch); });
  EXPECT_EQ(characters, (std::vector<std::string>{"a", "\xC3\xBF", "\xC3\xA9"}));
}

}  // namespace
}  // namespace datehunt
