/*
 * Checks the event-driven JSON reader by turning its callbacks into lines of text and comparing
 * them with the expected list. Input that should be read goes through a helper that demands
 * success and returns the recorded lines; input that should be refused is given to a reader
 * directly, so that its result, error text and byte offset can be examined. The strings of the
 * JSON writer are read back as well, which ties the escaping of one side to the unescaping of the
 * other. The last test pins the nesting limit to its exact depth.
 */
#include "engine/formats/json_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/formats/json_writer.h"

namespace datehunt {
namespace {

// Each event as one line: "{ path", "} path", "s path=text" or "v path=text"; a path is its
// keys and [indexes] joined by '/'.
class Recorder : public JsonVisitor {
 public:
  // Objects and arrays give the same line, since the callback gets only the path. The outermost
  // value has an empty path, which leaves "{ " with its trailing space.
  void Open(const JsonPath& path) override { events.push_back("{ " + Name(path)); }
  void Close(const JsonPath& path) override { events.push_back("} " + Name(path)); }
  // The flag keeps a string apart from a bare value of the same text: "1" in quotes gives "s =1",
  // the number 1 gives "v =1".
  void Scalar(const JsonPath& path, std::string_view text, bool string) override {
    events.push_back((string ? "s " : "v ") + Name(path) + "=" + std::string(text));
  }
  std::vector<std::string> events;

 private:
  static std::string Name(const JsonPath& path) {
    std::string out;
    // Each part brings its own leading slash, so key a, item 1, key b become "/a/[1]/b".
    for (const JsonPathPart& p : path) {
      out += "/" + (p.item ? "[" + std::to_string(p.index) + "]" : p.key);
    }
    return out;
  }
};

std::vector<std::string> Events(std::string_view text) {
  Recorder r;
  JsonReader reader(text, r);
  // A failure here does not end the test; the events recorded up to the fault are still returned
  // and compared.
  EXPECT_TRUE(reader.Read()) << text << ": " << reader.error() << " at " << reader.error_offset();
  return r.events;
}

TEST(JsonReader, TellsEveryValueWithItsPath) {
  EXPECT_EQ(Events(" {\"a\": [1, {\"b\": true}], \"c\": null, \"d\": {}} \n"),
            (std::vector<std::string>{"{ ", "{ /a", "v /a/[0]=1", "{ /a/[1]", "v /a/[1]/b=true",
                                      "} /a/[1]", "} /a", "v /c=null", "{ /d", "} /d", "} "}));
  EXPECT_EQ(Events("\"top\""), (std::vector<std::string>{"s =top"}));
  // Built by hand as runs, item 0, tool. A "*" in the pattern matches the item part, and the last
  // key may be given as a separate argument. JsonPathIs wants the whole path, JsonPathStartsWith
  // only its beginning; "results" fails because the second part is an item and not a key.
  JsonPath path(3);
  path[0].key = "runs";
  path[1].item = true;
  path[2].key = "tool";
  EXPECT_TRUE(JsonPathIs(path, {"runs", "*", "tool"}));
  EXPECT_TRUE(JsonPathIs(path, {"runs", "*"}, "tool"));
  EXPECT_TRUE(JsonPathStartsWith(path, {"runs", "*"}));
  EXPECT_FALSE(JsonPathIs(path, {"runs", "tool"}, "*"));
  EXPECT_FALSE(JsonPathStartsWith(path, {"runs", "results"}));
}

// Numbers as written, every form RFC 8259 allows and none it does not.
TEST(JsonReader, ReadsNumbersAsWritten) {
  // The last number has 21 digits, more than 64 bits can hold; it comes through unchanged because
  // the reader hands on the text and converts nothing.
  for (const char* n :
       {"0", "-0", "7", "-12", "3.25", "1e9", "1E+9", "2.5e-3", "123456789012345678901"}) {
    EXPECT_EQ(Events(n), (std::vector<std::string>{std::string("v =") + n}));
  }
  for (const char* n : {"01", "+1", ".5", "1.", "1e", "1e+", "-", "- 1", "0x10", "NaN"}) {
    Recorder r;
    EXPECT_FALSE(JsonReader(n, r).Read()) << n;
  }
}

TEST(JsonReader, ResolvesTheEscapesOfStrings) {
  struct Case {
    std::string json;
    std::string text;
  };
  // A surrogate pair joins into one character: d83d and de00 give 0x10000 + (0x3d << 10) + 0x200 =
  // U+1F600, four bytes in UTF-8. A half without its partner becomes U+FFFD (EF BF BD), and the
  // character after it is kept. The literal before "A" is split because A would otherwise be read
  // as another hex digit of \xBD.
  const std::vector<Case> cases = {
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\ud83dx")", "\xEF\xBF\xBDx"},  // a lone high surrogate
      {R"("\ude00")", "\xEF\xBF\xBD"},    // a lone low surrogate
      {R"("\ud83d\u0041")",
       "\xEF\xBF\xBD"
       "A"},                       // a high surrogate before another character
      {"\"caf\xE9\"", "caf\xE9"},  // bytes that are no UTF-8 pass as they are
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Events(c.json), (std::vector<std::string>{"s =" + c.text})) << c.json;
  }
}

