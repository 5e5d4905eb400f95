// The start-up connection and what follows it: the first line of the Messages window against
// a stand-in server, a failing connection shown by the error dialog (then "&OK" or
// "Close &Application"), a cancelled driver dialog, and an exception in a form's responder.

#include "shellTestSupport.h"

#include "StandinFixture.h"
#include "platform/shell/driverDialogParent.h"
#include "platform/shell/errorPresentationDialog.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <odbcinst.h>
#include <optional>

using namespace shellTest;

namespace {

// An ODBC configuration of this test's own that defines no data source at all.
class noDataSources {
public:
    noDataSources() {
        const QByteArray ini = dir_.filePath(QStringLiteral("odbc.ini")).toLocal8Bit();
        QFile(dir_.filePath(QStringLiteral("odbcinst.ini"))).open(QIODevice::WriteOnly);
        QFile(QString::fromLocal8Bit(ini)).open(QIODevice::WriteOnly);
        qputenv("ODBCSYSINI", dir_.path().toLocal8Bit());
        qputenv("ODBCINI", ini);
        // unixODBC keeps what it last read of odbc.ini for a while; a write empties that cache.
        SQLWritePrivateProfileString("UNUSED", "Description", "not a data source", ini.constData());
    }

private:
    QTemporaryDir dir_;
};

// The form's "CHECK RULES1" button in the frame's last form.
QAbstractButton* checkRulesButton(platform::applicationWindow* frame) {
    QMdiSubWindow* last = nullptr;
    for (QMdiSubWindow* s : subWindows(frame))
        if (s->windowTitle() == u"treeForm")
            last = s;
    return last ? buttonNamed(last, QStringLiteral("CHECK RULES1")) : nullptr;
}

struct errorDialogSeen {
    bool shown = false;
    QString title, message, details;
    QStringList buttons;
};

// Arms a look at the next error dialog; it is then closed with the button of that caption.
void answerErrorDialog(errorDialogSeen& seen, const QString& answer) {
    whenModal([&seen, answer](QWidget* d) {
        seen.shown = true;
        seen.title = d->windowTitle();
        if (auto* m = d->findChild<QLabel*>(QStringLiteral("message")))
            seen.message = m->text();
        if (auto* t = d->findChild<QPlainTextEdit*>(QStringLiteral("details")))
            seen.details = t->toPlainText();
        for (auto* b : d->findChildren<QPushButton*>())
            seen.buttons << b->text();
        QAbstractButton* button = buttonNamed(d, answer);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    });
}

} // namespace

class startupTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        cancelModalWatchers();
        startUnconnected();
    }

    void connectedLineIsTheFirstMessagesText();
    void failedConnectionShowsErrorDialogAndOkRunsOnUnconnected();
    void closeApplicationInTheErrorDialogEndsTheRun();
    void cancelledDriverDialogRunsOnQuietly();
    void exceptionInFormResponderReachesErrorDialogAndRunGoesOn();
    void copyPutsTheReportOnTheClipboard();
};

void startupTest::connectedLineIsTheFirstMessagesText() {
    tessaly::test::StandinServer server;
    startWithRealDriver(QString::fromStdString(server.connectionString()));
    // As in the program: the driver manager gets unixODBC's window structure for the frame.
    databaseBrowser::setTaskWindowProvider(&platform::driverDialogParent);
    QCOMPARE(platform::driverDialogParent(), nullptr);
    auto* frame = new taskWindow();
    runFrame(frame, [&] {
        tODBCINSTWND* parent = platform::driverDialogParent();
        QVERIFY(parent);
        QCOMPARE(tessaly::test::driverConnectCalls().size(), std::size_t{1});
        QCOMPARE(static_cast<void*>(tessaly::test::driverConnectCalls()[0].window),
                 static_cast<void*>(parent));
        QCOMPARE(reinterpret_cast<QWidget*>(parent->hWnd), frame->getVpiWindow());
        QCOMPARE(parent->szUI[0], '\0');
        QVERIFY(databaseBrowser::mustBeConnected());
        const QString text = messagesText(frame);
        QVERIFY2(text.startsWith(u"Connected (DSN=TESS_SQL;"), qPrintable(text));
        QVERIFY2(text.endsWith(u")\n"), qPrintable(text));
        QCOMPARE(text.count(u'\n'), 1);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    });
    databaseBrowser::setTaskWindowProvider({});
    QCOMPARE(platform::driverDialogParent(), nullptr);
}

