/*
 * Parses PICTURE strings and sizes elementary items from them. The parser walks the symbols once,
 * adding up length, digits, scale and scaling positions and noting which kinds of symbol it met,
 * and picks the class from those notes at the end. Sizing takes the resulting picture with a usage
 * and its fixed size, both of which come from the usage table. The functions share no changing
 * state.
 */
#include "engine/model/picture.h"

#include <array>

namespace datehunt {
namespace {

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A repeat count larger than this makes the picture one this reader does not take.
constexpr uint64_t kMaxRepeat = 1u << 24;

// A size of 0 in bytes means that the size depends on the picture.
struct UsageWord {
  std::string_view word;
  Usage usage;
  uint32_t bytes;
};

// Words are matched exactly as spelt here, in upper case. The count in the type has to follow the
// entries: one too few does not compile, one too many leaves an entry with an empty word.
constexpr std::array<UsageWord, 36> kUsageWords{{
    {"DISPLAY", Usage::kDisplay, 0},
    {"DISPLAY-1", Usage::kNational, 0},
    {"NATIONAL", Usage::kNational, 0},
    {"COMP", Usage::kBinary, 0},
    {"COMPUTATIONAL", Usage::kBinary, 0},
    {"COMP-4", Usage::kBinary, 0},
    {"COMPUTATIONAL-4", Usage::kBinary, 0},
    {"BINARY", Usage::kBinary, 0},
    {"COMP-5", Usage::kComp5, 0},
    {"COMPUTATIONAL-5", Usage::kComp5, 0},
    {"COMP-X", Usage::kComp5, 0},
    {"COMPUTATIONAL-X", Usage::kComp5, 0},
    {"COMP-3", Usage::kPacked, 0},
    {"COMPUTATIONAL-3", Usage::kPacked, 0},
    {"PACKED-DECIMAL", Usage::kPacked, 0},
    {"COMP-6", Usage::kPacked, 0},
    {"COMPUTATIONAL-6", Usage::kPacked, 0},
    {"COMP-1", Usage::kComp1, 4},
    {"COMPUTATIONAL-1", Usage::kComp1, 4},
    {"FLOAT-SHORT", Usage::kComp1, 4},
    {"COMP-2", Usage::kComp2, 8},
    {"COMPUTATIONAL-2", Usage::kComp2, 8},
    {"FLOAT-LONG", Usage::kComp2, 8},
    {"FLOAT-DECIMAL-16", Usage::kComp2, 8},
    {"FLOAT-DECIMAL-34", Usage::kComp2, 16},
    {"POINTER", Usage::kPointer, 8},
    {"PROGRAM-POINTER", Usage::kPointer, 8},
    {"FUNCTION-POINTER", Usage::kPointer, 8},
    {"INDEX", Usage::kIndex, 4},
    {"BINARY-CHAR", Usage::kComp5, 1},
    {"BINARY-SHORT", Usage::kComp5, 2},
    {"BINARY-LONG", Usage::kComp5, 4},
    {"BINARY-DOUBLE", Usage::kComp5, 8},
    {"BINARY-C-LONG", Usage::kComp5, 8},
    {"BINARY-LONG-LONG", Usage::kComp5, 8},
    {"FLOAT-EXTENDED", Usage::kComp2, 16},
}};

// The bytes of a binary item of DIGITS digits: 2-4-8 as IBM sizes them, else 1-2-4-8.
uint64_t BinaryBytes(uint32_t digits, bool ibm) {
  // PIC 9(2) takes 2 bytes under IBM sizing and 1 otherwise; from 3 digits on the two agree.
  if (digits <= 2) return ibm ? 2 : 1;
  if (digits <= 4) return 2;
  if (digits <= 9) return 4;
  if (digits <= 18) return 8;
  return 16;
}

}  // namespace

std::optional<Dialect> DialectNamed(std::string_view name) {
  if (name == "ibm") return Dialect::kIbm;
  if (name == "default") return Dialect::kDefault;
  return std::nullopt;
}

// S9(7)V99 shows the sums: S sets the sign, 9(7) gives length 7 and digits 7, V marks the point,
// and 99 brings length and digits to 9 and scale to 2. A bad symbol stops the loop, but the class
// and the counts so far are still filled in.
Picture ParsePicture(std::string_view text, bool decimal_comma) {
  Picture p;
  p.text = std::string(text);
  const char point = decimal_comma ? ',' : '.';
  bool any_9 = false, any_a = false, any_x = false, any_n = false, any_1 = false;
  bool insertion = false;  // B 0 /
  bool numeric_edit = false;
  bool point_seen = false;
  // Tells a trailing P from a leading one, which move the scale in opposite directions.
  bool digit_seen = false;           // a digit position before any point
  uint64_t floating[3] = {0, 0, 0};  // + - $ occurrences
  uint64_t length = 0, digits = 0, scaling = 0;
  int64_t scale = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = Upper(text[i]);
    uint64_t n = 1;
    size_t symbol_end = i + 1;
    if (c == 'C' || c == 'D') {
      // CR and DB are one symbol of two characters.
      const char want = c == 'C' ? 'R' : 'B';
      if (i + 1 >= text.size() || Upper(text[i + 1]) != want) {
        p.valid = false;
        break;
      }
      symbol_end = i + 2;
    }
    // The count follows the whole symbol, which for CR and DB is two characters long.
    if (symbol_end < text.size() && text[symbol_end] == '(') {
      const size_t close = text.find(')', symbol_end);
      if (close == std::string_view::npos || close == symbol_end + 1) {
        p.valid = false;
        break;
      }
      n = 0;
      for (size_t k = symbol_end + 1; k < close; ++k) {
        // Testing n before it is multiplied keeps it far below overflow, however many digits are
        // written. X(99999999) gets through this loop and is turned down by the range test after
        // it.
        if (text[k] < '0' || text[k] > '9' || n > kMaxRepeat) {
          p.valid = false;
          break;
        }
        n = n * 10 + static_cast<uint64_t>(text[k] - '0');
      }
      // The break above leaves just the digit loop; this one leaves the symbol loop.
      if (!p.valid) break;
      if (n == 0 || n > kMaxRepeat) {
        p.valid = false;
        break;
      }
      // The loop's own increment then steps past the parenthesis.
      i = close;
    } else {
      i = symbol_end - 1;
    }
    // Positions after the point also add to the scale, so it ends as the number of decimal places.
    const auto digit_position = [&](uint64_t count) {
      digits += count;
      if (point_seen) {
        scale += static_cast<int64_t>(count);
      } else {
        digit_seen = true;
      }
    };
    switch (c) {
      case '9':
        any_9 = true;
        length += n;
        digit_position(n);
        break;
      case 'A':
        any_a = true;
        length += n;
        break;
      case 'X':
        any_x = true;
        length += n;
        break;
      case 'N':
      case 'G':
        any_n = true;
        length += n;
        break;
      case '1':
        any_1 = true;
        length += n;
        break;
      case 'S':
        // S takes no character here; a separate sign byte is added by ElementarySize.
        p.sign = true;
        break;
      case 'V':
        point_seen = true;
        break;
      case 'P':
        // P positions count as digits but add no length, and scaling remembers how many to leave
        // out of storage. 9(3)P(2) has length 3, digits 5 and scale -2; P(2)9(3) has the same
        // length and digits but scale 5.
        digits += n;
        scaling += n;
        if (!digit_seen || point_seen) {
          // Leading P (or P after V): the point stands before them.
          point_seen = true;
          scale += static_cast<int64_t>(n);
        } else {
          scale -= static_cast<int64_t>(n);
        }
        break;
      case 'B':
      case '0':
      case '/':
        insertion = true;
        length += n;
        break;
      case 'Z':
      case '*':
        numeric_edit = true;
        length += n;
        digit_position(n);
        break;
      case 'C':
      case 'D':
        numeric_edit = true;
        p.sign = true;
        length += 2 * n;
        break;
      case 'E':
        numeric_edit = true;
        length += n;
        break;
      case '+':
      case '-':
      case '$': {
        numeric_edit = true;
        if (c != '$') p.sign = true;
        length += n;
        uint64_t& seen = floating[c == '+' ? 0 : c == '-' ? 1 : 2];
        // Of a floating string, every symbol but the first is a digit position.
        const uint64_t before = seen;
        seen += n;
        // The first symbol holds the sign or currency and the rest can hold digits: $$$9 has
        // length 4 and 3 digits. A count works alike, +(4) giving 3 digits.
        digit_position(before == 0 ? n - 1 : n);
        break;
      }
      default:
        // The point takes a character, unlike V, and starts the decimals; the other mark is mere
        // insertion. ZZ,ZZ9.99- comes to length 10, digits 7, scale 2.
        if (c == point) {
          numeric_edit = true;
          point_seen = true;
          length += n;
        } else if (c == ',' || c == '.') {
          numeric_edit = true;
          length += n;
        } else {
          p.valid = false;
        }
        break;
    }
    if (!p.valid) break;
  }
  // A trailing + or - alone is a sign, not a floating string: it took no digit position.
  if (any_n) {
    p.kind = PictureClass::kNational;
  } else if (any_1 && !any_9 && !any_a && !any_x) {
    p.kind = PictureClass::kBoolean;
  } else if (any_a || any_x) {
    p.kind = insertion || numeric_edit
                 ? PictureClass::kAlphanumericEdited
                 : (any_x || any_9 ? PictureClass::kAlphanumeric : PictureClass::kAlphabetic);
  } else if (numeric_edit || insertion) {
    p.kind = PictureClass::kNumericEdited;
  } else if (any_9 || digits > 0) {
    p.kind = PictureClass::kNumeric;
  } else {
    // Reached when no symbol gave a position, as with an empty string or a lone S or V.
    p.valid = false;
  }
  // A 9 beside an X was counted as a digit above, but has no numeric meaning in these classes.
  if (p.kind != PictureClass::kNumeric && p.kind != PictureClass::kNumericEdited) {
    digits = 0;
    scale = 0;
    scaling = 0;
  }
  // One repeat is bounded, but a long string of them could still add up past 32 bits, so the sums
  // are held at the limit.
  constexpr uint64_t kMax = UINT32_MAX;
  p.length = static_cast<uint32_t>(length > kMax ? kMax : length);
  p.digits = static_cast<uint32_t>(digits > kMax ? kMax : digits);
  p.scaling = static_cast<uint32_t>(scaling > kMax ? kMax : scaling);
  p.scale = static_cast<int32_t>(scale > INT32_MAX   ? INT32_MAX
                                 : scale < INT32_MIN ? INT32_MIN
                                                     : scale);
  return p;
}

