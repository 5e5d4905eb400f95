/*
 * Builds the error dialog for one exception: a critical icon beside the fixed internal-error text,
 * the exception's full text in a read-only unwrapped editor, and Copy, OK and Close Application
 * buttons. present is the responder the application window installs; it parents a heap dialog to
 * the current frame's widget, or to none, and runs it modally. Close Application rejects the
 * dialog and then asks the current frame, if any, to close.
 */
#include "errorPresentationDialog.h"

#include "applicationWindow.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace platform {

errorPresentationDialog::errorPresentationDialog(const platform::exception& e, QWidget* parent)
    : QDialog(parent), details_(e.fullText()) {
    setWindowTitle(QStringLiteral("Error"));
    setModal(true);

    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    auto* message = new QLabel(internalErrorText);
    message->setObjectName(QStringLiteral("message"));
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(message, 1);

    auto* details = new QPlainTextEdit(details_);
    details->setObjectName(QStringLiteral("details"));
    details->setReadOnly(true);
    details->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* copy = new QPushButton(QStringLiteral("&Copy"));
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    auto* closeApp = new QPushButton(QStringLiteral("Close &Application"));
    // OK is the default button, so Enter accepts the dialog.
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(closeApp);
    connect(copy, &QPushButton::clicked, this, &errorPresentationDialog::copyReport);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(closeApp, &QPushButton::clicked, this, &errorPresentationDialog::closeApplication);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // Only the details stretch when the dialog is resized.
    layout->addWidget(details, 1);
    layout->addLayout(buttons);
    resize(480, 260);
}

QString errorPresentationDialog::reportText() const {
    return internalErrorText + QStringLiteral("\n\n") + details_;
}

void errorPresentationDialog::copyReport() {
    QGuiApplication::clipboard()->setText(reportText());
}

void errorPresentationDialog::closeApplication() {
    // Rejecting first ends the modal exec; the frame is then looked up again, because there may be
    // none.
    reject();
    if (applicationWindow* frame = applicationWindow::current())
        frame->close();
}

void errorPresentationDialog::present(const platform::exception& e) {
    applicationWindow* frame = applicationWindow::current();
    // On the heap and deleted by exec: the frame, its parent, may go while it is open.
    auto* dialog = new errorPresentationDialog(e, frame ? frame->getVpiWindow() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
}

} // namespace platform
