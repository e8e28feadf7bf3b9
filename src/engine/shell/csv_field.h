// The comma-delimited rows of every report (scanprt.csv, mapprt.csv, sumprt.csv, statprt.csv):
// each field in double quotes, a comma between fields, and one more, empty field closing the row.
// A double quote inside a field's text becomes an apostrophe, so a row always splits into its
// fields; a text that a spreadsheet program would take for a formula gets an apostrophe in front.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace datehunt {

// How a field's text is taken.
enum class CsvText {
  kTrimmed,   // up to its last non-space character; an all-blank field is one space
  kVerbatim,  // as it is, trailing spaces and all; an empty field stays empty
};

// Whether a spreadsheet program that opens the row would take TEXT, a field's text as written,
// for a formula: TEXT begins with '=', '+', '@', TAB or CR, or with '-' and holds after it a
// character other than an ASCII letter, a digit or a hyphen ("-1+1", "- X", "-SUM(1)"; not
// "-MM", "-1", "-DATE-FIELD", nor a lone "-"). Such a field is written with an apostrophe before
// its text, which makes it text for the program.
bool TakenForFormula(std::string_view text);

// FIELD, the text between a field's quotes as AppendCsvField wrote it, without the apostrophe that
// guards a text taken for a formula; a double quote that became an apostrophe stays one. A text
// that itself began with an apostrophe and a guarded character ("'=1") reads without it too, so
// a reader takes the result for a candidate to confirm, never for the name itself.
std::string_view UnguardedCsvText(std::string_view field);

// Appends TEXT as one quoted field to OUT, guarded by an apostrophe when TakenForFormula.
void AppendCsvField(std::string& out, std::string_view text, CsvText how = CsvText::kTrimmed);

// Appends the comma and the empty last field that end every row.
inline void AppendCsvEnd(std::string& out) {
  out.append(",\"\"");
}

// A whole row of FIELDS, each taken as HOW says, then the empty last field.
std::string CsvRow(std::span<const std::string_view> fields, CsvText how = CsvText::kVerbatim);
inline std::string CsvRow(std::initializer_list<std::string_view> fields,
                          CsvText how = CsvText::kVerbatim) {
  return CsvRow(std::span<const std::string_view>(fields.begin(), fields.size()), how);
}

// Appends TEXT as one field of an RFC 4180 record, as the machine-readable hits are written:
// always quoted, a double quote inside doubled, nothing else changed.
void AppendRfc4180Field(std::string& out, std::string_view text);

}  // namespace datehunt
