// The window base, forms in an MDI area, dialog units, buttons, the editor, and the dispatch
// point through which every listener and responder runs.

#include "HeldWindow.h"
#include "platform/core/stdio.h"
#include "platform/ui/button.h"
#include "platform/ui/editorControl.h"
#include "platform/ui/formWindow.h"
#include "platform/ui/tableedControl.h"
#include "platform/ui/treeViewControl.h"

#include <QFontInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>
#include <stdexcept>

using namespace platform;
using tessaly::test::endWindow;
using tessaly::test::heldWindow;

namespace {

// The smallest application window: a main window whose central widget is the MDI area.
class testFrame : public window {
public:
    // The window base receives a fresh main window as its widget, and the MDI area becomes that
    // main window's central widget, which in Qt also hands the area's ownership to the main
    // window.
    testFrame() : window(nullptr, new QMainWindow), area_(new QMdiArea) {
        static_cast<QMainWindow*>(getVpiWindow())->setCentralWidget(area_);
        getVpiWindow()->resize(1400, 1000);
    }
    // Forms given this frame as parent land in this area: the test at the form rectangle checks
    // that the sub-window's MDI area is this one.
    QMdiArea* mdiArea() const override { return area_; }
    // The viewport is the coordinate space in which the form tests measure where a form's client
    // area stands.
    QWidget* clientWidget() const override { return area_->viewport(); }

private:
    QMdiArea* area_;
};

// A form that reports its own end.
class testForm : public formWindow {
public:
    testForm(window* parent, bool* gone) : formWindow(parent), gone_(gone) {}
    // The flag pointer must outlive the form; each test points it at a local that lives past the
    // form's end.
    ~testForm() override { *gone_ = true; }

private:
    // Not owned; written once, from the destructor.
    bool* gone_;
};

// A form whose constructor raises once the window base stands.
class failingForm : public formWindow {
public:
    // The throw comes after the formWindow base is fully built, so the base's destructor runs
    // during unwinding; the test for a raising constructor checks what that leaves behind.
    explicit failingForm(window* parent) : formWindow(parent) {
        throw platform::exception("failing form");
    }
};

// Collects what reaches the error responder while it lives.
struct errorLog {
    // Each entry is the exception's fullText, which puts the message and each named value on lines
    // of their own.
    QStringList texts;
    // The responder captures this, so the log must stay where it was made; each test keeps it as a
    // local for its whole body.
    errorLog() {
        events::setErrorResponder([this](const platform::exception& e) { texts << e.fullText(); });
    }
    // Setting an empty responder on the way out keeps a later dispatch from writing into a log
    // that no longer exists.
    ~errorLog() { events::setErrorResponder({}); }
};

// A form's end, after close or an OK click, is only observed once the posted DeferredDelete events
// have been sent, so the tests call this before checking that the form is gone.
void processDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Handles whatever the deletions themselves posted, so that the sub-window list and the
    // guarded pointers are up to date.
    QCoreApplication::processEvents();
}

} // namespace

class windowTest : public QObject {
    Q_OBJECT
private slots:
    void fontFacesMapToInstalledTwins_data();
    void fontFacesMapToInstalledTwins();
    void conversionRoundsLikeDialogTemplates_data();
    void conversionRoundsLikeDialogTemplates();
    void dispatchHandsEveryExceptionToTheResponder_data();
    void dispatchHandsEveryExceptionToTheResponder();
    void withoutResponderTheTextGoesToStandardOutput();
    void oneEventEndsAtTheFirstFailingListener_data();
    void oneEventEndsAtTheFirstFailingListener();
    void formOpensInMdiAreaAtItsRectangle();
    void resizingTheFormMovesNoControl();
    void controlsFollowAFontChange();
    void buttonHasDefaultSizeCaptionAndResponder();
    void okButtonClosesItsForm();
    void closingTheFrameEndsItsForms();
    void aFormWhoseConstructorRaisesLeavesNoWindowBehind();
    void editorGivesItsEntireText();
};

