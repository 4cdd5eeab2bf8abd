// The layouts a new data folder ships, written by qwil-mkdata.
#include "documents/numbering/DefaultSeries.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "printing/designer/DocSpec.h"
#include "printing/layout/DocSummary.h"
#include "printing/layout/Paper.h"
#include "printing/layout/StandardLayouts.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Before each test, runs the data-folder program into a fresh temporary directory and opens a
// database connection on the folder it wrote. Every test therefore reads a newly made folder,
// which is removed along with the QTemporaryDir.
class MkdataTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<db::Database> conn;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Both the data folder and the INI path passed below lie inside the temporary directory,
        // so everything the run writes there goes away with it.
        folder = QDir(dir.path()).filePath("dane");
        QProcess mkdata;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");   // it needs no display
        env.remove("DISPLAY");
        mkdata.setProcessEnvironment(env);
        // QWIL_MKDATA must expand to a string literal, since QStringLiteral wraps it.
        mkdata.start(QStringLiteral(QWIL_MKDATA), {folder, "--ini", QDir(dir.path()).filePath("QWIL.INI")});
        // Waits at most 60 seconds. A timeout or a nonzero exit fails SetUp, and the program's
        // standard error is printed with the failure.
        ASSERT_TRUE(mkdata.waitForFinished(60000));
        ASSERT_EQ(mkdata.exitCode(), 0) << mkdata.readAllStandardError().toStdString();
        // The connection opens only after the program has finished, so it sees the tables as
        // written.
        conn = std::make_unique<db::Database>("MKDATA_TEST");
        conn->open(folder);
    }
    void TearDown() override
    {
        // conn stays null when an assertion in SetUp stopped it before the connection was made.
        if (conn)
            conn->closeAll();
    }
};

} // namespace

TEST_F(MkdataTest, NewFolderHoldsTheStandardLayoutsAndItsSeriesNameThem)
{
    db::Query names(*conn);
    // Each layout has one PageNo 0 row whose ObjectNo is its base. The bases go up in steps of 25,
    // and each layout's own pages sit at base + 1 to base + 4.
    names.add("select ObjectNo, LabelText from DOCSETUP where PageNo = 0 order by ObjectNo");
    names.open();
    QList<QPair<int, QString>> rows;
    for (; !names.eof(); names.next())
        rows.append({names.asInt("ObjectNo"), names.asString("LabelText")});
    EXPECT_EQ(rows, (QList<QPair<int, QString>>{{0, "Faktura VAT"},
                                                {25, "Rachunek"},
                                                {50, "Faktura ProForma"},
                                                {75, QString::fromUtf8("Faktura korygująca")},
                                                {100, QString::fromUtf8("Rachunek korygujący")}}));

    db::Table table(QStringLiteral("DOCSETUP"), *conn);
    table.open();
    const QSet<int> recipientValues = {28, 29, 30, 31, 32, 33, 34};
    for (const StandardLayout& layout : StandardLayouts()) {
        SCOPED_TRACE(layout.title.toStdString());
        // Pages base + 1 and base + 3 are paper pages. Page base + 2 holds the item columns and
        // page base + 4 the VAT summary.
        for (const int part : {1, 3}) {
            TPaper page;
            page.DataSet = &table;
            // The width is zeroed before loading, so reading 210 proves LoadPage read it from the
            // table rather than keeping a default.
            page.SetPaperWidth(0);
            page.LoadPage(layout.base + part);
            EXPECT_DOUBLE_EQ(page.PaperWidth(), 210);
            ASSERT_GT(page.ObjectCount(), 3);
            QSet<int> values;
            bool titled = false;
            for (int i = 0; i < page.ObjectCount(); ++i) {
                const TPrintedObject& o = *page.Object(i);
                // Each object must fit between 20 and 200 mm on the 210 mm sheet and end above the
                // paper's bottom. The 1e-9 allows for floating-point error in the sums.
                EXPECT_GE(o.MMLeft(), 20);
                EXPECT_LE(o.MMLeft() + o.MMWidth(), 200 + 1e-9);
                EXPECT_LE(o.MMTop() + o.MMHeight(), page.PaperHeight() + 1e-9);
                if (o.Kind() == otCalculated)
                    values.insert(o.FunctionIndex);
                if (o.Kind() == otText && o.BodyText->Text == QStringList{layout.title})
                    titled = true;
            }
            // The calculated values 28 to 34 must appear on neither page.
            EXPECT_FALSE(values.intersects(recipientValues));
            if (part == 1) {
                EXPECT_TRUE(titled);
                // Values 57 and 58 are on the first page exactly when the layout is a correction.
                EXPECT_EQ(values.contains(57), layout.correction);
                EXPECT_EQ(values.contains(58), layout.correction);
                for (int v : {0, 40, 41, 42, 44, 1, 2, 45, 46, 47, 48, 54, 51, 52, 13, 20, 14, 59, 60})
                    EXPECT_TRUE(values.contains(v)) << "value " << v;
            } else {
                // The third page carries exactly these four calculated values and no others.
                EXPECT_EQ(values, (QSet<int>{7, 5, 55, 43}));
            }
        }

        TDocSpec spec;
        spec.DataSet = &table;
        spec.LoadPage(layout.base + 2);
        ASSERT_EQ(spec.ColumnCount(), 9);
        QList<int> kinds;
        double width = 0;
        for (int i = 0; i < spec.ColumnCount(); ++i) {
            kinds << spec.Column(i)->Kind;
            width += spec.Column(i)->MMWidth;
        }
        EXPECT_EQ(kinds, (QList<int>{0, 1, 5, 6, 7, 10, 9, 11, 12}));
        // The nine widths add up to 180 mm, the span from the 20 mm margin to 200 mm.
        EXPECT_DOUBLE_EQ(width, 180);

        TDocSummary summary;
        // Zeroed first, so that 22 afterwards can only have come from the stored page.
        summary.NettoWidth = 0;
        summary.Table = &table;
        summary.LoadPage(layout.base + 4);
        EXPECT_EQ(summary.NettoWidth, 22);
        // The last four columns lie over the VAT table's net, rate, VAT and gross columns.
        EXPECT_EQ(spec.Column(5)->MMWidth, summary.NettoWidth);
        EXPECT_EQ(spec.Column(6)->MMWidth, 7);
        EXPECT_EQ(spec.Column(7)->MMWidth, summary.VATWidth);
        EXPECT_EQ(spec.Column(8)->MMWidth, summary.BruttoWidth);
    }
    table.close();

    db::Query series(*conn);
    series.add("select Nazwa, KsztaltDok from NumeracjaStyl");
    series.open();
    QMap<QString, int> layoutOf;
    // A name that appears twice keeps the last row's layout. value() gives 0 for a missing name,
    // which matches the first layout's base.
    for (; !series.eof(); series.next())
        layoutOf[series.asString("Nazwa")] = series.asInt("KsztaltDok");
    EXPECT_EQ(layoutOf.value("Faktury VAT"), 0);
    EXPECT_EQ(layoutOf.value("Rachunki"), 25);
    EXPECT_EQ(layoutOf.value("ProForma"), 50);
    EXPECT_EQ(layoutOf.value("Korekty faktur VAT"), 75);
    EXPECT_EQ(layoutOf.value(QString::fromUtf8("Korekty rachunków")), 100);
}
