/*
 * Reads a plain-text version block from a named ELF section. The first line must equal a fixed
 * header. A line made of eight hex digits in brackets opens the table of that key, and the
 * Name=Value lines after it fill that table. Before any table, only a Translation line is used.
 * stringValue looks a name up in the table of the first translation.
 */
#include "versionBlock.h"

#include "elfSection.h"

#include <QRegularExpression>

namespace platform {
namespace {
const QByteArray firstLine = "TESSALY-VERSION 1";
const QByteArray sectionName = ".tessaly_version";

// Reads pairs of hex words and stops at the first pair that fails or exceeds 16 bits. A lone
// trailing word is dropped. For example, "0001 0002 zz 3" gives one translation, (1, 2).
std::vector<versionBlock::translation> parseTranslations(const QString& list) {
    std::vector<versionBlock::translation> out;
    const QStringList words = list.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < words.size(); i += 2) {
        bool languageOk = false, codePageOk = false;
        const uint language = words[i].toUInt(&languageOk, 16);
        const uint codePage = words[i + 1].toUInt(&codePageOk, 16);
        if (!languageOk || !codePageOk || language > 0xffff || codePage > 0xffff)
            break;
        out.emplace_back(quint16(language), quint16(codePage));
    }
    return out;
}

// Zero-pads each half to four lowercase hex digits, so (1, 2) becomes "00010002". This matches the
// table keys, which parse lowercases.
QString tableKey(const versionBlock::translation& t) {
    return QStringLiteral("%1%2")
        .arg(t.first, 4, 16, QLatin1Char('0'))
        .arg(t.second, 4, 16, QLatin1Char('0'));
}
} // namespace

std::optional<versionBlock> versionBlock::parse(const QByteArray& bytes) {
    // Only the bytes before the first NUL count, since a section may be padded.
    const QByteArray text =
        bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    if (lines.isEmpty() || lines.first() != QString::fromLatin1(firstLine))
        return std::nullopt;
    static const QRegularExpression tableLine(QStringLiteral("^\\[([0-9a-fA-F]{8})\\]$"));
    versionBlock block;
    QHash<QString, QString>* table = nullptr;
    for (const QString& line : lines.mid(1)) {
        if (const auto m = tableLine.match(line); m.hasMatch()) {
            // A repeated header reopens the same table, and its later lines add to it.
            table = &block.tables_[m.captured(1).toLower()];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines without '=' or with an empty name are skipped.
        if (eq <= 0)
            continue; // not a "Name=Value" line: skipped
        const QString name = line.left(eq), value = line.mid(eq + 1);
        if (!table) {
            // A later Translation line is used only while the list is still empty, for example
            // when an earlier one held no valid pair.
            if (name == u"Translation" && block.translations_.empty())
                block.translations_ = parseTranslations(value);
        } else {
            // A repeated name replaces its earlier value.
            table->insert(name, value);
        }
    }
    return block;
}

std::optional<versionBlock> versionBlock::fromFile(const QString& executablePath) {
    const auto section = readElfSection(executablePath, sectionName);
    if (!section)
        return std::nullopt;
    return parse(*section);
}

std::optional<versionBlock> versionBlock::ofRunningExecutable() {
    // On Linux this path names the running process's executable file.
    return fromFile(QStringLiteral("/proc/self/exe"));
}

QString versionBlock::stringValue(const QString& name) const {
    // With no translation, or no table for the first one, the result is an empty string, the same
    // as for a missing name.
    if (translations_.empty())
        return {};
    const auto table = tables_.constFind(tableKey(translations_.front()));
    if (table == tables_.cend())
        return {};
    return table->value(name);
}

} // namespace platform
