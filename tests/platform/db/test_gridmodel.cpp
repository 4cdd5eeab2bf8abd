/*
 * Exercises GridModel over its three kinds of source: a plain query read page by page through
 * fetchMore, a windowed query whose row count is known at once and whose pages are read when rows
 * are looked at, and a Table whose index order, joins and edits the model follows. rowOfKey and
 * keyOfRow map key values to rows and back, reading on as far as needed. Cell text comes from the
 * static formatValue, tested on its own at the end.
 */
#include "tests/support/TempDataFolder.h"

#include "platform/db/GridModel.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QTableView>
#include <gtest/gtest.h>

using db::GridModel;
using db::Query;
using db::Table;

namespace {

// Payer alternates by parity, so odd i gives firm 2 'Beta' and even i gives 'Alfa'; for i = 101
// the date is 2024-01-01 plus 101 days, 11.04.2024, and the gross amount is 1335.5. The tests rely
// on DocumentNo running 1..n along with i.
void fillDocuments(int n)
{
    db::Transaction tr;
    Query("INSERT INTO FIRMY (Kod_fi, Symbol) VALUES (1, 'Alfa'), (2, 'Beta')").exec();
    Query ins("INSERT INTO FAKTURA (NumerStr, PlatnikNo, DataWyst, TotalBrutto, VAT) VALUES (:n, :p, :d, :b, :v)");
    for (int i = 1; i <= n; ++i) {
        ins.setParam("n", QStringLiteral("FV/%1").arg(i));
        ins.setParam("p", i % 2 + 1);
        ins.setParam("d", QDate(2024, 1, 1).addDays(i % 300));
        ins.setParam("b", 1234.5 + i);
        ins.setParam("v", i % 3 == 0);
        ins.exec();
    }
    tr.commit();
}

} // namespace

TEST_F(DataFolderTest, QueryGridFetchesInPages)
{
    fillDocuments(3000);
    GridModel m;
    m.setPageSize(200);
    m.setQuery("SELECT DocumentNo, NumerStr, DataWyst, TotalBrutto FROM FAKTURA WHERE DocumentNo > :od "
               "ORDER BY DocumentNo",
               {{"od", 100}}, {"DocumentNo"});
    // Only the first page of 200 rows is read here.
    m.select();
    EXPECT_EQ(m.rowCount(), 200);
    EXPECT_TRUE(m.canFetchMore());
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "FV/101");
    EXPECT_EQ(m.data(m.index(0, 2)).toString(), "11.04.2024");
    EXPECT_EQ(m.data(m.index(0, 3)).toString(), QString::fromUtf8("1\u00A0335,50"));   // money of a REAL column
    m.fetchMore();
    EXPECT_EQ(m.rowCount(), 400);
    // Finding a key reads on as far as needed, no further.
    EXPECT_EQ(m.rowOfKey({650}), 549);
    EXPECT_GE(m.rowCount(), 600);
    EXPECT_LT(m.rowCount(), 2900);
    EXPECT_EQ(m.keyOfRow(549), (QVariantList{650}));
    int pages = 0;
    while (m.canFetchMore()) {
        m.fetchMore();
        ++pages;
    }
    EXPECT_EQ(m.rowCount(), 2900);
    EXPECT_LE(pages, 4);
    EXPECT_EQ(m.data(m.index(2899, 1)).toString(), "FV/3000");
    // Document 5 is outside the WHERE range, so even with every row read the key is not found.
    EXPECT_EQ(m.rowOfKey({5}), -1);

    // A view drives the paging itself.
    GridModel m2;
    m2.setPageSize(50);
    m2.setQuery("SELECT DocumentNo FROM FAKTURA ORDER BY DocumentNo");
    QTableView view;
    view.setModel(&m2);
    m2.select();
    view.resize(300, 200);
    view.show();
    // The view fetches only as many pages as it needs to show, so far fewer than all 3000 rows are
    // read.
    EXPECT_LT(m2.rowCount(), 3000);
}