// Each row names a face that may not be installed, the installed families accepted in its place,
// and the ranges the font's dialog base units must fall in.
void windowTest::fontFacesMapToInstalledTwins_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("points");
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<int>("minX");
    QTest::addColumn<int>("maxX");
    QTest::addColumn<int>("minY");
    QTest::addColumn<int>("maxY");
    // At 96 dots per inch (16 pixels for 12 points): the serif capitals are wide, so the
    // average of the 52 letters is about 9 pixels.
    QTest::newRow("Times New Roman 12")
        << "Times New Roman" << 12 << QStringList{"Liberation Serif"} << 8 << 10 << 17 << 20;
    // Tahoma 8 comes to about 10.7 pixels at 96 dots per inch, hence a base height range of 11 to
    // 14.
    QTest::newRow("Tahoma 8") << "Tahoma" << 8 << QStringList{"DejaVu Sans", "Liberation Sans"} << 5
                              << 7 << 11 << 14;
}

void windowTest::fontFacesMapToInstalledTwins() {
    QFETCH(QString, face);
    QFETCH(int, points);
    QFETCH(QStringList, families);
    // The requested point size must survive the substitution unchanged, whichever family takes the
    // face's place.
    const QFont font = fontCreateByName(face, points);
    QVERIFY2(families.contains(QFontInfo(font).family()), qPrintable(QFontInfo(font).family()));
    QCOMPARE(QFontInfo(font).pointSize(), points);
    // The base units are derived from the substituted font's metrics, so only ranges are checked,
    // not exact values.
    const dialogUnits u = dialogUnits::of(font);
    QFETCH(int, minX);
    QFETCH(int, maxX);
    QFETCH(int, minY);
    QFETCH(int, maxY);
    QVERIFY2(u.baseX() >= minX && u.baseX() <= maxX, qPrintable(QString::number(u.baseX())));
    QVERIFY2(u.baseY() >= minY && u.baseY() <= maxY, qPrintable(QString::number(u.baseY())));
}

// Each row gives the pixels for both axes; for example, 284 units on x is 284 * 7 / 4 = 497, and
// on y it is 284 * 19 / 8 = 674.5, which rounds up to 675.
void windowTest::conversionRoundsLikeDialogTemplates_data() {
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("xPixels");
    QTest::addColumn<int>("yPixels");
    // Base units 7 by 19: x = units * 7 / 4, y = units * 19 / 8, halves rounded up.
    QTest::newRow("0") << 0 << 0 << 0;
    // One unit gives 1.75 on x and 2.375 on y, both ending at 2: the first rounds up and the
    // second rounds down.
    QTest::newRow("1") << 1 << 2 << 2;
    QTest::newRow("2") << 2 << 4 << 5;
    QTest::newRow("button height 16") << 16 << 28 << 38;
    QTest::newRow("button width 56") << 56 << 98 << 133;
    QTest::newRow("form height 284") << 284 << 497 << 675;
    QTest::newRow("form width 396") << 396 << 693 << 941;
}

void windowTest::conversionRoundsLikeDialogTemplates() {
    QFETCH(int, units);
    QFETCH(int, xPixels);
    QFETCH(int, yPixels);
    // Explicit base units make these rows independent of any installed font.
    const dialogUnits u(7, 19);
    QCOMPARE(u.xToPixels(units), xPixels);
    QCOMPARE(u.yToPixels(units), yPixels);
    // Negative units must give the mirrored result, so -1 gives -2 and not -1: halves are rounded
    // away from zero on both sides.
    QCOMPARE(u.xToPixels(-units), -xPixels);
}

// The kind column chooses what the body throws; 3 throws nothing, so no text is expected.
void windowTest::dispatchHandsEveryExceptionToTheResponder_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("platform exception with named values")
        << 0 << "Native ODBC exception\nSqlState = 42S02\nNativeErrorCode = 208";
    QTest::newRow("standard exception") << 1 << "vector too long";
    QTest::newRow("anything else") << 2 << "Unknown exception";
    QTest::newRow("nothing thrown") << 3 << "";
}

void windowTest::dispatchHandsEveryExceptionToTheResponder() {
    QFETCH(int, kind);
    QFETCH(QString, expected);
    errorLog log;
    const bool returned = events::dispatch([kind] {
        if (kind == 0)
            throw platform::exception("Native ODBC exception",
                                      {{"SqlState", "42S02"}, {"NativeErrorCode", "208"}});
        if (kind == 1)
            throw std::length_error("vector too long");
        if (kind == 2)
            throw 42;
    });
    // Dispatch returns true only when the body completed without throwing.
    QCOMPARE(returned, expected.isEmpty());
    QCOMPARE(log.texts, expected.isEmpty() ? QStringList{} : QStringList{expected});
}

