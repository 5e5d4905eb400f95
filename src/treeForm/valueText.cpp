#include "valueText.h"

#include <QStringDecoder>

namespace treeFormCore {
namespace {

QString localTimeText(const QDateTime& moment) {
    // Date and clock time apart: a time in the hour the local zone skips is no valid local
    // moment, and must still show as the database gave it. The picture has no seconds, so
    // they are dropped rather than rounded into the minutes.
    const QDate day = moment.date();
    const QTime clock = moment.time();
    if (!day.isValid() || !clock.isValid())
        return {};
    return day.toString(u"yyyy-MM-dd") + u' ' + clock.toString(u"HH:mm");
}

QString string8Text(const QByteArray& bytes) {
    QStringDecoder decode(QStringDecoder::System);
    return decode(bytes);
}

} // namespace

QString valueStr(const platform::value& v) {
    using kind = platform::value::kind;
    switch (v.which()) {
    case kind::localTimeValue:
        return localTimeText(v.as<platform::valueKinds::localTimeValue>().local);
    case kind::string:
        return v.as<QString>();
    case kind::string8:
        return string8Text(v.as<QByteArray>());
    case kind::integer:
        return QString::number(v.as<std::int32_t>());
    case kind::integer64:
        return QString::number(v.as<std::int64_t>());
    case kind::real:
        return QString::number(v.as<double>(), 'g', 4);
    case kind::character:
        return QString(v.as<QChar>());
    case kind::binary:
        return {};
    default: {
        const QString generic = v.genericText();
        return generic == QLatin1String("none()") ? QString() : generic;
    }
    }
}

QString uprobelo(const QString& text) {
    // One scan from the end: the same result as dropping one last blank at a time.
    qsizetype end = text.size();
    while (end > 0 && lastCheck(text[end - 1]))
        --end;
    return text.left(end);
}

bool lastCheck(QChar last) {
    return last == u' ';
}

} // namespace treeFormCore
