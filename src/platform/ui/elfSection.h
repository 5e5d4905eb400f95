#pragma once
// Reads one named section of an ELF file, such as the running executable's own file.

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// The bytes of the section, or nothing when the file cannot be read, is not a 64-bit ELF file,
// has no such section, or the section is larger than maxSize. A damaged file never gives more
// than nothing: every offset and size is checked against the file.
std::optional<QByteArray> readElfSection(const QString& filePath, const QByteArray& sectionName,
                                         qint64 maxSize = 64 * 1024);

} // namespace platform
