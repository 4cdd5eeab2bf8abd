/*
 * Drives TVLMDBGrid over a currency table and checks how it numbers things. Grid column 0 is the
 * row indicator, column 1 the check mark, then the data fields. Grid rows are model rows plus one,
 * and table record numbers count from 1. The fixture opens the table, builds a two-field model
 * over it and shows the grid with the check-mark option, and each test hooks the grid's handlers.
 * The tests cover clicks, painting, headers, column positions, colours and a parameterised query.
 */
#include "core/controls/TVLMDBGrid.h"

#include "platform/db/GridModel.h"
#include "platform/db/Table.h"
#include "support/TempDataFolder.h"

#include <QHeaderView>
#include <QImage>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Eight currencies in a table, shown in a grid with a check-mark column.
class DbGridTest : public DataFolderTest
{
protected:
    void SetUp() override
    {
        // Seven rows are inserted here. The tests expect eight rows in total, counting what the
        // data folder already holds.
        folder.db().exec(
            "INSERT INTO Waluta (WALUTANO, SYMBOL, MNOZNIK, NAZWA) VALUES "
            "(2, 'EUR', 1, 'euro'), (3, 'USD', 1, 'dolar'), (4, 'JPY', 100, 'jen'), (5, 'GBP', 1, 'funt'), "
            "(6, 'CHF', 1, 'frank'), (7, 'CZK', 1, 'korona'), (8, 'HUF', 100, 'forint')");
        table = std::make_unique<db::Table>("Waluta");
        table->open();
        model = std::make_unique<db::GridModel>();
        model->setTable(table.get());
        model->addColumn("SYMBOL", "Symbol");
        model->addColumn("NAZWA", "Nazwa");
        model->select();

        parent.resize(500, 400);
        grid = new TVLMDBGrid(&parent);
        grid->setGeometry(10, 20, 400, 300);
        grid->SetAdditionalOptions(dgCheckMark);
        grid->SetDataModel(model.get());
        parent.show();
        // The window must be exposed before visualRect positions and grabbed pixels mean anything.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    // The grid is deleted first because it points at the model, and the model goes before the
    // table it points at.
    void TearDown() override
    {
        delete grid;
        model.reset();
        table.reset();
    }

    // Takes model coordinates, where column 0 is the check-mark column, and returns a point in
    // viewport coordinates for mouse clicks.
    QPoint CellCenter(int dataRow, int dataCol) const
    {
        return grid->visualRect(grid->model()->index(dataRow, dataCol)).center();
    }

    std::unique_ptr<db::Table> table;
    std::unique_ptr<db::GridModel> model;
    QWidget parent;
    TVLMDBGrid* grid = nullptr;
};

// Looks for any pixel with grey level below 40 inside the cell, skipping a two-pixel margin, so
// only the cell's inside counts as showing a tick.
bool HasDarkPixel(const QImage& img, const QRect& r)
{
    for (int x = r.left() + 2; x < r.right() - 1; ++x)
        for (int y = r.top() + 2; y < r.bottom() - 1; ++y)
            if (qGray(img.pixel(x, y)) < 40)
                return true;
    return false;
}

} // namespace

// A default width of 20. Asking for less than 11 gives 11, and 11 or more is kept.
TEST(DbGridLayout, CheckMarkWidthHasAFloor)
{
    TCheckMarkCellLayout layout;
    EXPECT_EQ(layout.Width(), 20);
    layout.SetWidth(5);
    EXPECT_EQ(layout.Width(), 11);
    layout.SetWidth(10);
    EXPECT_EQ(layout.Width(), 11);
    layout.SetWidth(30);
    EXPECT_EQ(layout.Width(), 30);
    EXPECT_EQ(layout.BitmapJustify, bjCenter);
    EXPECT_EQ(layout.State, csRaised);
    EXPECT_EQ(layout.TransparentColor, QColor(0xC0, 0xC0, 0xC0));
}

// FieldName and GridColumn count grid columns, with the indicator first. The name lookup ignores
// case, so "nazwa" finds NAZWA at 3. The model itself has only the check-mark column and the two
// fields.
TEST_F(DbGridTest, CheckMarkColumnComesRightAfterTheIndicator)
{
    EXPECT_EQ(grid->IndicatorOffset(), 1);
    EXPECT_EQ(grid->TitleOffset(), 1);
    EXPECT_EQ(grid->FieldName(0), "_Indicator_");
    EXPECT_EQ(grid->FieldName(1), "_CheckMark_");   // data column 0
    EXPECT_EQ(grid->FieldName(2), "SYMBOL");
    EXPECT_EQ(grid->GridColumn("nazwa"), 3);
    EXPECT_EQ(grid->model()->columnCount(), 3);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Symbol");
    EXPECT_EQ(grid->columnWidth(0), 20);
    // The check-mark column's width follows the layout as soon as it changes.
    grid->CheckMarkCellLayout().SetWidth(30);
    EXPECT_EQ(grid->columnWidth(0), 30);
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable);

    // Hiding the vertical header drops the indicator from grid numbering. Clearing the options
    // removes the check-mark column from the model too.
    grid->verticalHeader()->hide();                 // without the indicator
    EXPECT_EQ(grid->FieldName(0), "_CheckMark_");
    grid->SetAdditionalOptions(0);                  // without the check mark
    EXPECT_EQ(grid->FieldName(0), "SYMBOL");
    EXPECT_EQ(grid->model()->columnCount(), 2);
}

