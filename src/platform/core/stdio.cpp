#include "stdio.h"

#include <cstdio>

namespace stdio {
namespace {
sink& currentSink() {
    // A function-local static, so the sink exists before any write, whatever the order of static
    // initialisation.
    static sink s;
    return s;
}
} // namespace

void setSink(sink s) {
    currentSink() = std::move(s);
}

void write(const QString& text) {
    if (auto& s = currentSink()) {
        s(text);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    // Flushed on each write so the text appears at once.
    std::fflush(stdout);
}

QString format(const QString& fmt, const QStringList& args) {
    QString out;
    out.reserve(fmt.size());
    qsizetype next = 0;
    for (QChar c : fmt) {
        // format("Connected (%)\n", {"x"}) gives "Connected (x)\n"; inserted text is not scanned
        // again, and extra arguments are ignored.
        if (c == u'%' && next < args.size())
            out += args[next++];
        else
            out += c;
    }
    return out;
}

void writef(const QString& fmt, const QStringList& args) {
    write(format(fmt, args));
}

void nl() {
    write(QStringLiteral("\n"));
}

} // namespace stdio
