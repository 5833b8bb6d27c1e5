// The line grid of page "Линии" as a user drives it: clicks, double clicks, typing with Tab
// and Shift+Tab, the keyboard, Delete; and its columns.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "ui/line_list_model.h"
#include "ui/line_page.h"
#include "ui_test_util.h"

using namespace ui;
using namespace uitest;

namespace {

// The demo network with two more lines, shown and active.
struct ThreeLines : DemoWindow {
    QTableView* grid = nullptr;
    ThreeLines() {
        if (!w->start()) qFatal("start-up failed");
        w->linePage()->addLine();
        w->linePage()->addLine();
        w->resize(1200, 700);
        w->show();
        if (!QTest::qWaitForWindowActive(w.get())) qFatal("the window did not become active");
        grid = w->linePage()->lineGrid();
        grid->setFocus();
    }
    QPoint at(int row, int column) const { return grid->visualRect(grid->model()->index(row, column)).center(); }
    void click(int row, int column) const { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at(row, column)); }
    // What a window system delivers for a double click: press, release, double click, release.
    void doubleClick(int row, int column) const {
        const QPoint p = at(row, column);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, p);
    }
    QList<int> selectedRows() const {
        QList<int> rows;
        for (const QModelIndex& i : grid->selectionModel()->selectedRows()) rows << i.row();
        return rows;
    }
    // The editor that has the keyboard.
    QWidget* editor() const { return QApplication::focusWidget(); }
    // A cell editor is open (editors live on the grid's viewport).
    bool editing() const { return editor() && editor()->parentWidget() == grid->viewport(); }
};

}  // namespace

class LinePageTest : public QObject {
    Q_OBJECT
private slots:
    void aClickSelectsExactlyThatRow() {
        ThreeLines t;
        QCOMPARE(t.app->set.CurLine, 3);
        QCOMPARE(t.selectedRows(), QList<int>{2});
        t.click(0, LineListModel::To);
        QCOMPARE(t.app->set.CurLine, 1);
        QCOMPARE(t.selectedRows(), QList<int>{0});
        QCOMPARE(t.grid->currentIndex(), t.grid->model()->index(0, LineListModel::To));
        // The toolbar's "Следующая линия" moves the highlight along: none stays behind.
        t.w->findChild<QAction*>("SpeedButton3")->trigger();
        QCOMPARE(t.app->set.CurLine, 2);
        QCOMPARE(t.selectedRows(), QList<int>{1});
        QCOMPARE(t.grid->currentIndex().row(), 1);
        // The keyboard too.
        QTest::keyClick(t.grid, Qt::Key_Down);
        QCOMPARE(t.app->set.CurLine, 3);
        QCOMPARE(t.selectedRows(), QList<int>{2});
        // A click on the current row selects it again: its span goes back to 1.
        t.app->setCurrentSpan(4, 3);
        t.click(2, LineListModel::From);
        QCOMPARE(t.app->set.CurSpan[3], 1);
        // So does a click that changes the row, once.
        t.app->setCurrentSpan(5, 1);
        t.click(0, LineListModel::From);
        QCOMPARE(t.app->set.CurSpan[1], 1);
        QCOMPARE(t.selectedRows(), QList<int>{0});
    }