TEST_F(DataFolderTest, WindowedQueryCountsAtOnceAndReadsOnlyThePagesLookedAt)
{
    fillDocuments(3000);
    GridModel m;
    m.setPageSize(200);
    // The key expression and the reversed order come as separate arguments; the reversed order
    // lets pages near the end be read from the end.
    m.setWindowedQuery("SELECT t.DocumentNo, t.NumerStr, f.Symbol FROM FAKTURA t JOIN FIRMY f ON f.Kod_fi = "
                       "t.PlatnikNo WHERE t.DocumentNo > :od",
                       "t.DocumentNo", "t.DocumentNo DESC", {{"od", 100}}, {"DocumentNo"});
    m.select();
    // The full count is known after select, so there is nothing to fetch more of, and only the
    // first page is loaded.
    EXPECT_EQ(m.rowCount(), 2900);
    EXPECT_FALSE(m.canFetchMore());
    EXPECT_EQ(m.loadedRowCount(), 200);
    // The last page is read from the end: a short page, in the list's order.
    EXPECT_EQ(m.data(m.index(2899, 1)).toString(), "FV/3000");
    EXPECT_EQ(m.data(m.index(2800, 1)).toString(), "FV/2901");
    EXPECT_EQ(m.data(m.index(2799, 1)).toString(), "FV/2900");
    // Row 2899 loads the short last page, rows 2800..2899 (100 rows), and row 2799 another 200-row
    // page: 200 + 100 + 200 = 500.
    EXPECT_EQ(m.loadedRowCount(), 500);
    // Each row once, in order, at both sides of the middle and across page edges.
    for (int row : {0, 199, 200, 1449, 1450, 1451, 2600, 2601, 2799})
        EXPECT_EQ(m.rawValue(row, "DocumentNo").toInt(), row + 101) << "row " << row;
    // Row 0 is document 101, which is odd, so its payer is Beta; row 2899 is document 3000, which
    // is even, so Alfa.
    EXPECT_EQ(m.data(m.index(0, 2)).toString(), "Beta");
    EXPECT_EQ(m.data(m.index(2899, 2)).toString(), "Alfa");
    EXPECT_EQ(m.rowOfKey({650}), 549);
    EXPECT_EQ(m.keyOfRow(549), (QVariantList{650}));
    EXPECT_EQ(m.rowOfKey({5}), -1);

    // Nothing listed: no rows, the columns still known.
    m.setWindowedQuery("SELECT DocumentNo, NumerStr FROM FAKTURA WHERE DocumentNo < 0", "DocumentNo",
                       "DocumentNo DESC");
    // The columns are cleared so they are taken from the new query, and they are still known when
    // it returns no rows.
    m.clearColumns();
    m.select();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.columnCount(), 2);
}

