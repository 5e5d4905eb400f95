// The table editor: one call replaces properties, columns and rows; hidden columns keep their
// texts; cells are read-only text as asked; the callback runs through the dispatch point.

#include "HeldWindow.h"
#include "platform/ui/formWindow.h"
#include "platform/ui/tableedControl.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

using platform::tableedControl;
using T = tableedControl;

namespace {

// Builds one column from four properties. A readonly of 1 makes its cells read-only and 0 makes
// them editable, as the test data below expects. A width of 0 hides the column.
T::tableedit_column col(const QString& title, int width, int readonly, platform::horAlignment a) {
    return T::column({T::title{title}, T::width{width}, T::readonly{readonly}, T::alignment{a}});
}

// Every table here gets zero insert_rows and delete_rows, and the given row selector style. An
// empty callback is used unless a test passes one.
std::vector<T::tableedit_property> properties(platform::rowSelector selector,
                                              T::tableCallback handler = {}) {
    return {T::callback{std::move(handler)}, T::insert_rows{0}, T::delete_rows{0},
            T::rowselector{selector, 10, 1}};
}

// Three visible 50-pixel columns, each with its own alignment. The tests go back to this set after
// the wider unifierColumns to check that nothing of the wider table stays.
const std::vector<T::tableedit_column> ruleColumns{col("NUM", 50, 1, platform::grid_center),
                                                   col("RULE", 50, 1, platform::grid_left_align),
                                                   col("SIDE", 50, 1, platform::grid_right_align)};

// REF1 and REF2 have width 0, so columns 0 and 3 are hidden. Their texts must still be readable
// through cellText.
const std::vector<T::tableedit_column> unifierColumns{
    col("REF1", 0, 1, platform::grid_center), col("VAR1", 100, 1, platform::grid_center),
    col(" ", 50, 1, platform::grid_center), col("REF2", 0, 1, platform::grid_right_align),
    col("TERM", 100, 1, platform::grid_center)};

// The table is created with the form as its parent and is positioned and sized before any test
// fills it. The destructor hands the form to endWindow.
struct fixture {
    platform::formWindow* form = new platform::formWindow(nullptr);
    tableedControl* table = new tableedControl(form);
    fixture() {
        form->setFont(platform::fontCreateByName("Times New Roman", 12));
        table->setPosition(2, 2);
        table->setSize(190, 118);
    }
    ~fixture() { tessaly::test::endWindow(form); }
    QStringList titles() const {
        QStringList t;
        for (int c = 0; c < table->columnCount(); ++c)
            t << table->columnTitle(c);
        return t;
    }
    // Reads one text per current column, so a row given fewer cells than there are columns still
    // yields a full list, with empty strings for the missing cells.
    QStringList rowTexts(int r) const {
        QStringList t;
        for (int c = 0; c < table->columnCount(); ++c)
            t << table->cellText(r, c);
        return t;
    }
};

} // namespace

class tableedTest : public QObject {
    Q_OBJECT
private slots:
    void replacesColumnsAndRowsAtOnce();
    void zeroWidthHidesColumnButKeepsTexts();
    void columnPropertiesReachTheCells_data();
    void columnPropertiesReachTheCells();
    void emptyRowListLeavesTitlesOnly();
    void rowSelectorStyle();
    void callbackRunsThroughDispatch();
};

// Each initTableEd call must replace titles, column count and rows together. Going from two rows
// to one row, and from three columns to five and back, leaves no trace of the earlier table.
void tableedTest::replacesColumnsAndRowsAtOnce() {
    fixture f;
    QCOMPARE(f.table->columnCount(), 0);
    QCOMPARE(f.table->rowCount(), 0);
    f.table->initTableEd(properties(platform::grid_nothing), ruleColumns,
                         {{T::s("1"), T::s("A"), T::s("x")}, {T::s("2"), T::s("B"), T::s("y")}});
    QCOMPARE(f.titles(), QStringList({"NUM", "RULE", "SIDE"}));
    QCOMPARE(f.rowTexts(1), QStringList({"2", "B", "y"}));

    f.table->initTableEd(properties(platform::grid_nothing), unifierColumns,
                         {{T::s("7"), T::s("X"), T::s("->"), T::s("5"), T::s("A(B,C)")}});
    QCOMPARE(f.titles(), QStringList({"REF1", "VAR1", " ", "REF2", "TERM"}));
    QCOMPARE(f.table->rowCount(), 1);
    QCOMPARE(f.rowTexts(0), QStringList({"7", "X", "->", "5", "A(B,C)"}));

    // Back to fewer columns: nothing of the wider table stays.
    f.table->initTableEd(properties(platform::grid_nothing), ruleColumns, {{T::s("3")}});
    // Under unifierColumns, column 0 was hidden by its zero width. After switching back it must be
    // shown again. The single given cell "3" leaves RULE and SIDE empty.
    QCOMPARE(f.titles(), QStringList({"NUM", "RULE", "SIDE"}));
    QCOMPARE(f.rowTexts(0), QStringList({"3", "", ""}));
    for (int c = 0; c < 3; ++c)
        QVERIFY(!f.table->isColumnHidden(c));
}

