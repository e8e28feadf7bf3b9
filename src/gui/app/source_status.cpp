/*
 * Turns the source and copybook options into one line of text, naming the format every time and
 * other settings only when they depart from a plain case.
 */
#include "gui/app/source_status.h"

#include <QFile>
#include <QStringList>

namespace datehunt {

QString SourceStatus(const SourceOptions& source, const CopybookOptions& copybooks) {
  const std::string_view format = NameOf(source.format);
  QStringList settings;
  // The view need not end in a null, so its length goes along.
  settings << QStringLiteral("source format ") +
                  QString::fromLatin1(format.data(), static_cast<qsizetype>(format.size()));
  if (source.debug_lines_comment) settings << QStringLiteral("debugging lines as comments");
  // A width of 8 goes unmentioned; 4 adds "tab width 4".
  if (source.tab_width != 8) settings << QStringLiteral("tab width %1").arg(source.tab_width);
  if (!source.encoding.empty()) {
    settings << QStringLiteral("encoding ") + QString::fromStdString(source.encoding);
  }
  if (source.record_length > 0) {
    settings << QStringLiteral("records of %1 bytes").arg(source.record_length);
  }
  QStringList folders;
  for (const std::string& folder : copybooks.folders) {
    // Folder names are file-system bytes, so they are decoded as such, not as UTF-8.
    folders << QFile::decodeName(QByteArray::fromStdString(folder));
  }
  return settings.join(QStringLiteral(", ")) + QStringLiteral("; ") +
         (folders.isEmpty() ? QStringLiteral("COPY not followed")
                            : QStringLiteral("copybooks from ") + folders.join(u';'));
}

}  // namespace datehunt
