// The program start: main::run returns after each way of ending the run; an exception that
// escapes the run is written to standard output and the start returns normally.

#include "shellTestSupport.h"

#include "main/main.h"
#include "platform/core/stdio.h"
#include "platform/shell/mainExe.h"

#include <stdexcept>

using namespace shellTest;

namespace {

// Standard output collected while it lives; the process's own again afterwards.
struct capturedOutput {
    QString text;
    capturedOutput() {
        stdio::setSink([this](const QString& t) { text += t; });
    }
    ~capturedOutput() { stdio::setSink({}); }
};

// The frame that main::run makes, found once it is on screen.
taskWindow* currentTaskWindow() {
    return dynamic_cast<taskWindow*>(platform::applicationWindow::current());
}

} // namespace

class programStartTest : public QObject {
    Q_OBJECT

private slots:
    void init() { startUnconnected(); }
    void cleanup() { cancelModalWatchers(); }

    void runReturnsAfterEachWayOfEnding_data();
    void runReturnsAfterEachWayOfEnding();
    void escapingExceptionIsWrittenToStandardOutput_data();
    void escapingExceptionIsWrittenToStandardOutput();
    void secondApplicationWindowIsRefusedAndShowsNothing();
};

void programStartTest::runReturnsAfterEachWayOfEnding_data() {
    QTest::addColumn<QString>("ending");
    QTest::newRow("File/Exit") << "exit";
    QTest::newRow("close button") << "close";
    QTest::newRow("Close Application") << "error dialog";
}

void programStartTest::runReturnsAfterEachWayOfEnding() {
    QFETCH(QString, ending);
    QPointer<QMainWindow> frameWidget;
    bool ended = false;
    QTimer::singleShot(0, [&] {
        taskWindow* frame = currentTaskWindow();
        QVERIFY(frame);
        frameWidget = frame->mainWindow();
        QTest::mouseClick(toolbarButton(frame, 10002), Qt::LeftButton);
        QTRY_COMPARE(formCount(frame), 1);
        ended = true;
        if (ending == u"exit") {
            chooseMenuItem(frame, 10006);
        } else if (ending == u"close") {
            frameWidget->close();
        } else {
            // An exception from a listener, answered with "Close &Application".
            whenModal([](QWidget* d) {
                QTest::mouseClick(buttonNamed(d, QStringLiteral("Close &Application")),
                                  Qt::LeftButton);
            });
            frame->addMenuItemListener(10003, [](platform::window*, unsigned) {
                throw std::runtime_error("open failed");
            });
            platform::postMenuCommand(frameWidget, 10003);
        }
    });
    const frameWatchdog watchdog(frameWidget);
    platform::mainExe::run(&main::run);
    QVERIFY2(!watchdog.fired(), "the run did not end by itself");
    QVERIFY(ended);
    QVERIFY(!frameWidget);
    QCOMPARE(platform::applicationWindow::current(), nullptr);
}

void programStartTest::escapingExceptionIsWrittenToStandardOutput_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("written");
    QTest::newRow("platform exception")
        << 0 << "Native ODBC exception\nPredicateName = SQLDriverConnect\nSqlState = 08001\n";
    QTest::newRow("standard exception") << 1 << "out of range\n";
    QTest::newRow("anything else") << 2 << "Unknown exception\n";
}

void programStartTest::escapingExceptionIsWrittenToStandardOutput() {
    QFETCH(int, kind);
    QFETCH(QString, written);
    capturedOutput out;
    platform::mainExe::run([kind] {
        if (kind == 0)
            throw platform::exception(
                QStringLiteral("Native ODBC exception"),
                {{QStringLiteral("PredicateName"), QStringLiteral("SQLDriverConnect")},
                 {QStringLiteral("SqlState"), QStringLiteral("08001")}});
        if (kind == 1)
            throw std::out_of_range("out of range");
        throw 42;
    });
    QCOMPARE(out.text, written);
}

void programStartTest::secondApplicationWindowIsRefusedAndShowsNothing() {
    // While one application window exists, main::run's construction fails before any window
    // is shown: its description goes to standard output and the start returns.
    auto* first = new platform::applicationWindow();
    QPointer<QMainWindow> firstWidget(first->mainWindow());
    const auto visibleBefore = QApplication::topLevelWidgets().size();
    {
        capturedOutput out;
        platform::mainExe::run(&main::run);
        QCOMPARE(out.text, QStringLiteral("Application window object already exists\n"));
    }
    QCOMPARE(platform::applicationWindow::current(), first);
    QCOMPARE(QApplication::topLevelWidgets().size(), visibleBefore);
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!w->isVisible());
    delete firstWidget.data(); // the frame's widget owns it
    QVERIFY(!firstWidget);
    QCOMPARE(platform::applicationWindow::current(), nullptr);
}

QTEST_MAIN(programStartTest)
#include "programStartTest.moc"
