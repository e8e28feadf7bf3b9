// The JSON reader of every machine format: one JSON value (RFC 8259) told to a visitor in
// document order, each value with its path from the top, and the base64 of {"bytes"} data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace datehunt {

// One step of the way from a JSON document's top to a value: a member's key, or an item of an
// array (its index).
struct JsonPathPart {
  std::string key;
  size_t index = 0;
  bool item = false;
};
using JsonPath = std::vector<JsonPathPart>;

// Whether PATH begins with PATTERN, whose "*" stands for any item of an array and any other
// word for a member's key.
bool JsonPathStartsWith(const JsonPath& path, std::initializer_list<std::string_view> pattern);
// Whether PATH is PATTERN.
bool JsonPathIs(const JsonPath& path, std::initializer_list<std::string_view> pattern);
// Whether PATH is PATTERN followed by the key KEY.
bool JsonPathIs(const JsonPath& path, std::initializer_list<std::string_view> pattern,
                std::string_view key);

// What a JSON document is made of, told in document order with the path of each value.
class JsonVisitor {
 public:
  virtual ~JsonVisitor() = default;
  virtual void Open(const JsonPath& path) { (void)path; }   // an object or an array begins
  virtual void Close(const JsonPath& path) { (void)path; }  // and ends
  // A string (its text, escapes resolved to UTF-8, a lone surrogate as U+FFFD) or a number,
  // true, false or null (as written).
  virtual void Scalar(const JsonPath& path, std::string_view text, bool string) {
    (void)path;
    (void)text;
    (void)string;
  }
};

// Reads one JSON value through a visitor, nested no deeper than kMaxDepth so that a hostile
// file cannot exhaust the stack. What the visitor was told before an error stands.
class JsonReader {
 public:
  static constexpr size_t kMaxDepth = 64;

  JsonReader(std::string_view text, JsonVisitor& visitor) : s_(text), visitor_(visitor) {}

  // Whether TEXT is one JSON value, with blanks around it at most.
  bool Read();
  // After Read() failed: the byte offset in TEXT where the reading stopped, and why.
  size_t error_offset() const { return error_offset_; }
  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string_view why);
  void Space();
  bool Value();
  bool Number();
  bool Container(bool array);
  bool Hex4(uint32_t& value);
  bool String(std::string& out);

  std::string_view s_;
  size_t i_ = 0;
  JsonVisitor& visitor_;
  JsonPath path_;
  std::string text_;
  size_t error_offset_ = 0;
  std::string error_;
};

// The bytes of base64 TEXT (RFC 4648; what follows a '=' is not read), or nothing when it holds
// another character.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace datehunt
