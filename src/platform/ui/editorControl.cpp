#include "editorControl.h"

#include <QPlainTextEdit>
#include <QTextBlock>

namespace platform {

editorControl::editorControl(window* container) : controlSupport(container, new QPlainTextEdit) {}

QPlainTextEdit* editorControl::editorWidget() const {
    return static_cast<QPlainTextEdit*>(getVpiWindow());
}

QString editorControl::getEntireText() const {
    // Block by block: toPlainText would turn no-break spaces into blanks and line separators
    // into line breaks.
    QStringList lines;
    for (QTextBlock b = editorWidget()->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines.join(u'\n');
}

void editorControl::setEntireText(const QString& text) {
    editorWidget()->setPlainText(text);
}

} // namespace platform
