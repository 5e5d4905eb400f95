/*
 * Replaces each braced placeholder in a text with a value from a version block and copies the text
 * between placeholders unchanged. When there is no block, each placeholder is dropped. The four
 * FileVersion part names are cut from the FileVersion string, and every other name is looked up as
 * a string of its own.
 */
#include "versionText.h"

#include <QRegularExpression>

namespace platform {
namespace {

// With FileVersion "1.2.3", {FileVersionA} is "1" and {FileVersionC} is "3", but {FileVersionD} is
// empty; with "1.2", {FileVersionC} is empty too.
QString placeholderValue(const QString& name, const versionBlock& block) {
    static const QString partNames[] = {
        QStringLiteral("FileVersionA"), QStringLiteral("FileVersionB"),
        QStringLiteral("FileVersionC"), QStringLiteral("FileVersionD")};
    for (int i = 0; i < 4; ++i) {
        if (name != partNames[i])
            continue;
        const QStringList parts = block.stringValue(QStringLiteral("FileVersion")).split(u'.');
        if (i == 3 && parts.size() != 4)
            return {};
        return i < parts.size() ? parts[i] : QString();
    }
    return block.stringValue(name);
}

} // namespace

QString fillVersionPlaceholders(const QString& text, const std::optional<versionBlock>& block) {
    // Spaces stay in the name, so "{ Company }" looks up " Company ".
    static const QRegularExpression placeholder(QStringLiteral("\\{([a-zA-Z]|\\s)*\\}"));
    QString out;
    qsizetype copied = 0;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(copied, m.capturedStart() - copied);
        if (block) {
            // Strips the braces: "{CompanyName}" has length 13, and mid(1, 11) gives
            // "CompanyName".
            const QString name = m.captured(0).mid(1, m.capturedLength() - 2);
            out += placeholderValue(name, *block);
        }
        copied = m.capturedEnd();
    }
    out += QStringView(text).mid(copied);
    return out;
}

} // namespace platform
