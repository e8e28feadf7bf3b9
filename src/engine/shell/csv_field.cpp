#include "engine/shell/csv_field.h"

#include <cstring>

#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {

bool IsLetterDigitOrHyphen(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

bool TakenForFormula(std::string_view text) {
  if (text.empty()) return false;
  switch (text.front()) {
    case '=':
    case '+':
    case '@':
    case '\t':
    case '\r':
      return true;
    case '-':
      for (char c : text.substr(1)) {
        if (!IsLetterDigitOrHyphen(c)) return true;
      }
      return false;
    default:
      return false;
  }
}

std::string_view UnguardedCsvText(std::string_view field) {
  if (field.size() > 1 && field.front() == '\'' && TakenForFormula(field.substr(1))) {
    return field.substr(1);
  }
  return field;
}

void AppendCsvField(std::string& out, std::string_view text, CsvText how) {
  if (how == CsvText::kTrimmed) {
    text = TrimRight(text);
    if (text.empty()) text = " ";
  }
  const bool guarded = TakenForFormula(text);
  // The text goes in whole between its quotes; then each double quote in it, found by memchr
  // (most fields have none), becomes an apostrophe.
  const size_t at = out.size() + 1 + (guarded ? 1 : 0);
  out.reserve(at + text.size() + 1);
  out.push_back('"');
  if (guarded) out.push_back('\'');
  out.append(text);
  out.push_back('"');
  char* p = out.data() + at;
  char* const end = out.data() + at + text.size();
  while ((p = static_cast<char*>(std::memchr(p, '"', static_cast<size_t>(end - p)))) != nullptr) {
    *p++ = '\'';
  }
}

std::string CsvRow(std::span<const std::string_view> fields, CsvText how) {
  std::string row;
  bool first = true;
  for (std::string_view f : fields) {
    if (!first) row.push_back(',');
    first = false;
    AppendCsvField(row, f, how);
  }
  AppendCsvEnd(row);
  return row;
}

void AppendRfc4180Field(std::string& out, std::string_view text) {
  out.push_back('"');
  // Each run up to and with a double quote goes in whole, the quote then doubled.
  for (size_t quote; (quote = text.find('"')) != std::string_view::npos;) {
    out.append(text.substr(0, quote + 1));
    out.push_back('"');
    text.remove_prefix(quote + 1);
  }
  out.append(text);
  out.push_back('"');
}

}  // namespace datehunt