void tableedTest::zeroWidthHidesColumnButKeepsTexts() {
    fixture f;
    f.form->show();
    f.table->initTableEd(properties(platform::grid_nothing), unifierColumns,
                         {{T::s("7"), T::s("X"), T::s("->"), T::s("5"), T::s("[a,b]")}});
    // Follows the widths in unifierColumns: index 0 (REF1) and index 3 (REF2) are 0, and the rest
    // are 100 or 50.
    const std::vector<bool> hidden{true, false, false, true, false};
    for (int c = 0; c < 5; ++c)
        QCOMPARE(f.table->isColumnHidden(c), bool(hidden[static_cast<std::size_t>(c)]));
    QCOMPARE(f.table->cellText(0, 0), QString("7"));
    QCOMPARE(f.table->cellText(0, 3), QString("5"));
    // Widths are in pixels.
    QCOMPARE(f.table->tableWidget()->columnWidth(1), 100);
    QCOMPARE(f.table->tableWidget()->columnWidth(2), 50);
}

// Each row maps a platform readonly and alignment pair to the expected editable state and Qt
// alignment. Left and right alignment carry AlignVCenter, while AlignCenter already includes
// vertical centring.
void tableedTest::columnPropertiesReachTheCells_data() {
    QTest::addColumn<int>("readonly");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("qtAlignment");
    QTest::newRow("read-only centred")
        << 1 << int(platform::grid_center) << false << int(Qt::AlignCenter);
    QTest::newRow("read-only right")
        << 1 << int(platform::grid_right_align) << false << int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("editable left")
        << 0 << int(platform::grid_left_align) << true << int(Qt::AlignLeft | Qt::AlignVCenter);
}

void tableedTest::columnPropertiesReachTheCells() {
    QFETCH(int, readonly);
    QFETCH(int, alignment);
    QFETCH(bool, editable);
    QFETCH(int, qtAlignment);
    fixture f;
    f.table->initTableEd(properties(platform::grid_nothing),
                         {col("C", 40, readonly, platform::horAlignment(alignment))},
                         {{T::s("text")}});
    const QTableWidgetItem* item = f.table->tableWidget()->item(0, 0);
    QCOMPARE(bool(item->flags() & Qt::ItemIsEditable), editable);
    QCOMPARE(item->textAlignment(), qtAlignment);

    // The editable row ends after the flag checks. The keyboard part runs only for read-only
    // cells.
    if (editable)
        return;
    // The user's attempt to edit a read-only cell opens no editor and changes nothing.
    f.form->show();
    QTableWidget* w = f.table->tableWidget();
    w->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w->window()));
    w->setCurrentCell(0, 0);
    w->setFocus();
    // F2 is the usual edit key of Qt item views. Had an editor opened, focus would have moved to
    // it, so the next check shows none did. The typed "zz" and Return then go to the table itself.
    QTest::keyClick(w, Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), w);
    QTest::keyClicks(QApplication::focusWidget(), "zz");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(f.table->cellText(0, 0), QString("text"));
}

void tableedTest::emptyRowListLeavesTitlesOnly() {
    fixture f;
    f.table->initTableEd(properties(platform::grid_nothing), ruleColumns,
                         {{T::s("1"), T::s("A"), T::s("x")}});
    // An empty row list clears every row but keeps the columns and their titles.
    f.table->initTableEd(properties(platform::grid_nothing), ruleColumns, {});
    QCOMPARE(f.titles(), QStringList({"NUM", "RULE", "SIDE"}));
    QCOMPARE(f.table->rowCount(), 0);
}

// The form is shown because a header of a hidden window never reports isVisible as true.
// grid_number must show the vertical header and grid_nothing must hide it again.
void tableedTest::rowSelectorStyle() {
    fixture f;
    f.form->show();
    f.table->initTableEd(properties(platform::grid_number), ruleColumns, {{T::s("1")}});
    QVERIFY(f.table->tableWidget()->verticalHeader()->isVisible());
    f.table->initTableEd(properties(platform::grid_nothing), ruleColumns, {{T::s("1")}});
    QVERIFY(!f.table->tableWidget()->verticalHeader()->isVisible());
}

// The callback records the row and column, forwards the event to tab_Callback, then throws. The
// exception must reach the error responder installed here, and the test expects exactly one event
// for cell (0,1) and one error.
void tableedTest::callbackRunsThroughDispatch() {
    fixture f;
    std::vector<std::pair<int, int>> events;
    QStringList errors;
    platform::events::setErrorResponder(
        [&](const platform::exception& e) { errors << e.description(); });
    f.table->initTableEd(properties(platform::grid_nothing,
                                    [&](const T::tableEvent& e) {
                                        events.emplace_back(e.row, e.column);
                                        f.table->tab_Callback(e);
                                        throw platform::exception("from the callback");
                                    }),
                         ruleColumns, {{T::s("1"), T::s("A"), T::s("x")}});
    f.form->show();
    QTableWidget* w = f.table->tableWidget();
    w->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w->window()));
    w->setFocus();
    w->setCurrentCell(0, 1);
    QTest::keyClick(w, Qt::Key_Return);
    // The responder is cleared before the checks, because its lambda holds a reference to the
    // local errors list.
    platform::events::setErrorResponder({});
    QCOMPARE(events, (std::vector<std::pair<int, int>>{{0, 1}}));
    QCOMPARE(errors, QStringList{"from the callback"});
}

// QTEST_MAIN creates the QApplication and runs every private slot in declaration order, with each
// _data slot feeding the test of the same name.
QTEST_MAIN(tableedTest)
#include "tableedTest.moc"