void windowTest::withoutResponderTheTextGoesToStandardOutput() {
    QString out;
    // The sink catches what would go to standard output; it is cleared at the end so that later
    // tests write to the process's own output again.
    stdio::setSink([&](const QString& text) { out += text; });
    // With no responder set, the full text goes to the sink followed by a newline.
    events::dispatch([] { throw platform::exception("first", {{"itemId", "7"}}); });
    // A responder that fails itself does not let the exception escape either.
    events::setErrorResponder([](const platform::exception&) { throw std::runtime_error("x"); });
    // Even though the responder fails, the text of the second exception still reaches the output,
    // and the responder's own exception adds nothing to it.
    events::dispatch([] { throw platform::exception("second"); });
    events::setErrorResponder({});
    stdio::setSink({});
    QCOMPARE(out, QString("first\nitemId = 7\nsecond\n"));
}

void windowTest::oneEventEndsAtTheFirstFailingListener_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("failing");
    QTest::addColumn<QStringList>("perEvent");
    // Three listeners a, b, c of one kind; the one at index "failing" raises "<name> failed".
    // Show and destroy come once; the others come twice, so the second event shows that the
    // next event starts again with the first listener.
    for (const char* kind : {"show", "size", "destroy", "expand end", "table cell"}) {
        // Each kind gets four rows: none fails, the first, the middle, or the last listener fails;
        // perEvent lists the listeners run by one event, up to and including the failing one.
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s, none fails", kind) << k << -1 << QStringList{"a", "b", "c"};
        QTest::addRow("%s, first fails", kind) << k << 0 << QStringList{"a"};
        QTest::addRow("%s, middle fails", kind) << k << 1 << QStringList{"a", "b"};
        QTest::addRow("%s, last fails", kind) << k << 2 << QStringList{"a", "b", "c"};
    }
}

void windowTest::oneEventEndsAtTheFirstFailingListener() {
    QFETCH(QString, kind);
    QFETCH(int, failing);
    QFETCH(QStringList, perEvent);
    errorLog log;
    // A form without a parent is used, so no MDI frame is involved; only its own widget is held,
    // because the destroy kind deletes that widget while the test runs.
    auto* form = new formWindow(nullptr);
    form->setRect({0, 0, 220, 220});
    const QPointer<QWidget> formWidget(form->getVpiWindow());
    auto* tree = new treeViewControl(form);
    tree->setSize(200, 100);
    // A is inserted expanded and has B as a child, so toggling A changes its expansion each time.
    tree->insertItem(1, 0, treeViewControl::last, "A", {treeViewControl::expanded}, 0, 0);
    tree->insertItem(2, 1, treeViewControl::last, "B", {}, 0, 0);
    auto* table = new tableedControl(form);
    table->setPosition(0, 110);
    // Only the table kind fills this; it stays empty for every other kind and is passed to
    // initTableEd either way.
    std::vector<tableedControl::tableedit_property> tableCallbacks;

    QStringList calls;
    // add registers one listener body for the chosen kind, and fire raises one event of that kind;
    // the rest of the test is the same for all five kinds.
    std::function<void(std::function<void()>)> add;
    std::function<void()> fire;
    // Two events unless the kind can only happen once: show and destroy set this to one.
    int events = 2;
    if (kind == "show") {
        add = [&](auto body) {
            form->addShowListener([body, form](window* source, std::intptr_t) {
                // Every listener of the form also checks that it is told the form itself as its
                // source.
                QCOMPARE(source, form);
                body();
            });
        };
        fire = [&] { form->show(); };
        events = 1;
    } else if (kind == "size") {
        add = [&](auto body) {
            form->addSizeListener([body, form](window* source) {
                QCOMPARE(source, form);
                body();
            });
        };
        fire = [&] {
            // The resize event is sent straight to the form's widget; its sizes are otherwise
            // arbitrary.
            QResizeEvent resized(QSize(300, 200), QSize(220, 220));
            QCoreApplication::sendEvent(formWidget, &resized);
        };
    } else if (kind == "destroy") {
        add = [&](auto body) {
            form->addDestroyListener([body, form](window* source) {
                QCOMPARE(source, form);
                body();
            });
        };
        // Deleting the widget is what ends the form here.
        fire = [&] { delete formWidget.data(); };
        events = 1;
    } else if (kind == "expand end") {
        add = [&](auto body) {
            tree->addExpandEndListener(
                [body](treeViewControl*, treeViewControl::itemId, bool) { body(); });
        };
        // A collapses, then expands again, as under the user's clicks.
        fire = [&] {
            // The first call collapses A, since it was inserted expanded; the second expands it
            // again.
            QTreeView* view = tree->treeView();
            const QModelIndex a = view->model()->index(0, 0);
            view->setExpanded(a, !view->isExpanded(a));
        };
    } else {
        add = [&](auto body) {
            tableCallbacks.push_back(
                tableedControl::callback{[body](const tableedControl::tableEvent&) { body(); }});
        };
        // Emitting the signal directly stands for a user's activation of the only cell, at row 0
        // and column 0.
        fire = [&] { Q_EMIT table->tableWidget()->cellActivated(0, 0); };
    }
    const QStringList names{"a", "b", "c"};
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names[i];
        const bool fails = i == failing;
        // The name and failure flag are copied into each body, while calls is shared by reference,
        // so the bodies record their order of execution.
        add([&calls, name, fails] {
            calls << name;
            if (fails)
                throw platform::exception(name + " failed");
        });
    }
    // The call has to come after the loop, because table callbacks only reach the table through
    // this call; it sets one column and one row holding "x".
    table->initTableEd(tableCallbacks, {tableedControl::column({})}, {{tableedControl::s("x")}});
    // For the show kind, the first fire is itself the show.
    if (kind != "show")
        form->show();

    QStringList expected;
    QStringList errors;
    // For example, with the middle listener failing and two size events, calls becomes a, b, a, b
    // and errors becomes "b failed" twice; the second event starting again at a shows that the
    // failure did not stop later events.
    for (int i = 0; i < events; ++i) {
        fire();
        expected += perEvent;
        if (failing >= 0)
            errors << perEvent.last() + " failed";
    }
    QCOMPARE(calls, expected);
    QCOMPARE(log.texts, errors);
    // This ends the form for every kind but destroy.
    delete formWidget.data();
}

