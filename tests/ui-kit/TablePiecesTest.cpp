/*
 * Checks small table, split and scroll pieces by rendering them and comparing pixels with the
 * program's named colours, and by recording repaint regions. plainTable builds a one-column table
 * without headers, with 20-point rows and whole-row selection, so row r fills y 20r to 20r + 19
 * and its bottom line lies at 20(r + 1) − 1. The tests cover separator colours around a selected
 * row, a table that keeps its selection on a click below the rows, a one-point divider that
 * redraws when another window resizes, hover state under scrolling, and a bordered scroll view
 * with fixed scroller widths.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QPaintEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "QtTestApp.h"
#include "ScrolledCell.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/MyScroller.h"
#include "ui-kit/ScrollViewWithBorder.h"
#include "ui-kit/SplitViewWithDivider.h"
#include "ui-kit/TableCellViewWithTracking.h"
#include "ui-kit/TableviewNoEmptySelection.h"
#include "ui-kit/TreeItemRowView.h"

namespace {

class TablePiecesTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
};

QStandardItemModel* rows(int count, QObject* parent) {
    // The model is parented to the given object, so it is deleted with the table.
    auto* model = new QStandardItemModel(count, 1, parent);
    for (int i = 0; i < count; ++i) model->setItem(i, new QStandardItem(QString("row %1").arg(i)));
    return model;
}

void plainTable(QTableView& table, int rowCount) {
    table.setModel(rows(rowCount, &table));
    table.setShowGrid(false);
    table.horizontalHeader()->hide();
    table.verticalHeader()->hide();
    table.horizontalHeader()->setStretchLastSection(true);
    // A fixed section size of 20 makes every row's pixel position computable in the tests.
    table.verticalHeader()->setDefaultSectionSize(20);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.resize(200, 200);
}

// Only rgb() is compared, so alpha is ignored.
bool sameColour(QColor pixel, const Color& expected) { return pixel.rgb() == expected.toQColor().rgb(); }

// Records the regions a widget repaints.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        // Each paint event's region is added up, and returning false lets the widget paint as
        // usual.
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

}  // namespace

TEST_F(TablePiecesTest, SelectingARowRedrawsTheSeparatorAboveIt) {
    QTableView table;
    plainTable(table, 5);
    // The row view is created as the table's child and is not referred to again; the table owns
    // it.
    new TreeItemRowView(&table);
    table.show();
    QApplication::processEvents();
    PaintRecorder recorder;
    // The filter is installed after the first processEvents, so the initial full paint is not
    // recorded.
    table.viewport()->installEventFilter(&recorder);

    table.selectRow(2);
    QApplication::processEvents();
    // Row 1's bottom line, 2 × 20 − 1 = 39, sits directly above selected row 2, so selecting row 2
    // must repaint row 1 as well.
    const int row1Separator = 2 * 20 - 1;
    EXPECT_TRUE(recorder.painted.contains(QPoint(100, row1Separator))) << "row 1 is redrawn";

    QImage shot = table.viewport()->grab().toImage();
    EXPECT_TRUE(sameColour(shot.pixelColor(100, row1Separator), appsListSelectedCellBordersColor()));
    // y 59 is row 2's own bottom line and y 79 is row 3's, and the two take different colours.
    // Point (150, 50) lies inside row 2 and shows the selected fill.
    EXPECT_TRUE(sameColour(shot.pixelColor(100, 3 * 20 - 1), appsListSelectedCellBordersColor())) << "the row's own";
    EXPECT_TRUE(sameColour(shot.pixelColor(100, 4 * 20 - 1), appsListCellSelectedSeparatorColor()));
    EXPECT_TRUE(sameColour(shot.pixelColor(150, 2 * 20 + 10), dependenciesSelectedCellColor()));

    table.clearSelection();
    // grab renders on the spot, so no processEvents is needed before checking that the line above
    // goes back to the unselected colour.
    shot = table.viewport()->grab().toImage();
    EXPECT_TRUE(sameColour(shot.pixelColor(100, row1Separator), appsListCellSelectedSeparatorColor()));

    EXPECT_EQ(TreeItemRowView::separatorColor(false, false, true), appsListTableHeaderTopSeparatorColor());
}

TEST_F(TablePiecesTest, AClickBelowTheLastRowKeepsTheSelection) {
    TableviewNoEmptySelection table;
    plainTable(table, 3);
    table.show();
    table.selectRow(1);

    // At y 150 there is no row, since three rows end at y 60, so row 1 stays selected. The click
    // at y 10 then hits row 0 and moves the selection there.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, QPoint(100, 150));
    ASSERT_EQ(table.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table.selectionModel()->selectedRows()[0].row(), 1);

    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, QPoint(100, 10));
    ASSERT_EQ(table.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table.selectionModel()->selectedRows()[0].row(), 0);
}

TEST_F(TablePiecesTest, TheDividerIsOnePointInItsColourAndFollowsWindowResizes) {
    SplitViewWithDivider split(Qt::Horizontal);
    split.addWidget(new QWidget);
    split.addWidget(new QWidget);
    split.resize(201, 50);
    split.show();
    QApplication::processEvents();

    const QImage shot = split.grab().toImage();
    // Counting the columns along y 25 that match the divider colour checks that the divider is
    // exactly one point wide.
    int dividerColumns = 0;
    for (int x = 0; x < shot.width(); ++x)
        if (sameColour(shot.pixelColor(x, 25), applicationsSeparatorColor())) ++dividerColumns;
    EXPECT_EQ(dividerColumns, 1);

    QWidget other;
    other.resize(100, 100);
    other.show();
    // windowResizeRedraws must grow when another window is resized, not only when the split view
    // itself is.
    const int before = split.windowResizeRedraws();
    other.resize(150, 120);
    EXPECT_GT(split.windowResizeRedraws(), before);
}

TEST_F(TablePiecesTest, CellsKeepTheirHoverStateAsTheyScroll) {
    // The cell spans y 20 to 60 inside a viewport 100 high, and the pointer is placed at its
    // middle, (100, 20) in cell coordinates.
    ScrolledCell<TableCellViewWithTracking> list(20);
    TableCellViewWithTracking* cell = list.cell;
    QApplication::processEvents();

    const QPoint pointer = cell->mapToGlobal(QPoint(100, 20));
    QCursor::setPos(pointer);
    // This guards against platforms that ignore QCursor::setPos, where the hover checks would mean
    // nothing.
    ASSERT_EQ(QCursor::pos(), pointer);
    // prepareForReuse works out hover from the current pointer position, with no mouse move.
    cell->prepareForReuse();
    EXPECT_TRUE(cell->isHovered()) << "under a pointer that does not move";
    // Scrolled by 200, the cell lies at y −180 to −140, above the viewport, so the pointer no
    // longer lies over it.
    list.scrollTo(200);  // the cell scrolls out under the pointer
    EXPECT_FALSE(cell->isHovered());
    list.scrollTo(0);
    EXPECT_TRUE(cell->isHovered());
    cell->hide();
    EXPECT_FALSE(cell->isHovered()) << "gone from its window";
}

TEST_F(TablePiecesTest, ScrollPiecesDrawABorderAndStayNarrow) {
    ScrollViewWithBorder scroll;
    scroll.resize(80, 60);
    const QImage shot = scroll.grab().toImage();
    // (0, 30) on the left edge and (79, 59) in the far corner carry the border colour, and the
    // centre (40, 30) does not.
    EXPECT_TRUE(sameColour(shot.pixelColor(0, 30), selectedFilesSeparatorColor()));
    EXPECT_TRUE(sameColour(shot.pixelColor(79, 59), selectedFilesSeparatorColor()));
    EXPECT_FALSE(sameColour(shot.pixelColor(40, 30), selectedFilesSeparatorColor()));

    MyScroller bar(Qt::Vertical);
    // The width hint and the width for control size 2 are both 11, while scrollerWidth alone is 5.
    EXPECT_EQ(bar.sizeHint().width(), 11);
    EXPECT_EQ(MyScroller::scrollerWidth(), 5);
    EXPECT_EQ(MyScroller::scrollerWidthForControlSize(2), 11);
    EXPECT_TRUE(bar.isCompatibleWithOverlayScrollers());
    struct Sub : MyScroller {
        using MyScroller::MyScroller;
    } sub(Qt::Vertical);
    // The subclass inherits the constructor only, yet it reports false where MyScroller itself
    // reports true.
    EXPECT_FALSE(sub.isCompatibleWithOverlayScrollers());
}