TEST_F(DbGridTest, CheckMarkClickMovesTheRowBeforeTheEventFires)
{
    QSet<int> marks;
    int eventRow = -1;
    int recNoAtEvent = -1;
    // Toggles the clicked record's key in the mark set. It reads the table, so it sees the record
    // the click moved to.
    grid->OnCheckMarkClick = [&](TVLMDBGrid* sender, int aRow) {
        eventRow = aRow;
        recNoAtEvent = table->recNo();
        const int key = table->asInt("WALUTANO");
        if (!marks.remove(key))
            marks.insert(key);
        EXPECT_EQ(sender, grid);
    };
    // Only marked rows get state 0. Rows left alone keep the default state, which the next test
    // shows to be 2.
    grid->OnGetCheckMarkState = [&](TVLMDBGrid* sender, TCheckMarkState& state) {
        if (marks.contains(sender->FieldValue("WALUTANO").toInt()))
            state = 0;
    };
    grid->OnGetCheckMarkBitmap = [](TVLMDBGrid*, TCheckMarkState state, QPixmap& bitmap,
                                    TCheckMarkBitmapJustify&, QColor&) {
        bitmap = TVLMDBGrid::CheckMarkBitmap(state);
    };

    table->first();
    EXPECT_EQ(grid->currentIndex().row(), 0);
    // A click on model row 3 from row 0 moves the table to record 4 (row 3 + 1) before the handler
    // runs, and reports grid row 4.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCenter(3, 0));
    EXPECT_EQ(recNoAtEvent, 4);                     // three records forward first
    EXPECT_EQ(eventRow, 1 + 3);                     // the grid row of the new current record
    EXPECT_EQ(grid->currentIndex().row(), 3);
    // The check-mark column never becomes current: the current column is the first data field.
    EXPECT_EQ(grid->currentIndex().column(), 1);    // a data column stays current
    const int markedKey = table->asInt("WALUTANO");
    EXPECT_TRUE(marks.contains(markedKey));

    // A right-button click marks a record as well, here model row 5, record 6.
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, CellCenter(5, 0));
    EXPECT_EQ(recNoAtEvent, 6);
    EXPECT_EQ(marks.size(), 2);

    // Only the marked rows show the tick.
    const QImage img = grid->viewport()->grab().toImage();
    for (int row = 0; row < 8; ++row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        EXPECT_EQ(HasDarkPixel(img, cell), row == 3 || row == 5) << "row " << row;
    }

    // Clicking the same row again unmarks it without moving.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCenter(5, 0));
    EXPECT_EQ(recNoAtEvent, 6);
    EXPECT_EQ(marks.size(), 1);
}

TEST_F(DbGridTest, WithoutHandlersEveryRowIsUnmarkedAndAClickStillMoves)
{
    QList<int> states;
    // With no state handler every painted row asks for a bitmap with state 2. The grab paints all
    // eight rows, so there are at least eight calls.
    grid->OnGetCheckMarkBitmap = [&](TVLMDBGrid*, TCheckMarkState state, QPixmap&, TCheckMarkBitmapJustify&,
                                     QColor&) { states << state; };
    grid->viewport()->grab();
    ASSERT_GE(states.size(), 8);
    for (int s : states)
        EXPECT_EQ(s, 2);

    // Model row 2 makes record 3 current, even though no click handler is set.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCenter(2, 0));
    EXPECT_EQ(table->recNo(), 3);
}

TEST_F(DbGridTest, TableAndGridShareTheCurrentRow)
{
    // Record 5 is model row 4 and grid row 5. The reverse holds for clicks: model row 1 becomes
    // record 2.
    table->setRecNo(5);
    EXPECT_EQ(grid->currentIndex().row(), 4);
    EXPECT_EQ(grid->CurrentGridRow(), 5);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCenter(1, 2));
    EXPECT_EQ(table->recNo(), 2);
    EXPECT_EQ(grid->FieldValue("SYMBOL").toString(), table->asString("SYMBOL"));
}

