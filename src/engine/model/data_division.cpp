/*
 * Assembles data items from words that arrive line by line. Line gathers words in entry_ up to a
 * period or END-EXEC, then EndEntry parses them and Add appends the item to the program and its
 * facts to facts_. EndRecord lays out the items from record_first_ on, once a new record, a file
 * entry, a section change or Finish closes the record. Finish has to come last, or the final
 * record gets no layout.
 */
#include "engine/model/data_division.h"

#include <string>

namespace datehunt {

void DataDivisionReader::Section(std::optional<DataSection> section) {
  // The open entry goes first: its item belongs to the record that EndRecord lays out, and Add
  // still needs the old section_.
  EndEntry();
  EndRecord();
  records_.clear();
  section_ = section;
}

bool DataDivisionReader::StartsNextEntry(const std::vector<CobolWord>& words) const {
  if (words.size() < 2 || words[0].kind != CobolWord::Kind::kWord) return false;
  if (!IsLevelNumber(words[0].text)) return false;
  if (words[1].kind != CobolWord::Kind::kWord && words[1].kind != CobolWord::Kind::kPeriod) {
    return false;
  }
  // The word before may ask for a number: PIC 9, OCCURS 5, OCCURS 1 TO 5, VALUE 1 ...
  const std::string_view last = entry_.text(entry_.size() - 1);
  // With OCCURS as the last word, a line that begins 10 TIMES supplies the count and does not open
  // a level 10 entry.
  for (std::string_view w : {"PIC", "PICTURE", "IS", "OCCURS", "TO", "VALUE", "VALUES", "ARE",
                             "THRU", "THROUGH", "ALL"}) {
    if (last == w) return false;
  }
  // Within a list of values, a number is the next value.
  return !in_values_;
}

void DataDivisionReader::Line(const std::vector<CobolWord>& words, const SourcePlace& place) {
  if (!section_) return;
  for (size_t i = 0; i < words.size(); ++i) {
    const CobolWord& w = words[i];
    if (w.kind == CobolWord::Kind::kPeriod) {
      // The entry was already reported when dropping began, so its period only ends the dropping.
      if (dropping_) {
        dropping_ = false;
        ClearEntry();
        continue;
      }
      EndEntry();
      continue;
    }
    if (dropping_) continue;
    if (entry_.empty()) {
      entry_place_.file = place.file;
      entry_place_.copybook = place.copybook;
      entry_place_.line = place.line;
    } else if (i == 0 && StartsNextEntry(words)) {
      NotUnderstoodEntry("no period before the next entry");
      ClearEntry();
      entry_place_ = place;
    }
    if (entry_.size() >= kMaxEntryWords) {
      NotUnderstoodEntry("an entry of too many words (a period missing?)");
      ClearEntry();
      dropping_ = true;
      continue;
    }
    entry_.Add(w);
    Follow(w);
    // An EXEC block ends at its END-EXEC, with or without a period after it.
    if (entry_.text(0) == "EXEC" && entry_.text(entry_.size() - 1) == "END-EXEC") EndEntry();
  }
}

void DataDivisionReader::Follow(const CobolWord& word) {
  const std::string_view t = entry_.text(entry_.size() - 1);
  if (t == "VALUE" || t == "VALUES") {
    in_values_ = true;
    return;
  }
  if (!in_values_) return;
  const bool literal =
      word.kind == CobolWord::Kind::kLiteral ||
      (!t.empty() && ((t[0] >= '0' && t[0] <= '9') || t[0] == '+' || t[0] == '-' || t[0] == '.'));
  in_values_ = literal || t == "THRU" || t == "THROUGH" || t == "IS" || t == "ARE" || t == "ALL";
}

void DataDivisionReader::DeclaredColumns() {
  // Each DATE, TIME or TIMESTAMP after a column's name; not the type of a default
  // (WITH DEFAULT CURRENT TIMESTAMP).
  auto bare = [](std::string_view word) {
    while (!word.empty() && (word.front() == '(' || word.front() == ',')) word.remove_prefix(1);
    while (!word.empty() && (word.back() == ',' || word.back() == ')')) word.remove_suffix(1);
    return word;
  };
  for (size_t i = 4; i < entry_.size(); ++i) {
    const std::string_view type = bare(entry_.text(i));
    if (type != "DATE" && type != "TIME" && type != "TIMESTAMP") continue;
    const std::string_view column = bare(entry_.text(i - 1));
    // In TABLE (DATE CHAR(10), the word DATE is a column's own name, recognised by the TABLE
    // before it.
    if (column.empty() || column == "CURRENT" || column == "DEFAULT" || column == "TABLE") {
      continue;
    }
    if (program_.sql_date_columns.size() >= kMaxSqlDateColumns) return;
    program_.sql_date_columns.emplace_back(std::string(column), std::string(type));
  }
}

void DataDivisionReader::NotUnderstoodEntry(std::string_view reason) {
  // Counting goes on when the list is full, so the count can exceed the entries kept.
  ++program_.items_not_understood;
  if (program_.not_understood.size() >= kMaxNotUnderstoodKept) return;
  NotUnderstood n;
  n.where = entry_place_;
  for (size_t i = 0; i < entry_.size() && n.text.size() < 80; ++i) {
    if (i != 0) n.text += ' ';
    n.text.append(entry_.text(i).substr(0, 80));
  }
  if (n.text.size() > 80) n.text.resize(80);
  n.reason = std::string(reason);
  program_.not_understood.push_back(std::move(n));
}

void DataDivisionReader::EndEntry() {
  if (entry_.empty()) return;
  if (entry_.size() > 3 && entry_.text(0) == "EXEC" && entry_.text(1) == "SQL" &&
      entry_.text(2) == "DECLARE") {
    DeclaredColumns();
  }
  ParsedEntry parsed = ParseDataEntry(entry_, decimal_comma_);
  switch (parsed.kind) {
    case ParsedEntry::Kind::kItem:
      Add(std::move(parsed));
      break;
    case ParsedEntry::Kind::kFile:
      EndRecord();
      break;
    case ParsedEntry::Kind::kNoStorage:
      break;
    case ParsedEntry::Kind::kNotUnderstood:
      NotUnderstoodEntry(parsed.reason);
      break;
  }
  ClearEntry();
}

void DataDivisionReader::Add(ParsedEntry&& parsed) {
  DataItem& item = parsed.item;
  const uint32_t level = item.level;
  if (level == 1 || level == 77) {
    EndRecord();
    // Tested before the item's own name goes in, so a record that redefines itself is noted too;
    // the item is kept either way.
    if (!item.redefines.empty() && records_.count(item.redefines) == 0) {
      if (!item.not_understood.empty()) item.not_understood += "; ";
      item.not_understood += "REDEFINES names no record before it";
    }
    if (item.name != "FILLER") records_.insert(item.name);
    record_first_ = program_.items.size();
    facts_.clear();
  } else if (record_first_ == SIZE_MAX) {
    NotUnderstoodEntry(level == 88 ? "a level 88 outside a record"
                       : level == 66
                           ? "a level 66 outside a record"
                           : "a level " + std::to_string(level) + " entry outside a record");
    return;
  }
  item.section = *section_;
  item.defined = entry_place_;
  program_.items.push_back(std::move(item));
  // facts_[k] belongs to items[record_first_ + k], so the two must grow together.
  facts_.push_back(
      {parsed.fixed_bytes, parsed.usage_given, parsed.sign_given, parsed.synchronized});
}

void DataDivisionReader::EndRecord() {
  if (record_first_ == SIZE_MAX) return;
  LayOutRecord(program_.items, facts_, record_first_, program_.items.size(), dialect_);
  // SIZE_MAX means that no record is open, so a second call does nothing.
  record_first_ = SIZE_MAX;
  facts_.clear();
}

void DataDivisionReader::Finish() {
  if (dropping_) {
    dropping_ = false;
    ClearEntry();
  }
  // An entry still without its period is parsed here, before the record that takes its item is
  // laid out.
  EndEntry();
  EndRecord();
}

}  // namespace datehunt
