/*
 * Gives the fixed lower-case names of sections, picture classes and usages, as views of string
 * literals that stay valid for the whole run.
 */
#include "engine/model/data_item.h"

namespace datehunt {

std::string_view NameOf(DataSection section) {
  switch (section) {
    case DataSection::kFile:
      return "file";
    case DataSection::kWorkingStorage:
      return "working-storage";
    case DataSection::kLocalStorage:
      return "local-storage";
    case DataSection::kLinkage:
      return "linkage";
  }
  // Reached only by a value outside the enumerators; with no default case, a compiler can warn
  // when a new one is left out.
  return "working-storage";
}

std::string_view NameOf(PictureClass kind) {
  switch (kind) {
    case PictureClass::kNone:
      // Empty on purpose: the JSON writer turns an empty class name into null.
      return "";
    case PictureClass::kNumeric:
      return "numeric";
    case PictureClass::kAlphabetic:
      return "alphabetic";
    case PictureClass::kAlphanumeric:
      return "alphanumeric";
    case PictureClass::kNumericEdited:
      return "numeric-edited";
    case PictureClass::kAlphanumericEdited:
      return "alphanumeric-edited";
    case PictureClass::kNational:
      return "national";
    case PictureClass::kBoolean:
      return "boolean";
  }
  return "";
}

std::string_view NameOf(Usage usage) {
  switch (usage) {
    case Usage::kDisplay:
      return "display";
    case Usage::kBinary:
      return "binary";
    case Usage::kComp5:
      return "comp-5";
    case Usage::kPacked:
      return "packed-decimal";
    case Usage::kComp1:
      return "comp-1";
    case Usage::kComp2:
      return "comp-2";
    case Usage::kPointer:
      return "pointer";
    case Usage::kIndex:
      return "index";
    case Usage::kNational:
      return "national";
  }
  // The fallback matches the usage a new DataItem starts with.
  return "display";
}

}  // namespace datehunt
