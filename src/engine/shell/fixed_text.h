// Fixed-width text fields: the one place where records are padded, cut, numbered and trimmed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace datehunt {

// Width of the area every report record is built in; a reader takes each line padded to it.
inline constexpr size_t kRecordWidth = 256;

// TEXT cut or padded with spaces to exactly WIDTH characters.
std::string Fit(std::string_view text, size_t width);

// Appends TEXT cut or padded with spaces to WIDTH characters to OUT.
void AppendFit(std::string& out, std::string_view text, size_t width);

// How many bytes of TEXT a name field of WIDTH bytes keeps: WIDTH, or fewer when TEXT is valid
// UTF-8 and one of its characters stands across byte WIDTH (the field then ends before that
// character). TEXT in any other encoding (Latin-1) is cut at WIDTH, as bytes; TEXT of WIDTH bytes
// or fewer is kept whole.
size_t WholeCharacterCut(std::string_view text, size_t width);

// Appends TEXT cut as WholeCharacterCut says and padded with spaces to WIDTH bytes to OUT.
void AppendFitWhole(std::string& out, std::string_view text, size_t width);

// VALUE as WIDTH digits with leading zeros; a value too large keeps its low WIDTH digits.
std::string Digits(uint64_t value, size_t width);

// COUNT in a 7-digit field: the true count, or 9999999 when it has more digits, so that a reader
// never takes a huge count for a small one.
std::string CountField7(uint64_t count);

// TEXT without its trailing spaces.
std::string_view TrimRight(std::string_view text);

// Ends the record that begins at RECORD_START of OUT with a line end. Records are written without
// their trailing spaces, except a record whose text ends in CR: it keeps its padding to WIDTH (at
// least one space), so that no reader takes that CR for the CR of a CR LF line end.
void EndRecord(std::string& out, size_t record_start, size_t width = kRecordWidth);

// TEXT with ASCII letters a-z in upper case; every other byte unchanged.
std::string AsciiUpper(std::string_view text);
void AsciiUpperInPlace(std::string& text);

inline char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// True when TEXT is empty or holds nothing but spaces.
bool IsBlank(std::string_view text);

// True when TEXT is non-empty and every character is a digit 0-9.
bool IsAllDigits(std::string_view text);

// Strips one line end (LF, or CR LF) from the end of LINE.
std::string_view StripLineEnd(std::string_view line);

}  // namespace datehunt