std::optional<Usage> UsageNamed(std::string_view word, uint32_t* fixed_bytes) {
  for (const UsageWord& u : kUsageWords) {
    if (u.word == word) {
      // Written on a match alone; after nullopt the caller's value is unchanged.
      if (fixed_bytes != nullptr) *fixed_bytes = u.bytes;
      return u.usage;
    }
  }
  return std::nullopt;
}

uint64_t ElementarySize(const Picture& picture, Usage usage, uint32_t fixed_bytes,
                        bool sign_separate, Dialect dialect) {
  // The fixed size must come first: FLOAT-DECIMAL-34 shares a usage with COMP-2 and would
  // otherwise get 8 bytes instead of 16.
  if (fixed_bytes != 0) return fixed_bytes;
  const bool has_picture = !picture.text.empty();
  // P positions take no storage. They are part of digits too, so for a parsed picture the
  // difference cannot go below zero.
  const uint32_t stored = picture.digits - picture.scaling;
  // COMP-5 and COMP-X of an alphanumeric picture (PIC X(4) COMP-X) are binary of that many
  // bytes, as Micro Focus and cobc take them.
  const bool bytes = picture.kind == PictureClass::kAlphanumeric;
  switch (usage) {
    case Usage::kBinary:
      if (bytes) return picture.length;
      return has_picture ? BinaryBytes(stored, dialect == Dialect::kIbm) : 4;
    case Usage::kComp5:
      if (bytes) return picture.length;
      return has_picture ? BinaryBytes(stored, false) : 4;
    case Usage::kPacked:
      // Two digits share a byte and the sign takes a half: S9(7)V99 has 9 digits, and 9 / 2 + 1 is
      // 5 bytes.
      return has_picture ? stored / 2 + 1 : 0;
    case Usage::kComp1:
      return 4;
    case Usage::kComp2:
      return 8;
    case Usage::kPointer:
      return 8;
    case Usage::kIndex:
      return 4;
    case Usage::kNational:
      return 2 * static_cast<uint64_t>(picture.length);
    case Usage::kDisplay:
      break;
  }
  // PIC N without a national usage still takes two bytes a character.
  if (picture.kind == PictureClass::kNational) return 2 * static_cast<uint64_t>(picture.length);
  // S9(4) takes 5 bytes with a separate sign and 4 without. An edited picture already counts its
  // sign characters in the length.
  const bool separate = sign_separate && picture.sign && picture.kind == PictureClass::kNumeric;
  return picture.length + (separate ? 1 : 0);
}

}  // namespace datehunt