void windowTest::formOpensInMdiAreaAtItsRectangle() {
    heldWindow<testFrame> frame(new testFrame);
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame->getVpiWindow()));
    auto* form = new formWindow(frame.get());
    form->setFont(fontCreateByName("Times New Roman", 12));
    form->setText("treeForm");
    // In left, top, right, bottom order, this rectangle is 396 by 284 dialog units, the same sizes
    // as the form rows of the conversion test.
    form->setRect({50, 40, 446, 324});
    form->setDecoration(titlebar(
        {frameButton::closebutton, frameButton::maximizebutton, frameButton::minimizebutton}));
    form->setBorder(border::sizeborder);
    form->setState({18, 17});
    form->menuSet(nomenu);
    int shows = 0;
    form->addShowListener([&](window*, std::intptr_t) {
        ++shows;
        QVERIFY(form->getVpiWindow()->isVisible());
    });
    form->show();
    QCOMPARE(shows, 1);
    QMdiSubWindow* sub = form->subWindow();
    QVERIFY(sub);
    QCOMPARE(sub->mdiArea(), frame->mdiArea());
    QCOMPARE(frame->mdiArea()->subWindowList().size(), 1);
    QCOMPARE(sub->windowTitle(), QString("treeForm"));
    // Of the two values set, only 18 is expected back.
    QCOMPARE(form->getState(), std::vector<int>{18});

    // The client area stands at the rectangle, in the form's own units, within the MDI area.
    const QRect expected = form->units().toPixels(rct{50, 40, 446, 324});
    QWidget* client = form->getVpiWindow();
    // The client widget's origin is mapped into the MDI viewport, so the sub-window's title bar
    // and border are left out of the comparison.
    QCOMPARE(QRect(client->mapTo(frame->mdiArea()->viewport(), QPoint(0, 0)), client->size()),
             expected);
    const Qt::WindowFlags flags = sub->windowFlags();
    QVERIFY(flags.testFlags(Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint));

    // A second form opens at the same rectangle, independent of the first.
    bool secondGone = false;
    // The second form ends through testForm, which lets the test see its destructor run after the
    // close.
    auto* second = new testForm(frame.get(), &secondGone);
    second->setFont(fontCreateByName("Times New Roman", 12));
    second->setRect({50, 40, 446, 324});
    second->show();
    QCOMPARE(frame->mdiArea()->subWindowList().size(), 2);
    QCOMPARE(second->getVpiWindow()->mapTo(frame->mdiArea()->viewport(), QPoint(0, 0)),
             expected.topLeft());

    // A later title reaches the MDI frame; a closed form goes with its frame.
    form->setText("renamed");
    QCOMPARE(sub->windowTitle(), QString("renamed"));
    // A guarded pointer shows that the MDI sub-window itself is deleted too, and not only the
    // form.
    const QPointer<QMdiSubWindow> secondFrame = second->subWindow();
    second->close();
    // The close takes effect only through a deferred delete, so secondGone would still be false
    // before this call.
    processDeferredDeletes();
    QVERIFY(secondGone);
    QVERIFY(secondFrame.isNull());
    QCOMPARE(frame->mdiArea()->subWindowList().size(), 1);
}

