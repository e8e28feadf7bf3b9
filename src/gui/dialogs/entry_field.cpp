#include "gui/dialogs/entry_field.h"

#include <QLineEdit>
#include <algorithm>

#include "gui/app/forms.h"
#include "gui/dialogs/entry_list.h"

namespace datehunt {

std::string TypedEntry(const QString& text) {
  // A pasted text can hold line ends, which would split the entry into two lines of user.txt.
  QString one_line = text;
  one_line.replace(QLatin1Char('\r'), QLatin1Char(' '))
      .replace(QLatin1Char('\n'), QLatin1Char(' '));
  const QByteArray bytes = one_line.toUtf8();
  qsizetype end = std::min<qsizetype>(bytes.size(), static_cast<qsizetype>(kEntryWidth));
  // Step back over continuation bytes (10xxxxxx) to the start of a character when cut inside one.
  if (end < bytes.size()) {
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
  }
  return std::string(bytes.constData(), static_cast<size_t>(end));
}

void ApplyEntryCheck(const EntryCheck& check, QLineEdit* field, EntryList* list) {
  if (check.valid) {
    list->Append(check.entry);
    list->scrollToBottom();
    field->clear();
    return;
  }
  field->setText(DisplayText(check.field_text));
  field->selectAll();
}

}  // namespace datehunt
