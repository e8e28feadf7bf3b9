// The entry field of the search terms and advanced search windows: what a Return hands to the
// entry check, and how the check's answer lands in the field and the list.
#pragma once

#include <QString>
#include <string>

#include "engine/dialogs/entry_checks.h"

class QLineEdit;

namespace datehunt {

class EntryList;

// The bytes of the typed TEXT that the entry check looks at: its UTF-8 form cut to at most
// kEntryWidth bytes at a character boundary, so a cut never leaves half a character. Line ends
// (from a paste) count as spaces, so an entry is always one line.
std::string TypedEntry(const QString& text);

// A valid CHECK adds its entry at the end of LIST and empties FIELD; an invalid one puts the
// re-enter text into FIELD, selected so that typing replaces it.
void ApplyEntryCheck(const EntryCheck& check, QLineEdit* field, EntryList* list);

}  // namespace datehunt
