// PICTURE strings and the sizes of items: what a picture describes (its class, digits, scale,
// sign and length in characters) and how many bytes an elementary item takes for its USAGE.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/model/data_item.h"

namespace datehunt {

// How binary items are sized. kIbm: by their digits, 1-4 digits 2 bytes, 5-9 4, 10-18 8, as IBM
// compilers and cobc -std=ibm size COMP and BINARY. kDefault: as cobc's default binary-size
// (1-2-4-8): 1-2 digits 1 byte, 3-4 2, 5-9 4, 10-18 8. COMP-5 is sized 1-2-4-8 under both, as
// cobc sizes it.
enum class Dialect { kIbm, kDefault };

// "ibm", "default"; nullopt for any other name.
std::optional<Dialect> DialectNamed(std::string_view name);

// TEXT, a PICTURE character-string as written ("S9(7)V99", "ZZ,ZZ9.99-", "x(02)"), read as
// written, letters in either case. DECIMAL_COMMA: DECIMAL-POINT IS COMMA is in force, so ','
// is the decimal point and '.' an insertion character. A string this reader does not take
// (an unknown symbol, a repeat count that is not a number) comes back with valid false and
// the length of the characters it read.
Picture ParsePicture(std::string_view text, bool decimal_comma = false);

// USAGE WORD ("COMP-3", "COMPUTATIONAL", "BINARY-LONG", upper case) as a usage, or nullopt for
// a word that names none. FIXED_BYTES gets the size of the usages whose size does not depend on
// a picture (BINARY-CHAR 1, COMP-1 4, POINTER 8, ...), 0 for the others.
std::optional<Usage> UsageNamed(std::string_view word, uint32_t* fixed_bytes = nullptr);

// The bytes of an elementary item with picture PICTURE (text empty: none) and usage USAGE.
// FIXED_BYTES, when not 0, is the size its usage word gave. SIGN_SEPARATE adds a byte for the
// sign of a DISPLAY item.
uint64_t ElementarySize(const Picture& picture, Usage usage, uint32_t fixed_bytes,
                        bool sign_separate, Dialect dialect);

}  // namespace datehunt