void startupTest::failedConnectionShowsErrorDialogAndOkRunsOnUnconnected() {
    noDataSources config;
    startWithRealDriver(std::nullopt); // the built-in connection string
    errorDialogSeen seen;
    answerErrorDialog(seen, QStringLiteral("&OK"));
    auto* frame = new taskWindow();
    QPointer<QMainWindow> widget(frame->mainWindow());
    bool ranOn = false;
    runFrame(frame, [&] {
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QStringLiteral("Error"));
        QCOMPARE(seen.message, platform::errorPresentationDialog::internalErrorText);
        QVERIFY2(seen.details.startsWith(u"Native ODBC exception"), qPrintable(seen.details));
        QVERIFY(seen.details.contains(u"PredicateName = SQLDriverConnect"));
        // No data source here (or, while unixODBC still remembers an earlier test's, no server).
        QVERIFY(seen.details.contains(u"SqlState = "));
        QVERIFY(!seen.details.contains(u"StatementString"));
        QCOMPARE(seen.buttons, (QStringList{"&Copy", "&OK", "Close &Application"}));

        // A working frame, unconnected: toolbar, status line, Messages window without a line.
        QVERIFY(widget && widget->isVisible());
        QVERIFY(!databaseBrowser::mustBeConnected());
        QVERIFY(statusField(frame));
        QVERIFY(messagesWindow(frame));
        QCOMPARE(messagesText(frame), QString());
        // Forms open; their commands echo the statement and find no connection, quietly.
        QTest::mouseClick(toolbarButton(frame, 10002), Qt::LeftButton);
        QTRY_COMPARE(formCount(frame), 1);
        QAbstractButton* check = checkRulesButton(frame);
        QVERIFY(check);
        QTest::mouseClick(check, Qt::LeftButton);
        settle();
        QVERIFY2(messagesText(frame).contains(u"CHECK_RULES1_MAIN"),
                 qPrintable(messagesText(frame)));
        QVERIFY(!messagesText(frame).contains(u"Connected"));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        ranOn = true;
    });
    QVERIFY(ranOn);
}

void startupTest::closeApplicationInTheErrorDialogEndsTheRun() {
    noDataSources config;
    startWithRealDriver(std::nullopt);
    errorDialogSeen seen;
    answerErrorDialog(seen, QStringLiteral("Close &Application"));
    auto* frame = new taskWindow();
    QPointer<QMainWindow> widget(frame->mainWindow());
    bool scriptRan = false;
    // show returns: the frame went before its event loop took any input.
    runFrame(frame, [&] { scriptRan = true; });
    QVERIFY(seen.shown);
    QVERIFY(!widget);
    QVERIFY(!scriptRan);
    QCOMPARE(platform::applicationWindow::current(), nullptr);
}

void startupTest::cancelledDriverDialogRunsOnQuietly() {
    tessaly::test::StandinServer server;
    startWithRealDriver(QString::fromStdString(server.connectionString()));
    QStringList connectedWith;
    tessaly::test::answerDriverConnects([&](const tessaly::test::driverConnectCall& call) {
        connectedWith << call.text;
        return tessaly::test::cancelled(); // the user cancelled the driver's dialog
    });
    auto* frame = new taskWindow();
    runFrame(frame, [&] {
        QCOMPARE(connectedWith.size(), 1);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(messagesText(frame), QString());
        QVERIFY(!databaseBrowser::mustBeConnected());
        QTest::mouseClick(toolbarButton(frame, 10002), Qt::LeftButton);
        QTRY_COMPARE(formCount(frame), 1);
        QTest::mouseClick(checkRulesButton(frame), Qt::LeftButton);
        settle();
        QVERIFY(messagesText(frame).contains(u"CHECK_RULES1_MAIN"));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    });
    // The connection was tried once only, at start-up, with the built-in string.
    QCOMPARE(connectedWith, QStringList{taskWindowConnection::builtIn()});
}

void startupTest::exceptionInFormResponderReachesErrorDialogAndRunGoesOn() {
    // A database without the procedures: the form's command fails on the server.
    tessaly::test::StandinServer server(std::string(), false);
    startWithRealDriver(QString::fromStdString(server.connectionString()));
    auto* frame = new taskWindow();
    QPointer<QMainWindow> widget(frame->mainWindow());
    runFrame(frame, [&] {
        QVERIFY(databaseBrowser::mustBeConnected());
        QTest::mouseClick(toolbarButton(frame, 10002), Qt::LeftButton);
        QTRY_COMPARE(formCount(frame), 1);
        errorDialogSeen seen;
        answerErrorDialog(seen, QStringLiteral("&OK"));
        QTest::mouseClick(checkRulesButton(frame), Qt::LeftButton);
        QTRY_VERIFY(seen.shown);
        QCOMPARE(seen.title, QStringLiteral("Error"));
        QVERIFY2(seen.details.contains(u"PredicateName = SQLExecDirect"), qPrintable(seen.details));
        QVERIFY(seen.details.contains(u"StatementString = "));
        QVERIFY(seen.details.contains(u"CHECK_RULES1_MAIN"));
        // The run goes on: the frame and the form stay, another form opens.
        settle();
        QVERIFY(widget && widget->isVisible());
        QCOMPARE(formCount(frame), 1);
        QTest::mouseClick(toolbarButton(frame, 10002), Qt::LeftButton);
        QTRY_COMPARE(formCount(frame), 2);
        QVERIFY(databaseBrowser::mustBeConnected());
    });
}

void startupTest::copyPutsTheReportOnTheClipboard() {
    const platform::exception e(QStringLiteral("Native ODBC exception"),
                                {{QStringLiteral("PredicateName"), QStringLiteral("SQLExecDirect")},
                                 {QStringLiteral("SqlState"), QStringLiteral("42000")}});
    platform::errorPresentationDialog dialog(e);
    dialog.show();
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(buttonNamed(&dialog, QStringLiteral("&Copy")), Qt::LeftButton);
    const QString copied = QGuiApplication::clipboard()->text();
    QVERIFY(copied.startsWith(platform::errorPresentationDialog::internalErrorText));
    QVERIFY(copied.contains(u"Native ODBC exception\nPredicateName = SQLExecDirect\n"
                            u"SqlState = 42000"));
    // Copying leaves the dialog open.
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(startupTest)
#include "startupTest.moc"
