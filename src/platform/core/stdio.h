#pragma once
// Standard output of the program: the process's stdout until the Messages window opens,
// then that window. Everything the system prints goes through here.

#include <QString>
#include <QStringList>
#include <functional>

namespace stdio {

// Writes the text unchanged.
void write(const QString& text);
// Writes the format text with each "%" replaced by the next argument's text.
void writef(const QString& format, const QStringList& args);
// Writes a line break.
void nl();

// Where the text goes from now on; an empty sink restores the process's stdout.
using sink = std::function<void(const QString&)>;
void setSink(sink s);

// "%" placeholders filled in order; a "%" without an argument left stays as it is.
QString format(const QString& format, const QStringList& args);

} // namespace stdio
