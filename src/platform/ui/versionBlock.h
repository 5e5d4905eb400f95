#pragma once
// The version block an executable carries, read back from its file.
//
// The block is a section ".tessaly_version" of the ELF file holding UTF-8 text:
//   TESSALY-VERSION 1
//   Translation=0000 04b0          language and code page pairs, in hexadecimal
//   [000004b0]                     a string table under its "%04x%04x" key
//   FileVersion=1.0.0.0            the table's strings, one "Name=Value" a line
// It ends at the end of the section or at its first NUL.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

class versionBlock {
public:
    using translation = std::pair<quint16, quint16>; // language, code page

    // Nothing when the text does not begin with the block's first line.
    static std::optional<versionBlock> parse(const QByteArray& text);
    // The block of an executable's file; nothing when it carries none.
    static std::optional<versionBlock> fromFile(const QString& executablePath);
    // The block of the running executable.
    static std::optional<versionBlock> ofRunningExecutable();

    const std::vector<translation>& translations() const { return translations_; }
    // The string of that name in the table of the first translation; empty when there is no
    // translation, no such table or no such string.
    QString stringValue(const QString& name) const;

private:
    std::vector<translation> translations_;
    QHash<QString, QHash<QString, QString>> tables_;
};

} // namespace platform
