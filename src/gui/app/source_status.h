// The part of the main window's status line that names how the next scan reads its files: the
// source format with the settings beside it, and the copybook folders.
#pragma once

#include <QString>

#include "engine/source/copybook.h"
#include "engine/source/source_format.h"

namespace datehunt {

// "source format fixed, encoding ibm037; copybooks from /a;/b", or with no folders
// "source format whole; COPY not followed". Settings at their usual values are not named.
QString SourceStatus(const SourceOptions& source, const CopybookOptions& copybooks);

}  // namespace datehunt
