// The task window on screen: its menu, toolbar and status line, the commands it answers and
// those it ignores, File/New, File/Exit and the About dialog.

#include "shellTestSupport.h"

#include "TaskWindow/Toolbars/projectToolbar.h"
#include "TaskWindow/Toolbars/statusLine.h"
#include "TaskWindow/aboutDialog.h"
#include "main/main.h"
#include "platform/core/stdio.h"
#include "platform/shell/vpiToolbar.h"

#include <QDialog>
#include <QGroupBox>
#include <QMenu>
#include <QToolBar>

using namespace shellTest;

// Each test makes its own taskWindow and lets runFrame show it and close it. A second application
// window is refused while one exists, so every test has to end with its frame gone before the next
// test constructs one.
class taskWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Every test starts with each start-up connection answered as a cancelled driver dialog. No
    // test reaches a driver unless it installs its own answer, as frameComesUpWithItsParts does.
    void init() { startUnconnected(); }
    // Deletes every whenModal timer that was armed but never fired. A leftover poll would
    // otherwise fire in the next test and call a callback holding references into a finished
    // test's stack.
    void cleanup() { cancelModalWatchers(); }

    void frameComesUpWithItsParts();
    // Qt Test calls this data slot first, then runs menuItems once per row with that row's values
    // fetched.
    void menuItems_data();
    void menuItems();
    void helpMenuStandsAtTheRightEnd();
    void toolbarButtons_data();
    void toolbarButtons();
    void hoverShowsHelpTextAndLeavingClearsIt();
    void newButtonOpensOneMoreFormPerPress();
    void commandsWithoutListenersDoNothing();
    void aboutShowsTheExecutablesVersionLines();
    void aboutPlacesItsPartsInDialogUnits();
    void fileExitEndsTheRunWithFormsOpen();
    void toolbarsKeepToTheirEdgesAfterResize();
    void classNames();
    void builtInConnectionString();
};