TEST_F(DataFolderTest, TableGridReadsOnlyTheRowsShownWithJoinsAndFormats)
{
    fillDocuments(1000);
    Table t("FAKTURA");
    // The model rows follow this index's date order rather than DocumentNo.
    t.setIndexName("qwFAKTURA_DataWyst");
    t.open();
    GridModel m;
    m.setPageSize(100);
    m.setTable(&t);
    m.addColumn("NumerStr", "Numer");
    m.addColumn("DataWyst", "Data wystawienia");
    m.addColumn("TotalBrutto", "Brutto");
    m.addColumn("VAT", "VAT");
    m.addCalculatedColumn("Platnik", QString::fromUtf8("Płatnik"), "f.Symbol");
    m.addJoin("LEFT JOIN FIRMY f ON f.Kod_fi = t.PlatnikNo");
    m.select();
    EXPECT_EQ(m.rowCount(), 1000);
    // select counts the 1000 rows without loading any; reading a cell loads only that cell's
    // 100-row page.
    EXPECT_EQ(m.loadedRowCount(), 0);
    EXPECT_EQ(m.headerData(4, Qt::Horizontal).toString(), QString::fromUtf8("Płatnik"));

    const QModelIndex cell = m.index(500, 0);
    const QString numer = m.data(cell).toString();
    EXPECT_EQ(m.loadedRowCount(), 100);
    // recNo counts from 1, so model row 500 is record 501.
    t.setRecNo(501);                       // the model shows the table's order
    EXPECT_EQ(t.asString("NumerStr"), numer);
    const int doc = t.asInt("DocumentNo");
    // Each expected value is worked out from the document's own number with the same formulas
    // fillDocuments used.
    EXPECT_EQ(m.data(m.index(500, 4)).toString(), doc % 2 + 1 == 1 ? "Alfa" : "Beta");
    EXPECT_EQ(m.data(m.index(500, 1)).toString(), t.asDate("DataWyst").toString("dd.MM.yyyy"));
    EXPECT_EQ(m.data(m.index(500, 3)).toString(), doc % 3 == 0 ? "Tak" : "Nie");
    EXPECT_EQ(m.data(m.index(500, 2)).toString(),
              GridModel::formatValue(1234.5 + doc, GridModel::Format::Money));
    EXPECT_EQ(m.keyOfRow(500), (QVariantList{doc}));
    EXPECT_EQ(m.rowOfKey({doc}), 500);

    // Amounts stand right and texts left, unless a column says otherwise.
    const auto horizontal = [&m](int column) {
        return Qt::Alignment(m.data(m.index(500, column), Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(horizontal(2), Qt::AlignRight);
    EXPECT_EQ(horizontal(1), Qt::AlignLeft);
    // The override applies only to this column, so column 0 keeps the default left alignment.
    m.setAlignment("DataWyst", Qt::AlignHCenter);
    EXPECT_EQ(horizontal(1), Qt::AlignHCenter);
    EXPECT_EQ(horizontal(0), Qt::AlignLeft);

    // The model follows the table's changes: an edit in place, a row moving
    // in the order, a narrower range.
    t.edit();
    t.setValue("NumerStr", "KOR/1");
    t.post();
    EXPECT_EQ(m.data(m.index(500, 0)).toString(), "KOR/1");
    t.edit();
    t.setValue("DataWyst", QDate(2030, 1, 1));
    t.post();
    // A 2030 date moves the row to the end of the date order, so it becomes record 1000 and model
    // row 999.
    EXPECT_EQ(t.recNo(), 1000);
    EXPECT_EQ(m.data(m.index(999, 0)).toString(), "KOR/1");
    t.setRange({QDate(2024, 1, 2)});
    // After the range narrows, the model's row count follows the table's record count.
    EXPECT_EQ(m.rowCount(), t.recordCount());
    EXPECT_LT(m.rowCount(), 10);
}

TEST(GridFormat, PolishNumbersDatesAndFlags)
{
    using F = GridModel::Format;
    struct Case {
        QVariant v;
        F f;
        int decimals;
        const char* text;
    };
    // Money rounds to the given decimals, groups thousands with a no-break space and uses a comma;
    // -0.004 rounds to "0,00" with no minus sign, a null value gives an empty text, and a newline
    // in text becomes a space.
    const Case cases[] = {
        {1234567.891, F::Money, 2, "1\u00A0234\u00A0567,89"},
        {-0.004, F::Money, 2, "0,00"},
        {-12.5, F::Money, 2, "-12,50"},
        {0.5, F::Number, 3, "0,500"},
        {2.25, F::Number, -1, "2,25"},
        {QString("2024-02-29"), F::Date, 2, "29.02.2024"},
        {QString("2024-02-29 13:05:00"), F::DateTime, 2, "29.02.2024 13:05"},
        {1, F::Bool, 2, "Tak"},
        {QVariant(), F::Money, 2, ""},
        {QString("a\nb"), F::Text, 2, "a b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridModel::formatValue(c.v, c.f, c.decimals), QString::fromUtf8(c.text)) << c.text;
}
