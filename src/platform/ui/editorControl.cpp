#include "editorControl.h"

#include <QPlainTextEdit>

namespace platform {

editorControl::editorControl(window* container) : controlSupport(container, new QPlainTextEdit) {}

QPlainTextEdit* editorControl::editorWidget() const {
    return static_cast<QPlainTextEdit*>(getVpiWindow());
}

QString editorControl::getEntireText() const {
    return editorWidget()->toPlainText();
}

void editorControl::setEntireText(const QString& text) {
    editorWidget()->setPlainText(text);
}

} // namespace platform
