#pragma once
// A plain multi-line text editor.

#include "platform/ui/controlSupport.h"

class QPlainTextEdit;

namespace platform {

class editorControl : public controlSupport {
public:
    explicit editorControl(window* container);

    QString getEntireText() const;
    void setEntireText(const QString& text);

    QPlainTextEdit* editorWidget() const;
};

} // namespace platform
