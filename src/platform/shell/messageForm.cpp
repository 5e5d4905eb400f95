#include "messageForm.h"

#include "applicationWindow.h"
#include "platform/core/stdio.h"
#include "platform/ui/resources.h"

#include <QFontDatabase>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace platform {

messageForm::messageForm(window* parent) : formWindow(parent), edit_(new QPlainTextEdit) {
    setText(QStringLiteral("Messages"));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    window::setFont(font);
    setDecoration(titlebar(
        {frameButton::closebutton, frameButton::maximizebutton, frameButton::minimizebutton}));
    setBorder(border::sizeborder);

    edit_->setReadOnly(true);
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setUndoRedoEnabled(false);
    auto* layout = new QVBoxLayout(getVpiWindow());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);

    // When the window goes, nothing may write into it any more.
    addDestroyListener([](window*) { stdio::setSink({}); });
}

messageForm* messageForm::display(applicationWindow* frame, unsigned iconId) {
    // Owned by its widget: it goes when the user closes it or when the frame goes.
    auto* form = new messageForm(frame);
    form->show();
    if (QMdiSubWindow* sub = form->subWindow()) {
        // In the top-left corner of the frame, title bar and all.
        sub->setGeometry(QRect(0, 0, 560, 160));
        sub->setWindowIcon(resources::icon(int(iconId)));
    }
    QPointer<QPlainTextEdit> edit(form->edit_);
    stdio::setSink([form, edit](const QString& text) {
        if (edit)
            form->append(text);
    });
    return form;
}

void messageForm::append(const QString& text) {
    edit_->moveCursor(QTextCursor::End);
    edit_->insertPlainText(text);
    edit_->ensureCursorVisible();
}

QString messageForm::text() const {
    return edit_->toPlainText();
}

} // namespace platform
