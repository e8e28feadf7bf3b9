/*
 * Parses one JSON value by recursive descent over a string view and reports it to a visitor as it
 * goes, building no tree. Value looks at the first byte and hands over to Container, String or
 * Number, and Container calls Value again for each member or item. They share the cursor i_ and
 * the path path_, which Container extends on entry and shortens once the container closes. A
 * failure records its offset and reason once, and false then travels up through the callers. Path
 * matching helpers let a visitor recognise where it is, and a separate function decodes base64.
 */
#include "engine/formats/json_reader.h"

#include <cstdint>

namespace datehunt {

bool JsonPathStartsWith(const JsonPath& path, std::initializer_list<std::string_view> pattern) {
  if (path.size() < pattern.size()) return false;
  size_t i = 0;
  for (std::string_view want : pattern) {
    const JsonPathPart& p = path[i++];
    // "*" accepts array items only, so a member whose key is literally "*" does not match it; an
    // item never matches a word, whatever its key holds.
    if (want == "*" ? !p.item : p.item || p.key != want) return false;
  }
  return true;
}

bool JsonPathIs(const JsonPath& path, std::initializer_list<std::string_view> pattern) {
  return path.size() == pattern.size() && JsonPathStartsWith(path, pattern);
}

bool JsonPathIs(const JsonPath& path, std::initializer_list<std::string_view> pattern,
                std::string_view key) {
  // The size test must come first: it guarantees a last part, so back() is not called on an empty
  // path, which is the path of the top value.
  return path.size() == pattern.size() + 1 && !path.back().item && path.back().key == key &&
         JsonPathStartsWith(path, pattern);
}

namespace {

// Appends code point C in the shortest UTF-8 form, one to four bytes. U+20AC, for example, takes
// the three-byte branch: 0xE0 | 2, 0x80 | 2, 0x80 | 0x2C, giving E2 82 AC. Surrogates are not
// filtered here, so the caller replaces them first.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

// The cursor is not reset, so a reader serves for one call.
bool JsonReader::Read() {
  Space();
  if (!Value()) return false;
  Space();
  return i_ == s_.size() || Fail("text after the value");
}

// Takes the offset from i_, so the cursor must stand at the place to report when this is called.
// It returns false so that callers can fail in one statement.
bool JsonReader::Fail(std::string_view why) {
  error_offset_ = i_;
  error_ = why;
  return false;
}

void JsonReader::Space() {
  while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n'))
    ++i_;
}

bool JsonReader::Value() {
  if (i_ >= s_.size()) return Fail("the text ends where a value should be");
  const char c = s_[i_];
  if (c == '{' || c == '[') return Container(c == '[');
  if (c == '"') {
    // text_ is reused for each string value, so the view given to the visitor holds only until the
    // next one is read; a visitor that keeps the text must copy it.
    if (!String(text_)) return false;
    visitor_.Scalar(path_, text_, true);
    return true;
  }
  const size_t start = i_;
  // Only the word itself is compared. In "trueX" the X stays unread, and the caller rejects it as
  // text that cannot follow a value.
  for (std::string_view word : {"true", "false", "null"}) {
    if (s_.substr(i_, word.size()) == word) {
      i_ += word.size();
      visitor_.Scalar(path_, word, false);
      return true;
    }
  }
  if (!Number()) return false;
  visitor_.Scalar(path_, s_.substr(start, i_ - start), false);
  return true;
}

// Only moves the cursor over the number's grammar; Value passes on the text as written, so no
// precision is lost and no range applies.
bool JsonReader::Number() {
  auto digits = [&] {
    const size_t from = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    return i_ > from;
  };
  const size_t start = i_;
  if (i_ < s_.size() && s_[i_] == '-') ++i_;
  // A leading zero stands alone: "01" ends after the 0, and the 1 left over fails in the caller.
  if (i_ < s_.size() && s_[i_] == '0') {
    ++i_;
  } else if (!digits()) {
    // An unmoved cursor means that the byte starts no value at all, as the ']' in "[1,]" does;
    // otherwise a '-' was read and its digits are missing.
    return i_ == start ? Fail("no value here") : Fail("a number without its digits");
  }
  if (i_ < s_.size() && s_[i_] == '.') {
    ++i_;
    if (!digits()) return Fail("a number without digits after its point");
  }
  if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
    ++i_;
    if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
    if (!digits()) return Fail("a number without the digits of its exponent");
  }
  return true;
}

bool JsonReader::Container(bool array) {
  // Each open container holds one path part, so the path's size is the nesting depth: the 64th
  // level is accepted and the 65th fails here, before any further recursion.
  if (path_.size() >= kMaxDepth) return Fail("nested too deep");
  ++i_;
  // Open is told before the part for the children is pushed and Close after it is popped, so both
  // get the container's own path.
  visitor_.Open(path_);
  path_.emplace_back();
  path_.back().item = array;
  Space();
  const char close = array ? ']' : '}';
  if (i_ < s_.size() && s_[i_] == close) {
    ++i_;
    path_.pop_back();
    visitor_.Close(path_);
    return true;
  }
  // One path part serves all the children in turn: the key is overwritten for each member and the
  // index for each child. A visitor must therefore not keep references into the path.
  for (size_t index = 0;; ++index) {
    if (!array) {
      if (i_ >= s_.size() || s_[i_] != '"') return Fail("no member name here");
      if (!String(path_.back().key)) return false;
      Space();
      if (i_ >= s_.size() || s_[i_] != ':') return Fail("no ':' after a member name");
      ++i_;
      Space();
    }
    path_.back().index = index;
    if (!Value()) return false;
    Space();
    if (i_ < s_.size() && s_[i_] == ',') {
      ++i_;
      Space();
      continue;
    }
    if (i_ < s_.size() && s_[i_] == close) break;
    return Fail(array ? "no ',' or ']' after an item" : "no ',' or '}' after a member");
  }
  ++i_;
  path_.pop_back();
  visitor_.Close(path_);
  return true;
}

// Moves the cursor only when all four digits are good, so an error is reported at the first digit.
bool JsonReader::Hex4(uint32_t& value) {
  if (i_ + 4 > s_.size()) return false;
  value = 0;
  for (size_t k = 0; k < 4; ++k) {
    const char h = s_[i_ + k];
    const int v = h >= '0' && h <= '9'   ? h - '0'
                  : h >= 'a' && h <= 'f' ? h - 'a' + 10
                  : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                         : -1;
    if (v < 0) return false;
    value = value << 4 | static_cast<uint32_t>(v);
  }
  i_ += 4;
  return true;
}

// The string at the quote at s_[i_], into OUT.
bool JsonReader::String(std::string& out) {
  out.clear();
  ++i_;
  while (i_ < s_.size()) {
    const auto c = static_cast<unsigned char>(s_[i_]);
    if (c == '"') {
      ++i_;
      return true;
    }
    if (c < 0x20) return Fail("a control byte in a string");
    if (c != '\\') {
      out.push_back(static_cast<char>(c));
      ++i_;
      continue;
    }
    if (++i_ >= s_.size()) break;
    const char e = s_[i_++];
    switch (e) {
      case '"':
      case '\\':
      case '/':
        out.push_back(e);
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'u': {
        uint32_t code = 0;
        if (!Hex4(code)) return Fail("a \\u escape without its four hex digits");
        // A surrogate pair is one character; a lone surrogate is none that UTF-8 can hold.
        if (code >= 0xD800 && code < 0xDC00 && s_.substr(i_, 2) == "\\u") {
          const size_t back = i_;
          i_ += 2;
          uint32_t low = 0;
          if (Hex4(low) && low >= 0xDC00 && low < 0xE000) {
            // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else {
            // The second escape is no low half, so the cursor returns to its backslash and the
            // loop reads it as a character of its own.
            i_ = back;
          }
        }
        AppendUtf8(out, code >= 0xD800 && code < 0xE000 ? 0xFFFD : code);
        break;
      }
      default:
        i_ -= 2;  // at the backslash
        return Fail("an unknown escape in a string");
    }
  }
  return Fail("a string without its closing quote");
}

// Gathers six bits per character and emits a byte whenever eight are waiting. "TWE=" gives "M"
// after W with 4 bits left, "a" after E with 2 left, and stops at '='. Leftover bits are dropped,
// so missing padding is accepted, while blanks and line breaks give nullopt.
std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    if (c >= '0' && c <= '9') v = c - '0' + 52;
    if (c == '+') v = 62;
    if (c == '/') v = 63;
    if (c == '=') break;
    if (v < 0) return std::nullopt;
    // Old bits run off the top of the 32-bit accumulator harmlessly, since fewer than 14 are in
    // use at a time.
    acc = acc << 6 | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>(acc >> bits & 0xFF));
    }
  }
  return out;
}

}  // namespace datehunt