    void aDoubleClickOpensTheEditorAtOnce() {
        ThreeLines t;
        t.doubleClick(1, LineListModel::To);
        QVERIFY(t.editing());
        QCOMPARE(t.grid->currentIndex(), t.grid->model()->index(1, LineListModel::To));
        QCOMPARE(t.app->set.CurLine, 2);
        auto* edit = qobject_cast<QLineEdit*>(t.editor());
        QVERIFY(edit);
        QCOMPARE(edit->text(), QString());
        edit->setText(QStringLiteral("ПС Восточная"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();  // Return commits from the event loop
        QCOMPARE(t.app->set.line(2).NameTo, std::string("ПС Восточная"));
    }

    void tabGoesRoundTheCellsOfTheRowBeingEdited() {
        ThreeLines t;
        t.click(1, LineListModel::From);
        // Typing starts the editor with the typed text; Tab takes it to the next field.
        QTest::keyClick(t.grid, 'P');
        QVERIFY(t.editing());
        QTest::keyClicks(t.editor(), QStringLiteral("S Alfa"));
        QTest::keyClick(t.editor(), Qt::Key_Tab);
        QCOMPARE(t.grid->currentIndex(), t.grid->model()->index(1, LineListModel::To));
        QVERIFY(t.editing());
        QTest::keyClicks(t.editor(), QStringLiteral("PS Beta"));
        QTest::keyClick(t.editor(), Qt::Key_Tab);
        QCOMPARE(t.grid->currentIndex(), t.grid->model()->index(1, LineListModel::LineNo));
        auto* number = qobject_cast<QLineEdit*>(t.editor());
        QVERIFY(number);
        number->selectAll();
        QTest::keyClicks(number, QStringLiteral("215"));
        QTest::keyClick(number, Qt::Key_Tab);
        QCOMPARE(t.grid->currentIndex(), t.grid->model()->index(1, LineListModel::Voltage));
        QVERIFY(qobject_cast<QComboBox*>(t.editor()));
        // Past the last field Tab comes back to the first of the same row.
        QTest::keyClick(t.editor(), Qt::Key_Tab);
        QCOMPARE(t.grid->currentIndex(), t.grid->model()->index(1, LineListModel::From));
        QTest::keyClick(t.editor(), Qt::Key_Backtab);
        QCOMPARE(t.grid->currentIndex(), t.grid->model()->index(1, LineListModel::Voltage));
        QTest::keyClick(t.editor(), Qt::Key_Backtab);
        QCOMPARE(t.grid->currentIndex(), t.grid->model()->index(1, LineListModel::LineNo));
        QTest::keyClick(t.editor(), Qt::Key_Escape);
        // Each value landed in its own column of its own line; the other lines are untouched.
        const auto& l = t.app->set.line(2);
        QCOMPARE(l.NameFrom, std::string("PS Alfa"));
        QCOMPARE(l.NameTo, std::string("PS Beta"));
        QCOMPARE(l.LineNo, 215);
        QCOMPARE(t.app->set.CurLine, 2);
        QCOMPARE(t.app->set.line(3).NameFrom, std::string(""));
        QCOMPARE(t.app->set.line(1).NameFrom, std::string("ПС Северная"));
    }

    void deleteNamesTheLineInItsQuestion() {
        ThreeLines t;
        t.click(0, LineListModel::No);
        t.asker.answers = {Answer::Cancel};
        QTest::keyClick(t.grid, Qt::Key_Delete);
        QCOMPARE(t.app->set.LineCount, 3);
        const QString q = t.asker.asked.last();
        QVERIFY2(q.startsWith(QStringLiteral("Вы действительно хотите удалить выбранный элемент")), qPrintable(q));
        QVERIFY2(q.contains(QStringLiteral("110 кВ ПС Северная-ПС Заречная")), qPrintable(q));
        t.asker.answers = {Answer::Yes};
        t.w->findChild<QAction*>("SpeedButton7")->trigger();
        QCOMPARE(t.app->set.LineCount, 2);
        QCOMPARE(t.app->set.line(1).NameFrom, std::string(""));
    }

    void columnsFitHeadersAndContentsAndNumbersAlignRight() {
        ThreeLines t;
        const int designed[LineListModel::Count] = {27, 109, 104, 39, 33, 47, 40, 40, 40, 40,
                                                    40, 40,  40,  40, 40, 40, 27, 27, 86};
        auto* header = t.grid->horizontalHeader();
        for (int c = 0; c < LineListModel::Count; ++c) {
            QVERIFY2(t.grid->columnWidth(c) >= designed[c], qPrintable(QString::number(c)));
            QVERIFY2(t.grid->columnWidth(c) >= header->sectionSizeHint(c), qPrintable(QString::number(c)));
        }
        // A long name widens its column as soon as it is typed in.
        const int before = t.grid->columnWidth(LineListModel::From);
        t.grid->model()->setData(t.grid->model()->index(0, LineListModel::From),
                                 QStringLiteral("ПС Очень Длинное Название"), Qt::EditRole);
        QVERIFY(t.grid->columnWidth(LineListModel::From) > before);
        for (int c : {int(LineListModel::No), int(LineListModel::LineNo), int(LineListModel::Spans)})
            QCOMPARE(t.grid->model()->index(0, c).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                     int(Qt::AlignRight));
        QCOMPARE(t.grid->model()->index(0, LineListModel::From).data(Qt::TextAlignmentRole).toInt() &
                     Qt::AlignHorizontal_Mask,
                 int(Qt::AlignLeft));
    }
};

QTEST_MAIN(LinePageTest)
#include "line_page_test.moc"
