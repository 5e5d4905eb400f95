// The platform toolbar on a bare frame: how a button's text splits into tooltip and help text,
// what its two flags do, which clicks reach the frame, and a context field with its own
// initial text.

#include "shellTestSupport.h"

#include "platform/shell/vpiToolbar.h"

#include <QPlainTextEdit>
#include <QToolBar>

using namespace shellTest;
using namespace platform::vpiToolbar;

class toolbarTest : public QObject {
    Q_OBJECT

private slots:
    // Each test starts from startUnconnected, and cleanup cancels the modal watchers that a test
    // set with whenModal.
    void init() { startUnconnected(); }
    void cleanup() { cancelModalWatchers(); }

    void buttonTextSplitsAtTheFirstSemicolon_data();
    void buttonTextSplitsAtTheFirstSemicolon();
    void flagsAndClicks();
    void contextFieldReturnsToItsInitialText();
    void toolbarNeedsAFrame();
    void failedToolbarEndsTheShowBeforeTheLaterListener();
};

// Each row gives a button text and the two halves expected from it. The part before the first
// semicolon is the tooltip and all after it is help, so a text with no semicolon, such as "Only
// help", yields an empty tooltip.
void toolbarTest::buttonTextSplitsAtTheFirstSemicolon_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("help");
    QTest::newRow("both") << "New;New File"
                          << "New"
                          << "New File";
    QTest::newRow("same") << "Undo;Undo"
                          << "Undo"
                          << "Undo";
    QTest::newRow("no semicolon") << "Only help"
                                  << ""
                                  << "Only help";
    // Only the first semicolon splits: "a;b;c" gives the tooltip "a" and keeps "b;c" whole as
    // help.
    QTest::newRow("two semicolons") << "a;b;c"
                                    << "a"
                                    << "b;c";
    QTest::newRow("empty tooltip") << ";help"
                                   << ""
                                   << "help";
    QTest::newRow("empty help") << "tip;"
                                << "tip"
                                << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void toolbarTest::buttonTextSplitsAtTheFirstSemicolon() {
    QFETCH(QString, text);
    QFETCH(QString, tooltip);
    QFETCH(QString, help);
    const buttonTexts split = splitButtonText(text);
    QCOMPARE(split.tooltip, tooltip);
    QCOMPARE(split.help, help);
}

void toolbarTest::flagsAndClicks() {
    auto* frame = new platform::applicationWindow();
    std::vector<unsigned> received;
    // Listeners exist for commands 1 to 3 only. Each one records the command it is sent and checks
    // that the frame itself is the source.
    for (unsigned id : {1u, 2u, 3u})
        frame->addMenuItemListener(id, [&](platform::window* source, unsigned command) {
            QCOMPARE(source, frame);
            received.push_back(command);
        });
    frame->addShowListener([](platform::window* w, std::intptr_t) {
        // The last two numbers of each tb_ctrl set the state the checks read: 1, 1 gives an
        // enabled, unpressed button, a leading 0 grays it, and a trailing 0 shows it pressed.
        create(tb_top, w->getVpiWindow(),
               {tb_ctrl{1, pushb, resid{10030}, QStringLiteral("Enabled;Enabled button"), 1, 1},
                tb_ctrl{2, pushb, resid{10029}, QStringLiteral("Grayed;Grayed button"), 0, 1},
                tb_ctrl{3, pushb, resid{10028}, QStringLiteral("Pressed;Pressed button"), 1, 0},
                separator, tb_ctrl{4, pushb, resid{99999}, QStringLiteral("No picture"), 1, 1}});
    });
    runFrame(frame, [&] {
        QToolButton* enabled = toolbarButton(frame, 1);
        QToolButton* grayed = toolbarButton(frame, 2);
        QToolButton* pressed = toolbarButton(frame, 3);
        QToolButton* noPicture = toolbarButton(frame, 4);
        QVERIFY(enabled && grayed && pressed && noPicture);
        QVERIFY(enabled->isEnabled() && enabled->autoRaise() && !enabled->isChecked());
        QVERIFY(!grayed->isEnabled());
        QVERIFY(pressed->isEnabled() && pressed->isChecked());
        // A missing bitmap is no error: the button has no picture.
        QVERIFY(noPicture->icon().isNull());
        // "No picture" holds no semicolon, so the whole text becomes help and the tooltip stays
        // empty.
        QCOMPARE(noPicture->toolTip(), QString());

        // The grayed button is disabled, so its click gives no command, and command 4 has no
        // listener. Only 1 and 3 can be recorded, and being pressed does not stop button 3 from
        // sending.
        for (QToolButton* b : {enabled, grayed, pressed, noPicture})
            QTest::mouseClick(b, Qt::LeftButton);
        // Posted, not called: nothing has arrived before the event loop runs.
        QVERIFY(received.empty());
        settle();
        // After settle the commands have arrived in click order, 1 and then 3.
        QCOMPARE(received, (std::vector<unsigned>{1, 3}));
    });
}