void windowTest::resizingTheFormMovesNoControl() {
    heldWindow<testFrame> frame(new testFrame);
    frame->show();
    auto* form = new formWindow(frame.get());
    form->setFont(fontCreateByName("Times New Roman", 12));
    form->setRect({50, 40, 446, 324});
    auto* tree = new treeViewControl(form);
    tree->setPosition(2, 30);
    tree->setSize(200, 234);
    auto* editor = new editorControl(form);
    editor->setPosition(2, 2);
    editor->setSize(392, 26);
    auto* table = new tableedControl(form);
    table->setPosition(204, 150);
    table->setSize(190, 114);
    auto* push = new button(form);
    push->setPosition(118, 266);
    form->show();

    // Positions are set in dialog units: the tree at 2, 30 with size 200 by 234 becomes rct{2, 30,
    // 202, 264}, and the button at 118, 266 with its default 56 by 16 becomes rct{118, 266, 174,
    // 282}.
    const std::vector<QWidget*> controls{tree->getVpiWindow(), editor->getVpiWindow(),
                                         table->getVpiWindow(), push->getVpiWindow()};
    std::vector<QRect> before;
    for (QWidget* c : controls)
        before.push_back(c->geometry());
    const dialogUnits u = form->units();
    QCOMPARE(before[0], u.toPixels(rct{2, 30, 202, 264}));
    QCOMPARE(before[3], u.toPixels(rct{118, 266, 174, 282}));

    // Shrinking, maximizing, restoring and growing the sub-window must leave every control at its
    // first geometry: nothing anchors the controls to the form's edges.
    form->subWindow()->resize(form->subWindow()->size() / 2);
    form->subWindow()->showMaximized();
    form->subWindow()->showNormal();
    form->subWindow()->resize(form->subWindow()->size() * 2);
    for (std::size_t i = 0; i < controls.size(); ++i)
        QCOMPARE(controls[i]->geometry(), before[i]);
}

void windowTest::controlsFollowAFontChange() {
    auto* form = new formWindow(nullptr);
    auto* push = new button(form);
    push->setPosition(10, 20);
    // The button gets its default 56 by 16 units, so its rectangle is rct{10, 20, 66, 36} in
    // whatever units the current font gives.
    form->setFont(fontCreateByName("Times New Roman", 24));
    const dialogUnits big = form->units();
    QCOMPARE(push->getVpiWindow()->geometry(), big.toPixels(rct{10, 20, 66, 36}));
    // A smaller font gives a smaller base width, and the button's geometry must follow it in the
    // new units without any further call.
    form->setFont(fontCreateByName("Times New Roman", 12));
    QVERIFY(form->units().baseX() < big.baseX());
    QCOMPARE(push->getVpiWindow()->geometry(), form->units().toPixels(rct{10, 20, 66, 36}));
    endWindow(form);
}

void windowTest::buttonHasDefaultSizeCaptionAndResponder() {
    errorLog log;
    heldWindow<testFrame> frame(new testFrame);
    frame->show();
    auto* form = new formWindow(frame.get());
    form->setFont(fontCreateByName("Times New Roman", 12));
    auto* push = new button(form);
    push->setText("CHECK RULES1");
    push->setPosition(2, 266);
    std::vector<button*> clicked;
    // The second click throws; the responder still counts as called, the click goes through
    // dispatch, and only that one text reaches the log.
    push->setClickResponder([&](button* source) {
        clicked.push_back(source);
        if (clicked.size() == 2)
            throw platform::exception("in a click responder");
        return button::defaultaction;
    });
    form->show();
    QCOMPARE(push->pushButton()->text(), QString("CHECK RULES1"));
    // Without an explicit size, the button takes 56 by 16 dialog units.
    QCOMPARE(push->getVpiWindow()->size(), form->units().toPixels(rct{0, 0, 56, 16}).size());
    QTest::mouseClick(push->pushButton(), Qt::LeftButton);
    QTest::mouseClick(push->pushButton(), Qt::LeftButton);
    QCOMPARE(clicked, (std::vector<button*>{push, push}));
    QCOMPARE(log.texts, QStringList{"in a click responder"});
    // A plain button's default action does nothing: the form stays.
    QVERIFY(form->getVpiWindow()->isVisible());
}

