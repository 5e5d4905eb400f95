/*
 * Rewrites a connection string part by part. Each "key=value" part is copied with its value
 * replaced by hiddenValue when the key, trimmed and in any case, is PWD or PASSWORD. Parts without
 * "=" are copied unchanged. valueEnd steps over a braced value, so a ";" inside braces does not
 * end the part.
 */
#include "connectionText.h"

namespace connectionText {
namespace {

bool isPasswordKey(QStringView key) {
    const QStringView k = key.trimmed();
    // Trimming lets " pwd " match as well.
    return k.compare(u"PWD", Qt::CaseInsensitive) == 0 ||
           k.compare(u"PASSWORD", Qt::CaseInsensitive) == 0;
}

// The end of the value that starts at `from`: the ";" after it, or the end of the text.
qsizetype valueEnd(const QString& s, qsizetype from) {
    qsizetype i = from;
    while (i < s.size() && s[i] == u' ')
        ++i;
    // An opening brace that is never closed makes the value run to the end of the text.
    if (i < s.size() && s[i] == u'{') {
        for (++i; i < s.size(); ++i) {
            if (s[i] != u'}')
                continue;
            if (i + 1 < s.size() && s[i + 1] == u'}') {
                ++i; // "}}" stands for one "}"
                continue;
            }
            ++i;
            break;
        }
    }
    const qsizetype semicolon = s.indexOf(u';', i);
    return semicolon < 0 ? s.size() : semicolon;
}

} // namespace

QString withoutPasswords(const QString& s) {
    QString out;
    out.reserve(s.size());
    qsizetype pos = 0;
    while (pos < s.size()) {
        const qsizetype equals = s.indexOf(u'=', pos);
        const qsizetype semicolon = s.indexOf(u';', pos);
        // The next ";" comes before the next "=", or there is no "=" at all.
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            // A part without "=": keep it as it stands.
            const qsizetype end = semicolon < 0 ? s.size() : semicolon + 1;
            out += QStringView(s).mid(pos, end - pos);
            pos = end;
            continue;
        }
        const qsizetype end = valueEnd(s, equals + 1);
        out += QStringView(s).mid(pos, equals + 1 - pos);
        if (isPasswordKey(QStringView(s).mid(pos, equals - pos)))
            out += hiddenValue;
        else
            out += QStringView(s).mid(equals + 1, end - equals - 1);
        // A ";" is written back only where one ended the value. For example, "UID=a;PWD={x;y}"
        // gives "UID=a;PWD=***".
        if (end < s.size())
            out += u';';
        pos = end + 1;
    }
    return out;
}

} // namespace connectionText