TEST_F(DbGridTest, HeaderClicksReportColumnAndFieldName)
{
    QList<QPair<int, QString>> clicks;
    grid->OnHeaderClick = [&](TVLMDBGrid*, int aCol, const QString& aFieldName) { clicks << qMakePair(aCol, aFieldName); };
    QHeaderView* header = grid->horizontalHeader();
    // setColumnWidth takes model columns, so this widens NAZWA, which is reported as grid column
    // 3.
    grid->setColumnWidth(2, 120);
    const int left = header->sectionViewportPosition(2);
    const int mid = header->height() / 2;

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(left + 60, mid));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(left + 119, mid));   // sizing spot
    // The check-mark section, model column 0, is reported as grid column 1.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 8, mid));
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[0], qMakePair(3, QString("NAZWA")));
    EXPECT_EQ(clicks[1], qMakePair(1, QString("_CheckMark_")));

    // The indicator column's title.
    QWidget* corner = nullptr;
    // The corner button is found by class name; a click on it counts as a click on the indicator
    // column's title.
    for (QWidget* w : grid->findChildren<QWidget*>())
        if (QByteArray(w->metaObject()->className()) == "QTableCornerButton")
            corner = w;
    ASSERT_NE(corner, nullptr);
    QTest::mouseClick(corner, Qt::LeftButton);
    ASSERT_EQ(clicks.size(), 3);
    EXPECT_EQ(clicks[2], qMakePair(0, QString("_Indicator_")));
}

// ColumnLeft takes grid columns and returns x in the parent's coordinates. The check-mark column
// starts at the viewport's left edge, and each later column adds the widths before it. The
// indicator starts between the grid's own left edge, 10, and the viewport.
TEST_F(DbGridTest, ColumnLeftInTheParentsCoordinates)
{
    const QPoint viewportInParent = grid->viewport()->mapTo(&parent, QPoint(0, 0));
    EXPECT_EQ(grid->ColumnLeft(1), viewportInParent.x());
    EXPECT_EQ(grid->ColumnLeft(2), viewportInParent.x() + grid->columnWidth(0));
    EXPECT_EQ(grid->ColumnLeft(3), viewportInParent.x() + grid->columnWidth(0) + grid->columnWidth(1));
    EXPECT_GT(grid->ColumnLeft(0), 10);
    EXPECT_LT(grid->ColumnLeft(0), grid->ColumnLeft(1));
}

TEST_F(DbGridTest, ColourEventsSeeRowColumnAndField)
{
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QList<QString> highlighted;
    // The handler gets grid rows, so aRow 3 is model row 2. Only its NAZWA cell turns red.
    grid->OnGetColor = [](TVLMDBGrid*, int aRow, int, const QString& aFieldName, QColor&, QColor& brush) {
        if (aRow == 3 && aFieldName == "NAZWA")
            brush = Qt::red;
    };
    // This handler is called only for the current cell, model (0,1), reported as grid row 1, grid
    // column 2, SYMBOL.
    grid->OnGetHighlightColor = [&](TVLMDBGrid*, int aRow, int aCol, const QString& aFieldName, QColor&,
                                    QColor& brush) {
        highlighted << QString("%1,%2,%3").arg(aRow).arg(aCol).arg(aFieldName);
        brush = Qt::green;
    };
    const QImage img = grid->viewport()->grab().toImage();
    // Each colour is sampled two pixels inside the cell's bottom-right corner.
    EXPECT_EQ(img.pixelColor(grid->visualRect(grid->model()->index(2, 2)).bottomRight() - QPoint(2, 2)),
              QColor(Qt::red));
    EXPECT_NE(img.pixelColor(grid->visualRect(grid->model()->index(2, 1)).bottomRight() - QPoint(2, 2)),
              QColor(Qt::red));
    EXPECT_EQ(highlighted, QList<QString>({"1,2,SYMBOL"}));
    EXPECT_EQ(img.pixelColor(grid->visualRect(grid->model()->index(0, 1)).bottomRight() - QPoint(2, 2)),
              QColor(Qt::green));
}

TEST_F(DbGridTest, OverAQueryTheGridRowIsTheCurrentRecord)
{
    db::GridModel q;
    // Only the rows with multiplier 1, bound through the named parameter :m and sorted by symbol.
    q.setQuery("select WALUTANO, SYMBOL from Waluta where MNOZNIK = :m order by SYMBOL", {{"m", 1}});
    q.select();
    grid->SetDataModel(&q);
    int eventRow = -1;
    QString symbol;
    grid->OnCheckMarkClick = [&](TVLMDBGrid* sender, int aRow) {
        eventRow = aRow;
        symbol = sender->FieldValue("SYMBOL").toString();
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCenter(2, 0));
    // Model row 2 is grid row 3, and FieldValue reads the query's row made current by the click.
    EXPECT_EQ(eventRow, 3);
    EXPECT_EQ(symbol, "EUR");   // CHF, CZK, EUR, ...
    // The query model is a local that dies with the test while the grid lives on until TearDown,
    // so the table model is put back first.
    grid->SetDataModel(model.get());
}