void taskWindowTest::frameComesUpWithItsParts() {
    // Construction alone makes the frame the current application window, while it is still hidden;
    // only show makes it visible.
    auto* frame = new taskWindow();
    QPointer<QMainWindow> widget(frame->mainWindow());
    QCOMPARE(platform::applicationWindow::current(), frame);
    QVERIFY(!widget->isVisible());
    // The start-up connection: once, with the built-in string, when the toolbar, the status
    // line and the Messages window are up.
    QStringList connectedWith;
    bool partsUpBeforeConnecting = false;
    // Replaces init's answer. It records the string of each connection attempt and still answers
    // cancelled, so the frame comes up unconnected.
    tessaly::test::answerDriverConnects([&](const tessaly::test::driverConnectCall& call) {
        connectedWith << call.text;
        // Evaluated inside the driver call, so it captures which parts exist at the moment of
        // connecting, not when the script later runs.
        partsUpBeforeConnecting =
            toolbarButton(frame, 10002) && statusField(frame) && messagesWindow(frame);
        return tessaly::test::cancelled();
    });
    runFrame(frame, [&] {
        // Exactly one attempt, and its text is the same literal that builtInConnectionString
        // checks against taskWindowConnection::builtIn().
        QCOMPARE(connectedWith,
                 QStringList{QStringLiteral(
                     "DSN=TESS_SQL;UID=Morvane;APP=Quillo;WSID=" TESSALY_WSID_BUILT_IN
                     ";DATABASE=TESSALY;Trusted_Connection=Yes")});
        QVERIFY(partsUpBeforeConnecting);
        // What the constructor stored, as the frame came up with it.
        QVERIFY(frame->getState() == std::vector<int>{18});
        QCOMPARE(frame->getBorder(), platform::border::sizeborder);
        QVERIFY(frame->getMdiProperty());
        QCOMPARE(frame->getMenu().what, platform::menuChoice::resmenu);
        QCOMPARE(frame->getMenu().resid, 10000);
        QVERIFY(widget->isVisible());
        QCOMPARE(widget->windowTitle(), QStringLiteral("Tessaly"));
        QVERIFY(widget->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(widget->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(widget->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(frame->mdiArea());
        // The toolbar is made before the status line, both before the Messages window.
        const auto bars = widget->findChildren<QToolBar*>();
        // Exactly two bars. The index order relies on findChildren listing them in the order they
        // became children: the top toolbar first, then the bottom status line.
        QCOMPARE(bars.size(), 2);
        QCOMPARE(widget->toolBarArea(bars[0]), Qt::TopToolBarArea);
        QCOMPARE(widget->toolBarArea(bars[1]), Qt::BottomToolBarArea);
        QVERIFY(messagesWindow(frame));
        // Its icon is the program's picture for it.
        const QImage messagesIcon = messagesWindow(frame)->windowIcon().pixmap(32, 32).toImage();
        // Both images are converted to ARGB32, so a difference in stored pixel format alone cannot
        // fail the comparison.
        QCOMPARE(
            messagesIcon.convertToFormat(QImage::Format_ARGB32),
            QImage(QStringLiteral(":/icons/10020.xpm")).convertToFormat(QImage::Format_ARGB32));
        // The cancelled start-up connection writes nothing.
        QCOMPARE(messagesText(frame), QString());
        // The Messages window now receives standard output.
        stdio::write(QStringLiteral("a line\n"));
        // Nothing processes events between the write and the comparison, so the text has to reach
        // the Messages form synchronously.
        QCOMPARE(messagesText(frame), QStringLiteral("a line\n"));
        // A second application window is refused while this one exists.
        bool refused = false;
        // The second frame lives on the stack of this try block. Its constructor must throw with
        // that exact description; if it did not throw, refused stays false.
        try {
            taskWindow second;
        } catch (const platform::exception& e) {
            refused = e.description() == u"Application window object already exists";
        }
        QVERIFY(refused);
        // The refused constructor must leave the existing frame registered as current.
        QCOMPARE(platform::applicationWindow::current(), frame);
        // The MDI property can no longer change.
        QVERIFY_THROWS_EXCEPTION(platform::exception, frame->setMdiProperty(false));
    });
    // After runFrame returns, the main window has been deleted, not just hidden, so the QPointer
    // is null and no application window is current.
    QVERIFY(!widget);
    QCOMPARE(platform::applicationWindow::current(), nullptr);
}

// The columns are the command id, the popup title, the caption, the displayed shortcut text and
// the enabled state. Only Exit and the three Help items are enabled; File/New is grayed even
// though its toolbar button works.
void taskWindowTest::menuItems_data() {
    QTest::addColumn<unsigned>("command");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcutText");
    QTest::addColumn<bool>("enabled");
    const struct {
        unsigned id;
        const char *menu, *caption, *shortcut;
        bool enabled;
    } rows[] = {
        {10002, "&File", "&New", "F7", false},
        {10003, "&File", "&Open", "F8", false},
        {10004, "&File", "&Save", "F2", false},
        {10005, "&File", "Save &as..", "", false},
        {10006, "&File", "E&xit", "", true},
        {10008, "&Edit", "&Undo", "Alt+BkSp", false},
        {10009, "&Edit", "&Redo", "Alt+Shift+BkSp", false},
        {10010, "&Edit", "Cu&t", "Ctrl+X", false},
        {10011, "&Edit", "&Copy", "Ctrl+C", false},
        {10012, "&Edit", "&Paste", "Ctrl+V", false},
        {10013, "&Edit", "&Delete", "", false},
        {10015, "&Help", "&Contents", "Ctrl-F1", true},
        {10016, "&Help", "&Local", "F1", true},
        {10017, "&Help", "&About", "", true},
    };
    // Each row is named by its caption, which is also how a failing row is reported.
    for (const auto& r : rows)
        QTest::newRow(r.caption) << r.id << QString::fromLatin1(r.menu)
                                 << QString::fromLatin1(r.caption)
                                 << QString::fromLatin1(r.shortcut) << r.enabled;
}

void taskWindowTest::menuItems() {
    QFETCH(unsigned, command);
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QString, shortcutText);
    QFETCH(bool, enabled);
    // A fresh frame per row, shown and closed by runFrame.
    auto* frame = new taskWindow();
    runFrame(frame, [&] {
        QMenuBar* bar = frame->menuBar();
        QStringList menus;
        // Only entries that carry a submenu are counted, so separators or plain actions on the bar
        // would not show up in the list.
        for (QAction* a : bar->actions())
            if (a->menu())
                menus << a->text();
        QCOMPARE(menus, (QStringList{"&File", "&Edit", "&Help"}));
        QAction* item = platform::findMenuCommand(bar, command);
        QVERIFY(item);
        // The found action must be owned by its popup menu, so the popup's title can be compared
        // with the row's menu.
        auto* popup = qobject_cast<QMenu*>(item->parent());
        QVERIFY(popup);
        QCOMPARE(popup->title(), menu);
        // Caption and shortcut are joined by a tab. For example, "&New" with "F7" expects
        // "&New\tF7", and "E&xit" with an empty shortcut expects "E&xit" alone.
        const QString expected = shortcutText.isEmpty() ? caption : caption + u'\t' + shortcutText;
        QCOMPARE(item->text(), expected);
        QCOMPARE(item->isEnabled(), enabled);
        // The shortcut texts are shown only; no key is bound.
        QVERIFY(item->shortcut().isEmpty());
        // Separators after "Save as..", after "Redo" and after "Local".
        QStringList shape;
        // section() keeps only the part before the tab, so the shape compares captions alone, with
        // "-" standing for each separator.
        for (QAction* a : popup->actions())
            shape << (a->isSeparator() ? QStringLiteral("-") : a->text().section(u'\t', 0, 0));
        // Chosen by the row's menu, so each popup's full shape is checked once for every row of
        // that menu: five times for File.
        const QStringList expectedShape =
            menu == u"&File" ? QStringList{"&New", "&Open", "&Save", "Save &as..", "-", "E&xit"}
            : menu == u"&Edit"
                ? QStringList{"&Undo", "&Redo", "-", "Cu&t", "&Copy", "&Paste", "&Delete"}
                : QStringList{"&Contents", "&Local", "-", "&About"};
        QCOMPARE(shape, expectedShape);
    });
}

void taskWindowTest::helpMenuStandsAtTheRightEnd() {
    auto* frame = new taskWindow();
    runFrame(frame, [&] {
        QMenuBar* bar = frame->menuBar();
        QAction *file = nullptr, *edit = nullptr, *help = nullptr;
        for (QAction* a : bar->actions()) {
            if (a->text() == u"&File")
                file = a;
            if (a->text() == u"&Edit")
                edit = a;
            if (a->text() == u"&Help")
                help = a;
        }
        QVERIFY(file && edit && help);
        // Each rectangle is in the menu bar's own coordinates, so it can be compared with the
        // bar's width.
        const QRect f = bar->actionGeometry(file), e = bar->actionGeometry(edit),
                    h = bar->actionGeometry(help);
        QVERIFY(f.right() < e.left());
        // Help's right edge must lie within 12 pixels of the bar's right end.
        QVERIFY2(bar->width() - h.right() < 12, "Help is not at the right end");
        // The gap between Edit and Help must exceed a third of the bar's width. With a 900-pixel
        // bar that means more than 300, which a left-packed row of menus would not produce.
        QVERIFY(h.left() - e.right() > bar->width() / 3);
    });
}

// position is the button's index in the toolbar's action list, and bitmap names its image
// resource. Positions 3, 6 and 10 are skipped because separators hold them.
void taskWindowTest::toolbarButtons_data() {
    QTest::addColumn<unsigned>("id");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("help");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("bitmap");
    QTest::newRow("New") << 10002u << "New"
                         << "New File" << 0 << 10030;
    QTest::newRow("Open") << 10003u << "Open"
                          << "Open File" << 1 << 10029;
    QTest::newRow("Save") << 10004u << "Save"
                          << "Save File" << 2 << 10028;
    QTest::newRow("Undo") << 10008u << "Undo"
                          << "Undo" << 4 << 10026;
    QTest::newRow("Redo") << 10009u << "Redo"
                          << "Redo" << 5 << 10025;
    QTest::newRow("Cut") << 10010u << "Cut"
                         << "Cut to Clipboard" << 7 << 10024;
    QTest::newRow("Copy") << 10011u << "Copy"
                          << "Copy to Clipboard" << 8 << 10023;
    QTest::newRow("Paste") << 10012u << "Paste"
                           << "Paste from Clipboard" << 9 << 10022;
    QTest::newRow("Help") << 10015u << "Help"
                          << "Help" << 11 << 10027;
}

void taskWindowTest::toolbarButtons() {
    QFETCH(unsigned, id);
    QFETCH(QString, tooltip);
    QFETCH(QString, help);
    QFETCH(int, position);
    QFETCH(int, bitmap);
    auto* frame = new taskWindow();
    runFrame(frame, [&] {
        // Found by the object name "tb_ctrl_" followed by the command id.
        QToolButton* button = toolbarButton(frame, id);
        QVERIFY(button);
        QCOMPARE(button->toolTip(), tooltip);
        QVERIFY(button->isEnabled());
        QVERIFY(button->autoRaise());
        // actualSize with a 64 by 64 limit returns the icon's natural size when that is smaller,
        // so this checks that the image is 20 by 19 and not scaled.
        QCOMPARE(button->icon().actualSize(QSize(64, 64)), QSize(20, 19));
        // The button shows its own bitmap resource.
        const QImage carried = QImage(QStringLiteral(":/bitmaps/%1.xpm").arg(bitmap))
                                   .convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!carried.isNull());
        QCOMPARE(
            button->icon().pixmap(QSize(20, 19)).toImage().convertToFormat(QImage::Format_ARGB32),
            carried);
        // Twelve entries in list order: buttons and the separators between the groups.
        auto* bar = qobject_cast<QToolBar*>(button->parentWidget());
        QVERIFY(bar);
        const QList<QAction*> entries = bar->actions();
        // Twelve entries: the nine buttons in the data rows plus the three separators.
        QCOMPARE(entries.size(), 12);
        // Maps the row's list position back to its widget; this must be the very button found by
        // id.
        QCOMPARE(bar->widgetForAction(entries[position]), button);
        for (int separatorAt : {3, 6, 10})
            QVERIFY(entries[separatorAt]->isSeparator());
        // Hovering shows the help text in the status field.
        hover(button, frame->mdiArea());
        // Polled, because the status text changes only once the hover event has been delivered.
        QTRY_COMPARE(statusField(frame)->text(), help);
    });
}

void taskWindowTest::hoverShowsHelpTextAndLeavingClearsIt() {
    auto* frame = new taskWindow();
    runFrame(frame, [&] {
        QLabel* field = statusField(frame);
        QVERIFY(field);
        // The mouse rests in the MDI area first, so the field's starting text is known.
        QTest::mouseMove(frame->mdiArea(), frame->mdiArea()->rect().center());
        QTRY_COMPARE(field->text(), QString());
        QCOMPARE(field->width(), 452);
        QToolButton* newButton = toolbarButton(frame, 10002);
        QToolButton* cutButton = toolbarButton(frame, 10010);
        hover(newButton, frame->mdiArea());
        QTRY_COMPARE(field->text(), QStringLiteral("New File"));
        QCOMPARE(newButton->toolTip(), QStringLiteral("New"));
        // Moving straight from one button to another, with no stop outside, must still replace the
        // help text.
        QTest::mouseMove(cutButton);
        QTRY_COMPARE(field->text(), QStringLiteral("Cut to Clipboard"));
        // Off the buttons, into the MDI area: the field shows its initial text, nothing.
        QTest::mouseMove(frame->mdiArea(), frame->mdiArea()->rect().center());
        QTRY_COMPARE(field->text(), QString());
    });
}

void taskWindowTest::newButtonOpensOneMoreFormPerPress() {
    auto* frame = new taskWindow();
    runFrame(frame, [&] {
        QAction* fileNew = platform::findMenuCommand(frame->menuBar(), 10002);
        // The menu item is disabled while the toolbar button opens forms; the two are checked
        // separately.
        QVERIFY(fileNew && !fileNew->isEnabled());
        QToolButton* newButton = toolbarButton(frame, 10002);
        // After press n there must be exactly n forms. QTRY waits in case the form opens from a
        // posted command.
        for (int press = 1; press <= 3; ++press) {
            QTest::mouseClick(newButton, Qt::LeftButton);
            QTRY_COMPARE(formCount(frame), press);
        }
        // Every form opens at the same place, none is shared; the menu item stays grayed.
        QList<QMdiSubWindow*> forms;
        for (QMdiSubWindow* s : subWindows(frame))
            if (s->windowTitle() == u"treeForm")
                forms << s;
        // Comparing the first form with the third shows that a later form does not cascade away
        // from the first.
        QCOMPARE(forms[0]->geometry(), forms[2]->geometry());
        QVERIFY(!fileNew->isEnabled());
        // Opening forms wrote nothing.
        QCOMPARE(messagesText(frame), QString());
    });
}

void taskWindowTest::commandsWithoutListenersDoNothing() {
    auto* frame = new taskWindow();
    QPointer<QMainWindow> widget(frame->mainWindow());
    runFrame(frame, [&] {
        // Taken before any command, so any dialog or window a command opened would raise the
        // count.
        const int windowsBefore = int(QApplication::topLevelWidgets().size());
        // The commands on the toolbar that have no listener. Each click is followed by settle, so
        // posted work runs before the next click.
        for (unsigned id : {10003u, 10004u, 10008u, 10009u, 10010u, 10011u, 10012u, 10015u}) {
            QTest::mouseClick(toolbarButton(frame, id), Qt::LeftButton);
            settle();
        }
        for (unsigned id : {10015u, 10016u}) {
            chooseMenuItem(frame, id);
            settle();
        }
        // Commands that are not in the menu at all.
        for (unsigned id : {10005u, 10013u, 12345u})
            platform::postMenuCommand(widget, id);
        settle();
        QVERIFY(widget && widget->isVisible());
        QCOMPARE(formCount(frame), 0);
        // Only the Messages window remains, so no command opened a form.
        QCOMPARE(subWindows(frame).size(), 1); // the Messages window
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(int(QApplication::topLevelWidgets().size()), windowsBefore);
        QCOMPARE(messagesText(frame), QString());
    });
}

void taskWindowTest::aboutShowsTheExecutablesVersionLines() {
    auto* frame = new taskWindow();
    runFrame(frame, [&] {
        QStringList firstLines;
        QPointer<QWidget> first;
        // Two rounds, each arming its own watcher, since a watcher stops after the first modal
        // dialog it sees.
        for (int round = 0; round < 2; ++round) {
            bool seen = false;
            whenModal([&](QWidget* d) {
                seen = true;
                QCOMPARE(d->windowTitle(), QStringLiteral("About"));
                // In round one first is still null. In round two it is either null, if the first
                // dialog was deleted, or the old dialog, which must differ from the new one.
                QVERIFY(d != first); // a new dialog every time
                if (round == 0)
                    first = d;
                QVERIFY(!(d->windowFlags() & Qt::WindowMaximizeButtonHint));
                QVERIFY(!(d->windowFlags() & Qt::WindowMinimizeButtonHint));
                // The four lines, top to bottom, with this test executable's block.
                QList<QLabel*> labels;
                for (QLabel* l : d->findChildren<QLabel*>())
                    if (!l->text().isEmpty())
                        labels << l;
                // Sorted by global y, because the order of findChildren says nothing about where
                // the labels are placed.
                std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) {
                    return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
                });
                QStringList lines;
                for (QLabel* l : labels)
                    lines << l->text();
                QCOMPARE(lines, (QStringList{
                                    "File Description: ",
                                    "File Version: 7.6.5.4",
                                    "Copyright: Copyright © 2026 window test",
                                    "Company Name: Window Test Maker",
                                }));
                if (round == 0)
                    firstLines = lines;
                else
                    QCOMPARE(lines, firstLines);
                // The icon, 32 by 32 pixels, above the lines.
                QLabel* icon = nullptr;
                for (QLabel* l : d->findChildren<QLabel*>())
                    if (!l->pixmap().isNull())
                        icon = l;
                QVERIFY(icon);
                QCOMPARE(icon->pixmap().size(), QSize(32, 32));
                QVERIFY(icon->mapToGlobal(QPoint()).y() < labels[0]->mapToGlobal(QPoint()).y());
                // "&OK" (not the platform's "&Ok") centred in the dialog's width; it closes it.
                QAbstractButton* ok = buttonNamed(d, QStringLiteral("&OK"));
                QVERIFY(ok);
                // The button's centre must lie within 2 pixels of half the dialog's width.
                QVERIFY(qAbs(ok->geometry().center().x() - d->width() / 2) <= 2);
                QTest::mouseClick(ok, Qt::LeftButton);
                // Polled inside the dialog's own loop until the click has hidden it.
                QTRY_VERIFY(!d->isVisible());
            });
            // trigger runs the About dialog's loop, and the watcher armed above answers from
            // inside it, so seen is normally set by the time trigger returns.
            chooseMenuItem(frame, 10017);
            QTRY_VERIFY(seen);
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
        }
    });
}

