// The item table: its columns in the layout table and the panel that edits
// them, driven through its buttons and grid offscreen.
#include "tests/printing/layout/LayoutFixture.h"

#include "core/controls/TListBitBtn.h"
#include "core/controls/TVLMStringGrid.h"
#include "printing/designer/DocSpec.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <cmath>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Picks the entry with this text from the button's drop-down once it is open.
void Choose(TListBitBtn* button, const QString& text)
{
    // Queued with zero delay so that it runs from the event loop once the click below has opened
    // the menu; the click itself comes after it.
    QTimer::singleShot(0, button, [=] {
        QMenu* menu = button->ActiveMenu();
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            if (a->text() == text) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        // With no matching entry the failure is recorded and the menu is closed, so that the click
        // can return.
        ADD_FAILURE() << "no entry " << text.toStdString();
        menu->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
}

// Gives the panel the fixture's layout table at 96 dpi, so 1 mm is 96 / 25.4, about 3.78 px.
class ItemTableTest : public LayoutTest {
protected:
    TDocSpec spec;
    void SetUp() override
    {
        LayoutTest::SetUp();
        spec.DataSet = &table;
        spec.UseDefaultCharset = true;
        spec.PixelsPerMM = 96 / 25.4;
    }
    TListBitBtn* addButton() { return spec.findChild<TListBitBtn*>("btnAdd"); }
    TListBitBtn* removeButton() { return spec.findChild<TListBitBtn*>("btnRemove"); }
    QPushButton* propertiesButton() { return spec.findChild<QPushButton*>("btnProperties"); }
};

} // namespace

// Reads two stored columns, checks each field, then writes them to page 12 and loads them into a
// fresh panel to compare.
TEST_F(ItemTableTest, ColumnsRoundTripWithEveryField)
{
    // A column from an older layout: no decimals stored.
    exec("insert into DOCSETUP (PageNo, ObjectNo, Kind, MMWidth, LabelText, AlignmentHor, LineTop, LineLeft, "
         "PenColor, PenMode, PenStyle, PenWidth, LabelFontName, LabelFontSize, LabelFontColor, LabelBold, "
         "LabelItalic, BodyFontName, BodyFontSize, BodyFontColor, BodyUnderline, BodyStrikeOut) "
         "values (2, 0, 6, 14.5, 'Ilość', 2, 1, 1, 255, 4, 2, 3, 'Arial CE', 9, 16711680, 1, 1, 'Times New Roman', "
         "11, -2147483640, 1, 1)");
    exec("insert into DOCSETUP (PageNo, ObjectNo, Kind, MMWidth, MMHeight, LabelText, AlignmentHor) "
         "values (2, 1, 1, 55, 0, 'Nazwa towaru', 1)");

    spec.LoadPage(2);
    ASSERT_EQ(spec.ColumnCount(), 2);
    // Indexes on either side of the range give null rather than a column.
    EXPECT_EQ(spec.Column(2), nullptr);
    EXPECT_EQ(spec.Column(-1), nullptr);
    const TColumnProperty& amount = *spec.Column(0);
    EXPECT_EQ(amount.Kind, 6);
    // The row stores no decimals, yet kind 6 loads 2 while kind 1 (the next row) loads 0, so the
    // default depends on the kind.
    EXPECT_EQ(amount.Decimals, 2);
    EXPECT_DOUBLE_EQ(amount.MMWidth, 14.5);
    EXPECT_EQ(amount.Caption, QString::fromUtf8("Ilość"));
    // The stored codes load as enums: alignment 2 as taRight, LineTop and LineLeft as btTop |
    // btLeft, pen mode 4 as pmCopy and style 2 as psDot; the body colour -2147483640 loads as
    // clWindowText.
    EXPECT_EQ(amount.AlignmentHor, taRight);
    EXPECT_EQ(amount.Borders, btTop | btLeft);
    EXPECT_EQ(amount.Pen, (TLayoutPen{255, pmCopy, psDot, 3}));
    EXPECT_EQ(amount.CaptionFont, (TLayoutFont{"Arial CE", 9, 0xFF0000, true, true, false, false}));
    EXPECT_EQ(amount.BodyFont, (TLayoutFont{"Times New Roman", 11, clWindowText, false, false, true, true}));
    EXPECT_EQ(spec.Column(1)->Decimals, 0);
    EXPECT_EQ(spec.Column(1)->Caption, QStringLiteral("Nazwa towaru"));
    // Loading a page does not count as a change.
    EXPECT_FALSE(spec.IsModified());

    spec.SavePage(12);
    TDocSpec loaded;
    loaded.DataSet = &table;
    loaded.LoadPage(12);
    ASSERT_EQ(loaded.ColumnCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const TColumnProperty& a = *spec.Column(i);
        const TColumnProperty& b = *loaded.Column(i);
        EXPECT_EQ(a.Kind, b.Kind);
        EXPECT_EQ(a.Decimals, b.Decimals);
        EXPECT_EQ(a.Caption, b.Caption);
        EXPECT_EQ(a.CaptionFont, b.CaptionFont);
        EXPECT_EQ(a.BodyFont, b.BodyFont);
        EXPECT_EQ(a.AlignmentHor, b.AlignmentHor);
        EXPECT_EQ(a.Borders, b.Borders);
        EXPECT_DOUBLE_EQ(a.MMWidth, b.MMWidth);
        EXPECT_EQ(a.Pen, b.Pen);
    }
    // The saved page holds exactly object numbers 0 and 1, one per column.
    EXPECT_EQ(objectNos(12), (QList<int>{0, 1}));
}

TEST_F(ItemTableTest, PanelAddsMovesAndRemovesColumnsThroughItsButtons)
{
    spec.show();
    const QStringList items = TDocSpec::StandardItems();
    // The add list starts from these 19 captions; each column added takes its caption off it, so
    // after three it holds 16.
    ASSERT_EQ(items.size(), 19);
    EXPECT_TRUE(spec.Empty);
    EXPECT_FALSE(propertiesButton()->isEnabled());
    EXPECT_EQ(spec.Grid()->columnCount(), 1);
    // An empty table still shows one placeholder column headed by two spaces.
    EXPECT_EQ(spec.Grid()->horizontalHeaderItem(0)->text(), QStringLiteral("  "));

    Choose(addButton(), QStringLiteral("L.p."));
    Choose(addButton(), QString::fromUtf8("Nazwa pełna"));
    Choose(addButton(), QString::fromUtf8("Ilość"));
    ASSERT_EQ(spec.ColumnCount(), 3);
    EXPECT_TRUE(spec.IsModified());
    EXPECT_EQ(spec.Grid()->columnCount(), 3);
    EXPECT_EQ(spec.Column(2)->Kind, 6);
    EXPECT_EQ(spec.Column(2)->Decimals, 0);
    // A new column is 20 mm wide: 20 × 3.7795 = 75.6, shown as 76 px.
    EXPECT_EQ(spec.Grid()->columnWidth(2), 76);   // 20 mm at 96 dpi
    EXPECT_FALSE(addButton()->Items().contains(QString::fromUtf8("Ilość")));
    EXPECT_EQ(addButton()->Items().size(), 16);
    EXPECT_EQ(removeButton()->Items(), (QStringList{"L.p.", QString::fromUtf8("Nazwa pełna"), QString::fromUtf8("Ilość")}));
    // No column dialog yet: the properties button stays off.
    EXPECT_FALSE(propertiesButton()->isEnabled());

    // The user renames a column and drags it to the front.
    spec.Column(1)->Caption = QStringLiteral("Towar");
    spec.Grid()->horizontalHeaderItem(1)->setText(QStringLiteral("Towar"));
    spec.Grid()->SetHCol({"L.p.", "Towar", QString::fromUtf8("Ilość")});
    // Moving the header section reorders the spec's columns and the remove list to match the
    // on-screen order.
    spec.Grid()->horizontalHeader()->moveSection(1, 0);
    EXPECT_EQ(spec.Column(0)->Kind, 1);
    EXPECT_EQ(spec.Column(1)->Kind, 0);
    EXPECT_EQ(removeButton()->Items(), (QStringList{"Towar", "L.p.", QString::fromUtf8("Ilość")}));

    // Removing it gives back its kind's caption, not the header's.
    Choose(removeButton(), QStringLiteral("Towar"));
    ASSERT_EQ(spec.ColumnCount(), 2);
    EXPECT_TRUE(addButton()->Items().contains(QString::fromUtf8("Nazwa pełna")));
    EXPECT_FALSE(addButton()->Items().contains(QStringLiteral("Towar")));

    // Saving follows the new order: object 0 is kind 0 and object 1 is kind 6.
    spec.SavePage(2);
    EXPECT_EQ(objectNos(2), (QList<int>{0, 1}));
    EXPECT_EQ(stored(2, 0, "Kind").toInt(), 0);
    EXPECT_EQ(stored(2, 1, "Kind").toInt(), 6);
}

TEST_F(ItemTableTest, DraggedWidthIsTakenOnceIsModifiedRuns)
{
    Choose(addButton(), QString::fromUtf8("Nazwa pełna"));
    spec.SavePage(2);
    EXPECT_FALSE(spec.IsModified());

    // 151 px / 3.7795 px per mm = 39.95 mm, taken into the column once the width changes.
    spec.Grid()->setColumnWidth(0, 151);
    EXPECT_TRUE(spec.IsModified());
    EXPECT_NEAR(spec.Column(0)->MMWidth, 39.95, 0.005);
    spec.SavePage(2);
    // The stored width keeps full precision rather than being rounded to the 0.01 mm checked
    // above.
    EXPECT_NEAR(stored(2, 0, "MMWidth").toDouble(), 151 / (96 / 25.4), 1e-9);
    EXPECT_FALSE(spec.IsModified());
}

TEST_F(ItemTableTest, PropertiesDialogGetsTheOtherColumnsWidthAndItsAnswerIsShown)
{
    Choose(addButton(), QStringLiteral("L.p."));
    Choose(addButton(), QStringLiteral("jm"));
    // The page width and the width of the other columns are passed to the dialog, which may edit
    // the column in place and returns true to accept.
    spec.PageWidth = 180;
    QString caption;
    double pageWidth = 0, others = 0;
    spec.SetColumnDialog([&](TColumnProperty& column, const QString& c, double page, double other) {
        caption = c;
        pageWidth = page;
        others = other;
        column.Caption = QStringLiteral("Jedn.");
        column.MMWidth = 12;
        return true;
    });
    spec.SavePage(2);
    ASSERT_TRUE(propertiesButton()->isEnabled());
    // 38 px is 10.05 mm; with column 1 current, column 0 is the only other column, so its width is
    // the value the dialog gets.
    spec.Grid()->setColumnWidth(0, 38);   // dragged to about 10 mm
    spec.Grid()->setCurrentCell(0, 1);
    QTest::mouseClick(propertiesButton(), Qt::LeftButton);
    EXPECT_EQ(caption, QStringLiteral("Kolumna \"jm\""));
    EXPECT_DOUBLE_EQ(pageWidth, 180);
    EXPECT_NEAR(others, 38 / (96 / 25.4), 1e-9);
    EXPECT_EQ(spec.Grid()->horizontalHeaderItem(1)->text(), QStringLiteral("Jedn."));
    // The answered 12 mm is shown as 12 × 3.7795 = 45.35, so 45 px.
    EXPECT_EQ(spec.Grid()->columnWidth(1), 45);
    EXPECT_TRUE(spec.IsModified());
}

TEST_F(ItemTableTest, EmptiedTableIsSavedWithoutColumns)
{
    exec("insert into DOCSETUP (PageNo, ObjectNo, Kind, MMWidth, LabelText) values (2, 0, 0, 8, 'L.p.')");
    exec("insert into DOCSETUP (PageNo, ObjectNo, Kind, MMWidth, LabelText) values (2, 1, 5, 10, 'jm')");
    spec.LoadPage(2);
    ASSERT_EQ(spec.ColumnCount(), 2);
    // Two stored kinds are taken off the 19 standard captions, leaving 17.
    EXPECT_EQ(addButton()->Items().size(), 17);

    Choose(removeButton(), QStringLiteral("jm"));
    Choose(removeButton(), QStringLiteral("L.p."));
    EXPECT_TRUE(spec.Empty);
    EXPECT_EQ(spec.Grid()->horizontalHeaderItem(0)->text(), QStringLiteral("  "));
    // With no columns left, the add list is the full standard list again, in its standard order.
    EXPECT_EQ(addButton()->Items(), TDocSpec::StandardItems());
    EXPECT_TRUE(spec.IsModified());

    spec.SavePage(2);
    // An empty table saves no rows for its page at all.
    EXPECT_TRUE(objectNos(2).isEmpty());
    EXPECT_FALSE(spec.IsModified());
}

// A kind outside the standard list still loads, is listed by its stored caption, and on removal
// puts nothing into the add list.
TEST_F(ItemTableTest, StoredColumnOfUnknownKindLoadsAndIsRemovedByItsCaption)
{
    exec("insert into DOCSETUP (PageNo, ObjectNo, Kind, MMWidth, LabelText) values (2, 0, 40, 8, 'Obca')");
    spec.LoadPage(2);
    ASSERT_EQ(spec.ColumnCount(), 1);
    EXPECT_EQ(spec.Column(0)->Kind, 40);
    EXPECT_EQ(removeButton()->Items(), QStringList{"Obca"});
    EXPECT_EQ(addButton()->Items(), TDocSpec::StandardItems());
    Choose(removeButton(), QStringLiteral("Obca"));
    EXPECT_EQ(addButton()->Items(), TDocSpec::StandardItems());
}

// Columns are as wide as they print: "% VAT" over 7 mm, "Wartość netto" over
// 22 mm. Each heading is shown whole, wrapped and made smaller as it needs.
TEST(ItemTableHeadings, EveryCaptionFitsItsColumnAtTheShippedWidths)
{
    // The spec is default-constructed here, so its own PixelsPerMM sets the column widths.
    TDocSpec spec;
    const QHeaderView* header = spec.Grid()->horizontalHeader();
    const QStringList captions = TDocSpec::StandardItems();
    // Each kind indexes StandardItems for its caption, for example kind 9 over 7 mm.
    const struct { int kind; double mm; } columns[] = {{0, 8},  {1, 55}, {5, 10},  {6, 14}, {7, 22},
                                                      {10, 22}, {9, 7},  {11, 20}, {12, 22}, {18, 20}};
    for (const auto& c : columns) {
        const QString caption = captions[c.kind];
        SCOPED_TRACE(caption.toStdString());
        // The room given is the column in pixels less 4, by the header's minimum height less 2.
        const QSize inner(int(std::lround(c.mm * spec.PixelsPerMM)) - 4, header->minimumHeight() - 2);
        const QFont font = TDocSpec::HeadingFont(header->font(), caption, inner);
        const QRect needed = QFontMetrics(font).boundingRect(QRect(QPoint(0, 0), inner),
                                                             Qt::AlignCenter | Qt::TextWordWrap, caption);
        EXPECT_LE(needed.width(), inner.width());
        EXPECT_LE(needed.height(), inner.height());
        // Fitting never takes the font below 5 points.
        EXPECT_GE(font.pointSizeF(), 5);
    }
}