// What the writer writes, the reader reads back.
TEST(JsonReader, ReadsBackWhatTheWriterWrites) {
  std::string all;
  // Every ASCII byte but NUL, then characters of 2, 3 and 4 bytes. The text must be valid UTF-8:
  // kDropInvalid would leave other bytes out and kLatin1 would rewrite them, so it could not come
  // back equal.
  for (int c = 1; c < 0x80; ++c) all.push_back(static_cast<char>(c));
  all += "\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80";
  for (JsonEscaping e :
       {JsonEscaping::kDropInvalid, JsonEscaping::kLatin1, JsonEscaping::kScript}) {
    std::string json;
    AppendJsonString(json, all, e);
    EXPECT_EQ(Events(json), (std::vector<std::string>{"s =" + all}));
  }
  std::string data;
  // Text that is not UTF-8 is written as an object with the bytes in base64, so it reads back as
  // an object and not as a string.
  AppendJsonData(data, "caf\xE9");
  EXPECT_EQ(Events(data), (std::vector<std::string>{"{ ", "s /bytes=Y2Fm6Q==", "} "}));
  EXPECT_EQ(DecodeBase64("Y2Fm6Q=="), "caf\xE9");
  // The closing "=" may be missing: the 18 bits of "6ek" give two whole bytes and the 2 bits left
  // over are dropped. A character outside the alphabet refuses the whole text.
  EXPECT_EQ(DecodeBase64("6ek"), "\xE9\xE9");
  EXPECT_EQ(DecodeBase64("6e!k"), std::nullopt);
}

// Each fault with where the reading stopped.
TEST(JsonReader, RefusesFaultsAndSaysWhere) {
  struct Case {
    std::string json;
    size_t offset;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"", 0, "the text ends where a value should be"},
      {"  ", 2, "the text ends where a value should be"},
      {"[1,]", 3, "no value here"},
      {"{\"a\" 1}", 5, "no ':' after a member name"},
      {"{\"a\":1 \"b\":2}", 7, "no ',' or '}' after a member"},
      {"[1 2]", 3, "no ',' or ']' after an item"},
      {"{1:2}", 1, "no member name here"},
      {"\"open", 5, "a string without its closing quote"},
      {"\"tab\there\"", 4, "a control byte in a string"},
      {"\"\\x\"", 1, "an unknown escape in a string"},
      {"\"\\u12\"", 3, "a \\u escape without its four hex digits"},
      {"-x", 1, "a number without its digits"},
      {"1.e5", 2, "a number without digits after its point"},
      {"{} {}", 3, "text after the value"},
      {"[[]", 3, "no ',' or ']' after an item"},
  };
  for (const Case& c : cases) {
    Recorder r;
    JsonReader reader(c.json, r);
    EXPECT_FALSE(reader.Read()) << c.json;
    EXPECT_EQ(reader.error(), c.error) << c.json;
    EXPECT_EQ(reader.error_offset(), c.offset) << c.json;
  }
}

// Nesting stops at kMaxDepth, before the stack could run out.
TEST(JsonReader, RefusesNestingPastItsDepth) {
  // The limit itself must pass and one level more must fail. As offsets count from 0, the bracket
  // that is one too many stands at offset depth.
  const size_t depth = JsonReader::kMaxDepth;
  const std::string deepest = std::string(depth, '[') + std::string(depth, ']');
  Recorder r;
  EXPECT_TRUE(JsonReader(deepest, r).Read());
  const std::string deeper = std::string(depth + 1, '[') + std::string(depth + 1, ']');
  JsonReader reader(deeper, r);
  EXPECT_FALSE(reader.Read());
  EXPECT_EQ(reader.error(), "nested too deep");
  EXPECT_EQ(reader.error_offset(), depth);
  const std::string hostile(1000000, '{');
  EXPECT_FALSE(JsonReader(hostile, r).Read());
}

}  // namespace
}  // namespace datehunt