void taskWindowTest::aboutPlacesItsPartsInDialogUnits() {
    auto* frame = new taskWindow();
    runFrame(frame, [&] {
        bool seen = false;
        whenModal([&](QWidget* d) {
            seen = true;
            // Tahoma 8 pt, from which the dialog's units follow.
            QCOMPARE(d->font().family(), QStringLiteral("Tahoma"));
            QCOMPARE(d->font().pointSize(), 8);
            // Every expected rectangle below is written in dialog units and converted with
            // toPixels, so the test does not depend on the pixel size of the font.
            const platform::dialogUnits u = platform::dialogUnits::of(d->font());
            // (122, 26, 322, 130) from the corner of the frame's client area, which begins
            // directly under the menu bar: the toolbar lies inside it.
            QMainWindow* main = frame->mainWindow();
            // The client corner is taken one pixel below the menu bar's bottom edge, in global
            // coordinates.
            const QPoint client =
                main->mapToGlobal(QPoint(0, main->menuBar()->geometry().bottom() + 1));
            const auto bars = main->findChildren<QToolBar*>();
            const auto top = std::find_if(bars.begin(), bars.end(), [main](QToolBar* b) {
                return main->toolBarArea(b) == Qt::TopToolBarArea;
            });
            QVERIFY(top != bars.end());
            // The top toolbar starts exactly at that corner, which shows that it lies inside the
            // client area rather than above it.
            QCOMPARE((*top)->mapToGlobal(QPoint()), client);
            // The rectangle is (left, top, right, bottom) in units, converted to pixels and then
            // placed relative to the frame's client corner.
            QCOMPARE(d->geometry(),
                     u.toPixels(platform::rct{122, 26, 322, 130}).translated(client));
            auto* box = d->findChild<QGroupBox*>();
            QVERIFY(box);
            QCOMPARE(box->parentWidget(), d);
            QCOMPARE(box->title(), QString());
            // Each part, found by its text, from its container's own top-left corner (the
            // box's outer corner, frame included): (left, top, right, bottom).
            const struct {
                const char16_t* text;
                bool inBox;
                platform::rct units;
            } parts[] = {
                {u"&OK", false, {72, 86, 128, 102}},
                {u"File Description: ", true, {4, 0, 188, 10}},
                {u"File Version: 7.6.5.4", true, {4, 12, 188, 22}},
                {u"Copyright: Copyright © 2026 window test", true, {4, 24, 188, 34}},
                {u"Company Name: Window Test Maker", true, {4, 36, 188, 46}},
            };
            // The group box's own rectangle, in units, relative to the dialog.
            QCOMPARE(box->geometry(), u.toPixels(platform::rct{4, 22, 196, 82}));
            for (const auto& part : parts) {
                const QString text = QString::fromUtf16(part.text);
                // A button with the text is taken first, and any label with the same text replaces
                // it.
                QWidget* found = buttonNamed(d, text);
                for (QLabel* l : d->findChildren<QLabel*>())
                    if (l->text() == text)
                        found = l;
                QVERIFY2(found, qPrintable(text));
                QCOMPARE(box->isAncestorOf(found), part.inBox);
                // mapTo gives the part's corner relative to its container: the box for the four
                // lines, the dialog for the button.
                QWidget* container = part.inBox ? static_cast<QWidget*>(box) : d;
                QCOMPARE(QRect(found->mapTo(container, QPoint()), found->size()),
                         u.toPixels(part.units));
            }
            // Icon 9012 at (12, 4), at its own size.
            QLabel* icon = nullptr;
            for (QLabel* l : d->findChildren<QLabel*>())
                if (!l->pixmap().isNull())
                    icon = l;
            QVERIFY(icon);
            QCOMPARE(icon->parentWidget(), d);
            // The position is converted from units, but the size stays 32 by 32 pixels.
            QCOMPARE(icon->geometry(), QRect(u.toPixels(QPoint(12, 4)), QSize(32, 32)));
            QCOMPARE(
                icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                QImage(QStringLiteral(":/icons/9012.xpm")).convertToFormat(QImage::Format_ARGB32));
        });
        chooseMenuItem(frame, 10017);
        QTRY_VERIFY(seen);
    });
}