void toolbarTest::contextFieldReturnsToItsInitialText() {
    auto* frame = new platform::applicationWindow();
    frame->addShowListener([](platform::window* w, std::intptr_t) {
        create(tb_top, w->getVpiWindow(),
               {tb_ctrl{1, pushb, resid{10030}, QStringLiteral("New;New File"), 1, 1}});
        // A second toolbar at the bottom holds text field 7 of kind tb_context. The checks show
        // that 200 becomes its width and 12 its point size, and that the colour value 0x0000ff
        // comes out as red, so red is read from the low byte.
        create(tb_bottom, w->getVpiWindow(),
               {tb_text{7, tb_context, 200, 1, 2, 12, 0x0000ff, QStringLiteral("Ready")}});
    });
    runFrame(frame, [&] {
        // The field is a QLabel whose object name is "tb_text_" followed by its id.
        auto* field = frame->mainWindow()->findChild<QLabel*>(QStringLiteral("tb_text_7"));
        QVERIFY(field);
        QCOMPARE(field->width(), 200);
        QVERIFY(field->font().bold());
        QCOMPARE(field->font().pointSize(), 12);
        QCOMPARE(field->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(field->text(), QStringLiteral("Ready"));
        // Hovering button 1 puts its help half, "New File", into the context field. QTRY_COMPARE
        // waits because the change arrives through events.
        hover(toolbarButton(frame, 1), frame->mdiArea());
        QTRY_COMPARE(field->text(), QStringLiteral("New File"));
        // Moving the pointer off the toolbar onto the MDI area brings back the field's initial
        // "Ready".
        QTest::mouseMove(frame->mdiArea(), frame->mdiArea()->rect().center());
        QTRY_COMPARE(field->text(), QStringLiteral("Ready"));
    });
}

void toolbarTest::toolbarNeedsAFrame() {
    QWidget plain;
    // A plain QWidget is no frame window, so create throws platform::exception and adds no
    // QToolBar to it.
    QVERIFY_THROWS_EXCEPTION(platform::exception, create(tb_top, &plain, {separator}));
    QVERIFY(plain.findChildren<QToolBar*>().isEmpty());
}

void toolbarTest::failedToolbarEndsTheShowBeforeTheLaterListener() {
    // The task window's order: the toolbar in the first show listener, the Messages window and
    // the start-up connection in the one after it.
    auto* frame = new platform::applicationWindow();
    frame->addShowListener([](platform::window* w, std::intptr_t) {
        create(tb_top, w->clientWidget(), {separator}); // not a frame: raises
    });
    int connectionAttempts = 0;
    frame->addShowListener([&](platform::window* w, std::intptr_t) {
        platform::messageForm::display(static_cast<platform::applicationWindow*>(w), 10020);
        ++connectionAttempts;
    });
    QString errorTitle, errorDetails;
    // The watcher is set before runFrame, so it answers the error dialog raised during the show.
    // It keeps the dialog's title and details, then clicks OK.
    whenModal([&](QWidget* d) {
        errorTitle = d->windowTitle();
        if (auto* t = d->findChild<QPlainTextEdit*>(QStringLiteral("details")))
            errorDetails = t->toPlainText();
        QTest::mouseClick(buttonNamed(d, QStringLiteral("&OK")), Qt::LeftButton);
    });
    bool ranOn = false;
    runFrame(frame, [&] {
        QCOMPARE(errorTitle, QStringLiteral("Error"));
        QVERIFY2(errorDetails.contains(u"A toolbar needs a frame window as its parent"),
                 qPrintable(errorDetails));
        // There is no Messages window and no connection attempt, because the exception ended the
        // show before the second listener ran.
        QCOMPARE(messagesWindow(frame), nullptr);
        QCOMPARE(connectionAttempts, 0);
        QVERIFY(frame->mainWindow()->findChildren<QToolBar*>().isEmpty());
        // The frame runs on.
        QVERIFY(frame->mainWindow()->isVisible());
        ranOn = true;
    });
    // ranOn shows that runFrame still reached its body after the error.
    QVERIFY(ranOn);
}

QTEST_MAIN(toolbarTest)
#include "toolbarTest.moc"
