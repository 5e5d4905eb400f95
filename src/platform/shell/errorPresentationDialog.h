#pragma once
// The error dialog: how an exception that escaped a listener is shown to the user. Titled
// "Error", it says that an internal error has occurred and shows the exception's description
// and named values; "&Copy" puts that text on the clipboard, "&OK" closes the dialog, and
// "Close &Application" closes it and the application window with it.

#include "platform/core/exception.h"

#include <QDialog>

class QPlainTextEdit;

namespace platform {

class errorPresentationDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString internalErrorText =
        QStringLiteral("An internal error has occurred.\nPlease send a bug report to your vendor.");

    explicit errorPresentationDialog(const platform::exception& e, QWidget* parent = nullptr);

    // Shows the dialog modally over the application window (if there is one) and returns when
    // it is closed: the frame's error responder.
    static void present(const platform::exception& e);

    // The text "&Copy" puts on the clipboard: the internal-error text and the details.
    QString reportText() const;

private:
    void copyReport();
    void closeApplication();

    QString details_;
};

} // namespace platform