void taskWindowTest::fileExitEndsTheRunWithFormsOpen() {
    // main::run's own way: make the task window, show it, return when it is gone.
    QList<QPointer<QMdiSubWindow>> forms;
    QPointer<QMainWindow> widget;
    auto* frame = new taskWindow();
    widget = frame->mainWindow();
    bool exitChosen = false;
    // Queued before show, so it runs once show has entered the frame's event loop. There is no
    // runFrame here, so only File/Exit can end the run unless the watchdog closes it.
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(toolbarButton(frame, 10002), Qt::LeftButton);
        QTest::mouseClick(toolbarButton(frame, 10002), Qt::LeftButton);
        // The QTRY inside the timer callback processes events while it waits for the second form.
        QTRY_COMPARE(formCount(frame), 2);
        // Collects every child window: the two forms and the Messages window.
        for (QMdiSubWindow* s : subWindows(frame))
            forms << s;
        exitChosen = true;
        chooseMenuItem(frame, 10006);
    });
    // Built before show, so its timer is already running during show's loop.
    const frameWatchdog watchdog(widget);
    frame->show();
    QVERIFY2(!watchdog.fired(), "File/Exit did not end the run");
    QVERIFY(exitChosen);
    QVERIFY(!widget);
    // Three: the two forms plus Messages. Each null QPointer shows that the child window was
    // deleted along with the frame.
    QCOMPARE(forms.size(), 3);
    for (const auto& f : forms)
        QVERIFY(!f);
    // Standard output is the process's own again.
    QCOMPARE(platform::applicationWindow::current(), nullptr);
}