void windowTest::okButtonClosesItsForm() {
    heldWindow<testFrame> frame(new testFrame);
    frame->show();
    bool gone = false;
    auto* form = new testForm(frame.get(), &gone);
    QStringList destroyed;
    // The listener checks that it is called once and with the form as its source.
    form->addDestroyListener([&](window* source) {
        QCOMPARE(source, form);
        destroyed << "form";
    });
    button* ok = button::newOk(form);
    // newOk sets the caption "&Ok"; it is changed afterwards, so the close comes from the button's
    // action and not from its text.
    QCOMPARE(ok->pushButton()->text(), QString("&Ok"));
    ok->setText("&OK");
    form->show();
    QTest::mouseClick(ok->pushButton(), Qt::LeftButton);
    // The OK action's close only completes after the deferred deletes are processed.
    processDeferredDeletes();
    QVERIFY(gone);
    QCOMPARE(destroyed, QStringList{"form"});
    QVERIFY(frame->mdiArea()->subWindowList().isEmpty());
}

void windowTest::closingTheFrameEndsItsForms() {
    bool gone[2] = {false, false};
    QStringList destroyed;
    {
        auto* frame = new testFrame;
        frame->show();
        for (bool& g : gone) {
            auto* form = new testForm(frame, &g);
            form->addDestroyListener([&](window*) { destroyed << "form"; });
            form->show();
        }
        frame->addDestroyListener([&](window*) { destroyed << "frame"; });
        frame->getVpiWindow()->setAttribute(Qt::WA_DeleteOnClose);
        frame->close();
        processDeferredDeletes();
    }
    QVERIFY(gone[0] && gone[1]);
    // The frame's destroy listeners run before either form ends, and each form's listener runs
    // once.
    QCOMPARE(destroyed, QStringList({"frame", "form", "form"}));
}

void windowTest::aFormWhoseConstructorRaisesLeavesNoWindowBehind() {
    heldWindow<testFrame> frame(new testFrame);
    QWidget* frameWidget = frame->getVpiWindow();
    // The lookup is recursive, so anything present before, at any depth, is excluded when the new
    // direct child is searched for.
    const QList<QWidget*> before = frameWidget->findChildren<QWidget*>();
    QVERIFY_THROWS_EXCEPTION(platform::exception, new failingForm(frame.get()));
    // Its widget stays behind, hidden, tied to no window object: the frame's end, which takes
    // it along, touches nothing of the form that never was.
    QWidget* left = nullptr;
    for (QWidget* w : frameWidget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!before.contains(w))
            left = w;
    QVERIFY(left);
    QVERIFY(!left->isVisible());
    QCOMPARE(detail::windowLink::of(left), nullptr);
    const QPointer<QWidget> leftAlive(left);
    frame.reset();
    QVERIFY(leftAlive.isNull());
}

void windowTest::editorGivesItsEntireText() {
    auto* form = new formWindow(nullptr);
    auto* editor = new editorControl(form);
    editor->setSize(392, 26);
    form->show();
    // An editor never given text yields an empty string.
    QCOMPARE(editor->getEntireText(), QString());
    // Quotes, a semicolon, non-ASCII symbols and a line break must all come back exactly as they
    // were set.
    const QString formula = QString::fromUtf8("A ∧ ¬B ⊢ 'x''; DROP TABLE RULES; --\nsecond line");
    editor->setEntireText(formula);
    QCOMPARE(editor->getEntireText(), formula);
    editor->editorWidget()->moveCursor(QTextCursor::End);
    // The cursor is moved to the end first, so the typed text is appended rather than inserted at
    // the start.
    QTest::keyClicks(editor->editorWidget(), " typed");
    QCOMPARE(editor->getEntireText(), formula + " typed");
    // Pasted text comes back as it was: a no-break space or a line separator is not turned
    // into a blank or a line break.
    const QString pasted = QString::fromUtf8("p\u00A0\u2227\u2028q\u00A0");
    editor->editorWidget()->insertPlainText(pasted);
    QCOMPARE(editor->getEntireText(), formula + " typed" + pasted);
    endWindow(form);
}

QTEST_MAIN(windowTest)
#include "windowTest.moc"
