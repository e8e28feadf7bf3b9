// The string table of the setup program: the texts it shows and the settings of its window.
#pragma once

#include <array>
#include <string_view>

namespace datehunt::setup {

inline constexpr std::array<std::string_view, 8> kSetupStrings = {
    "Initializing Install ...",
    "Install ERROR",
    "I cannot find ",
    "I cannot initialize the Installer.",
    "DORNEVAL.DLL",
    "TIMES NEW ROMAN",
    "$00FFFF00",
    "$00808080",
};

inline constexpr int kProgressString = 1;
inline constexpr int kErrorTitleString = 2;
inline constexpr int kCannotFindString = 3;
inline constexpr int kCannotStartString = 4;
inline constexpr int kLibraryNameString = 5;
inline constexpr int kFontFaceString = 6;
inline constexpr int kTextColorString = 7;
inline constexpr int kBackgroundColorString = 8;

// The string with id ID (1 to 8).
constexpr std::string_view SetupString(int id) {
  return kSetupStrings.at(id - 1);
}

}  // namespace datehunt::setup