void taskWindowTest::toolbarsKeepToTheirEdgesAfterResize() {
    auto* frame = new taskWindow();
    runFrame(frame, [&] {
        QMainWindow* w = frame->mainWindow();
        // Both wider and narrower sizes are tried; settle lets the layout follow each resize
        // before the checks.
        for (const QSize size : {QSize(900, 500), QSize(520, 700), QSize(1200, 900)}) {
            w->resize(size);
            settle();
            auto* top = w->findChild<QToolBar*>(QStringLiteral("tb_top"));
            auto* bottom = w->findChild<QToolBar*>(QStringLiteral("tb_bottom"));
            QVERIFY(top && bottom);
            const int menuBottom = w->menuBar()->geometry().bottom();
            // The top toolbar must start within one pixel below the menu bar.
            QVERIFY(qAbs(top->geometry().top() - (menuBottom + 1)) <= 1);
            QCOMPARE(bottom->geometry().bottom(), w->rect().bottom());
            // The status field keeps the same width, 452, at every window size.
            QCOMPARE(statusField(frame)->width(), 452);
            // The MDI area must lie strictly between the two toolbars.
            QVERIFY(frame->mdiArea()->geometry().top() > top->geometry().top());
            QVERIFY(frame->mdiArea()->geometry().bottom() < bottom->geometry().top());
        }
    });
}

