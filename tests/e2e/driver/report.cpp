/*
 * Keeps the report file open from construction to destruction. If the file cannot be opened, every
 * write is dropped without error.
 */
#include "report.h"

#include <QJsonDocument>

namespace e2eDriver {

// Append mode keeps any lines already in the file.
report::report(const QString& path) : file_(std::fopen(path.toLocal8Bit().constData(), "a")) {}

report::~report() {
    if (file_)
        std::fclose(file_);
}

void report::write(const QJsonObject& line) {
    if (!file_)
        return;
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

} // namespace e2eDriver
