/*
 * Finds the items whose names alone mark them as dates. NameSeeds asks SeedWord about each item;
 * SeedWord upper-cases the name, splits it into parts and takes the first part the word list
 * accepts. A short, ambiguous word must also pass PictureFitsShortWord, which weighs it against
 * the item's picture, usage and size. An empty word means no seed.
 */
#include "engine/fields/name_seeds.h"

#include "engine/fields/date_shape.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {

// Digit positions of a numeric picture, characters of an alphanumeric one, 0 for any other.
uint32_t PlainPositions(const Picture& picture) {
  // A numeric picture with a scale yields 0, which fails every test on positions below, so two
  // digits before a decimal point and two after are not taken for a four-digit time.
  if (picture.kind == PictureClass::kNumeric && picture.scale == 0) return picture.digits;
  if (picture.kind == PictureClass::kAlphanumeric) return picture.length;
  return 0;
}

}  // namespace

bool PictureFitsShortWord(std::string_view word, const Picture& picture, Usage usage,
                          uint64_t size) {
  if (!picture.valid || picture.text.empty()) return false;
  const uint32_t n = PlainPositions(picture);
  const bool display = usage == Usage::kDisplay;
  if (word == "TS") {
    const bool binary = usage == Usage::kBinary || usage == Usage::kComp5;
    return (display && n >= 14 && n <= 26) || (binary && size == 8);
  }
  if (word == "TM") return display && n >= 4 && n <= 8;
  if (word == "MS") {
    return (n == 2 || n == 3 || n == 6) && (display || usage == Usage::kPacked);
  }
  if (word == "MON" && display && picture.kind == PictureClass::kAlphanumeric && n == 3) {
    return true;
  }
  return display && n == 2;
}

std::string SeedWord(const DataItem& item, const DateWords& words) {
  if (item.level == 88 || item.name.empty() || item.name == "FILLER") return {};
  const std::string name = AsciiUpper(item.name);
  for (std::string_view part : NameParts(name)) {
    if (!words.IsWord(part)) continue;
    if (words.IsShort(part)) {
      // A group is fitted as the characters it holds, as a MOVE of it would give them.
      Picture as_text;
      // Any non-empty text will do: PictureFitsShortWord turns down a picture whose text is empty.
      as_text.text = "X";
      as_text.kind = PictureClass::kAlphanumeric;
      as_text.length = static_cast<uint32_t>(item.size);
      const bool fits = item.group
                            ? PictureFitsShortWord(part, as_text, Usage::kDisplay, item.size)
                            : PictureFitsShortWord(part, item.picture, item.usage, item.size);
      // A short word that does not fit gives way to the later parts, so another date word in the
      // same name can still seed the item.
      if (!fits) continue;
    }
    return std::string(part);
  }
  return {};
}

std::vector<NameSeed> NameSeeds(const std::vector<DataItem>& items, const DateWords& words) {
  std::vector<NameSeed> seeds;
  for (size_t i = 0; i < items.size(); ++i) {
    std::string word = SeedWord(items[i], words);
    if (!word.empty()) seeds.push_back({i, std::move(word)});
  }
  return seeds;
}

}  // namespace datehunt