void taskWindowTest::classNames() {
    QCOMPARE(taskWindow::classInfo().className, QStringLiteral("TaskWindow/taskWindow"));
    QCOMPARE(aboutDialog::classInfo().className, QStringLiteral("TaskWindow/aboutDialog"));
    QCOMPARE(projectToolbar::classInfo().className,
             QStringLiteral("TaskWindow/Toolbars/projectToolbar"));
    QCOMPARE(statusLine::classInfo().className, QStringLiteral("TaskWindow/Toolbars/statusLine"));
    QCOMPARE(main::classInfo().className, QStringLiteral("main"));
    // Every class reports an empty version string.
    for (const QString& version :
         {taskWindow::classInfo().classVersion, aboutDialog::classInfo().classVersion,
          projectToolbar::classInfo().classVersion, statusLine::classInfo().classVersion,
          main::classInfo().classVersion})
        QCOMPARE(version, QString());
}

void taskWindowTest::builtInConnectionString() {
    // Six pairs in this order, no blanks, no ";" at the end; the workstation id is the build's.
    QCOMPARE(taskWindowConnection::builtIn(),
             QStringLiteral("DSN=TESS_SQL;UID=Morvane;APP=Quillo;WSID=" TESSALY_WSID_BUILT_IN
                            ";DATABASE=TESSALY;Trusted_Connection=Yes"));
    // The check ignores case, so a password key in any spelling would fail it.
    QVERIFY(!taskWindowConnection::builtIn().contains(u"PWD", Qt::CaseInsensitive));
}

QTEST_MAIN(taskWindowTest)
#include "taskWindowTest.moc"
