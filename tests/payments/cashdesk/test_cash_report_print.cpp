// The daily cash report printout read from the canvas recording, laid out
// with fake metrics (a 10-point line is 5 mm high) on A4 with 10 mm margins.
#include "tests/payments/cashdesk/KasaFixture.h"
#include "tests/payments/cashdesk/MayDays.h"

#include "payments/cashdesk/CashReportPrint.h"
#include "payments/cashdesk/CashReports.h"
#include "platform/report/Canvas.h"

using namespace Qt::StringLiterals;

namespace {

class CashReportPrintTest : public KasaTest
{
protected:
    int next = 1;
    // Stores one cash document with the next number as "K n/2026", for the fixture's buyer, with
    // RaportNo and RaportPozNo at -1 so that it sits in no report until BuildCashReports runs. It
    // also stores one KasaSpec line for the same amount. The default description has two lines,
    // which lets a test check that only the first one is printed.
    void doc(const QDate& day, bool kp, double kwota, const QString& opis = u"Zapłata za fakturę\nFV 1/2026"_s)
    {
        const int numer = next++;
        exec("insert into Kasa (Numer, DataWystawienia, KP, NumerStr, Kwota, KontrahentNo, RaportNo, RaportPozNo)"
             " values (:n, :d, :kp, :s, :k, :c, -1, -1)",
             {{"n", numer}, {"d", day}, {"kp", kp ? "T" : "F"}, {"s", u"K %1/2026"_s.arg(numer)}, {"k", kwota},
              {"c", buyer}});
        exec("insert into KasaSpec (Numer, PozycjaNo, Opis, Kwota) values (:n, 1, :o, :k)",
             {{"n", numer}, {"o", opis}, {"k", kwota}});
    }
    // The recording of every printed page, together with the totals the printer holds once the
    // last page is done.
    struct Run
    {
        report::Recording rec;
        double debit = 0, credit = 0, closing = 0;
    };
    // Runs the same sequence a print does: BeforePrint once, then the first page, then PrintPage
    // again after each newPage for as long as it returns true. The guard ends a printout that
    // never stops after 102 calls and records a failure instead of hanging.
    static Run print(int raportNo)
    {
        CashReportPrint p(LoadCashReport(db::Database::main(), raportNo));
        report::Canvas canvas(std::make_shared<report::FakeMetrics>());
        p.BeforePrint(canvas);
        canvas.beginPage();
        for (int guard = 0; p.PrintPage(canvas); ++guard) {
            if (guard > 100) {
                ADD_FAILURE() << "the printout does not end";
                break;
            }
            canvas.newPage();
        }
        // The totals are read only after PrintPage has returned false, so they cover every row.
        return {canvas.takeRecording(), p.Debit(), p.Credit(), p.ClosingBalance()};
    }
    // Returns the first text in page order that matches exactly, or nullptr. A later duplicate of
    // the same text is never returned.
    static const report::TextOp* find(const report::Page& page, const QString& text)
    {
        for (const report::TextOp* t : page.texts())
            if (t->text == text)
                return t;
        return nullptr;
    }
    static QStringList texts(const report::Page& page)
    {
        QStringList out;
        for (const report::TextOp* t : page.texts())
            out << t->text;
        return out;
    }
    // The value printed right of a label on the page.
    static QString after(const report::Page& page, const QString& label)
    {
        // A missing label gives "<no label>" rather than an empty string, so a failed EXPECT_EQ
        // shows which label was absent.
        const report::TextOp* l = find(page, label);
        if (!l)
            return u"<no %1>"_s.arg(label);
        // Takes the first text in page order whose baseline lies within 0.01 of the label's and
        // whose x is greater. This is not necessarily the nearest such text.
        for (const report::TextOp* t : page.texts())
            if (t != l && qAbs(t->y - l->y) < 0.01 && t->x > l->x)
                return t->text;
        return {};
    }
};


} // namespace

TEST_F(CashReportPrintTest, OpeningBalancesCarryFromReportToReport)
{
    // The opening balance of 50 is the first report's starting point. May 5 gives 50 + 100 - 30 =
    // 120, May 6 gives 120 - 200 = -80, and May 7 adds 5.
    InsertOpeningBalance(folder.db(), 50);
    doc(may5, true, 100);
    doc(may5, false, 30);
    doc(may6, false, 200);
    doc(may7, true, 5);
    BuildCashReports(folder.db(), u"Anna Kasjer"_s);

    // BuildCashReports gave the three days reports 1, 2 and 3 in date order.
    const Run one = print(1), two = print(2), three = print(3);
    const report::Page& p2 = two.rec.pages.front();
    // The opening balance of report 2 is the closing balance of report 1.
    EXPECT_EQ(after(p2, u"Saldo początkowe:"_s), u"120,00"_s);
    EXPECT_EQ(after(p2, u"Raport na dzień :"_s), u"06.05.2026"_s);
    EXPECT_TRUE(find(p2, u"Raport kasowy nr 2"_s));
    EXPECT_EQ(one.closing, 120.0);
    EXPECT_EQ(two.closing, -80.0);
    EXPECT_EQ(after(three.rec.pages.front(), u"Saldo początkowe:"_s), u"-80,00"_s);

    // Report 1: the row, its first description line, the totals.
    const report::Page& p1 = one.rec.pages.front();
    const QStringList t1 = texts(p1);
    for (const QString& s : {u"Lp."_s, u"Kwota Wn"_s, u"Kwota Ma"_s, u"K 1/2026"_s, u"NOWAK"_s, u"Zapłata za fakturę"_s,
                             u"100,00"_s, u"30,00"_s, u"Razem:"_s, u"70,00"_s, u"Saldo końcowe:"_s, u"120,00"_s})
        EXPECT_TRUE(t1.contains(s)) << s.toStdString();
    // The second line of the default description, "FV 1/2026", is not printed.
    EXPECT_FALSE(t1.contains(u"FV 1/2026"_s));
}

TEST_F(CashReportPrintTest, NegativeBalancePrintsUnderKwotaMa)
{
    // A payment of 200 and a receipt of 20 on one day leave a balance of -180. The balance is
    // printed as 180,00 under "Kwota Ma".
    doc(may6, false, 200);
    doc(may6, true, 20);
    BuildCashReports(folder.db(), u"Anna Kasjer"_s);
    const Run r = print(1);
    const report::Page& p = r.rec.pages.front();
    const report::TextOp* ma = find(p, u"Kwota Ma"_s);
    const report::TextOp* wn = find(p, u"Kwota Wn"_s);
    const report::TextOp* saldo = find(p, u"Saldo:"_s);
    ASSERT_TRUE(ma && wn && saldo);
    const report::TextOp* value = nullptr;
    // Looks for the text 180,00 on the baseline of "Saldo:". If there is more than one, the last
    // in page order wins.
    for (const report::TextOp* t : p.texts())
        if (qAbs(t->y - saldo->y) < 0.01 && t->text == u"180,00"_s)
            value = t;
    ASSERT_TRUE(value);
    // The value must lie to the right of both column heads.
    EXPECT_GT(value->x, ma->x - 12.5);   // in the last column, not in "Kwota Wn"
    EXPECT_GT(value->x, wn->x + 12.5);
}

TEST_F(CashReportPrintTest, TotalsMoveOnWhenFewerThanSixLinesAreLeft)
{
    // Find how many rows fill the first page, then leave the totals short of room.
    for (int i = 0; i < 80; ++i)
        doc(may5, true, 1);
    BuildCashReports(folder.db(), u"Anna Kasjer"_s);
    const Run full = print(1);
    ASSERT_GE(full.rec.pages.size(), 2u);
    int rowsOnFirst = 0;
    for (const report::TextOp* t : full.rec.pages.front().texts())
        rowsOnFirst += t->text.startsWith(u"K "_s) ? 1 : 0;
    ASSERT_GT(rowsOnFirst, 10);

    // Report rows are removed too, so the next build starts again at report 1. The member next
    // keeps counting, so the new documents are numbered from 81.
    exec("delete from KasaSpec");
    exec("delete from Kasa");
    exec("delete from RaportKasowy");
    // Rows up to two lines short of the page's end: fewer than 6 left.
    for (int i = 0; i < rowsOnFirst - 2; ++i)
        doc(may5, true, 1);
    BuildCashReports(folder.db(), u"Anna Kasjer"_s);
    const Run r = print(1);
    // Neither the rows nor the totals fit on one page, so the totals open a second page, which
    // repeats the title and the table head.
    ASSERT_EQ(r.rec.pages.size(), 2u);
    EXPECT_FALSE(texts(r.rec.pages[0]).contains(u"Razem:"_s));
    const QStringList second = texts(r.rec.pages[1]);
    EXPECT_TRUE(second.contains(u"Raport kasowy nr 1"_s));
    EXPECT_TRUE(second.contains(u"Lp."_s));
    EXPECT_TRUE(second.contains(u"Razem:"_s));
    EXPECT_FALSE(second.contains(u"K 1/2026"_s));
    // Every row is a receipt of 1, so the debit equals the number of rows.
    EXPECT_EQ(r.debit, rowsOnFirst - 2);
}

TEST_F(CashReportPrintTest, LongDocumentNumbersShrinkOrWrapInsideTheirColumn)
{
    // The column's inner width is 17.46 mm; a fake character is 0.2 mm per point.
    struct Case { QString number; double size; bool wrapped; };
    // With 0.2 mm per point per character, "K 1/2026" takes 8 × 0.2 × 10 = 16 mm and fits at 10
    // points. "KP 12/2026" would need 20 mm at 10 points but 17 mm at 8.5. "KP 7/2026" needs 18 mm
    // at 10 points and 17.1 mm at 9.5. The long number fits at no listed size above 7 and wraps at
    // 7.
    const Case cases[] = {{u"K 1/2026"_s, 10, false},
                          {u"KP 12/2026"_s, 8.5, false},
                          {u"KW 000123/2026/KASA GŁÓWNA ŁÓDŹ"_s, 7, true},
                          {u"KP 7/2026"_s, 9.5, false}};
    for (const Case& c : cases) {
        doc(may5, true, 1);
        // Renames the document just stored, whose number is next - 1.
        exec("update Kasa set NumerStr = :s where Numer = :n", {{"s", c.number}, {"n", next - 1}});
    }
    BuildCashReports(folder.db(), u"Anna Kasjer"_s);
    const Run r = print(1);
    ASSERT_EQ(r.rec.pageCount(), 1);
    const report::Page& p = r.rec.pages.front();
    const report::TextOp* head = find(p, u"Nr Dok"_s);
    ASSERT_TRUE(head);
    // The fake width of a text: 0.2 mm per point for each character.
    auto width = [](const report::TextOp* t) { return 0.2 * t->font.size * t->text.size(); };
    // Turns the anchor x into the text's left edge according to its alignment.
    auto leftEnd = [&](const report::TextOp* t) {
        return t->align == report::Align::Left ? t->x
             : t->align == report::Align::Center ? t->x - width(t) / 2 : t->x - width(t);
    };
    const double centre = leftEnd(head) + width(head) / 2;
    // The cell spans 10 mm on each side of the head's centre. The padding of 5 × 0.254 = 1.27 mm
    // on each side leaves 20 - 2.54 = 17.46 mm inside.
    const double cellLeft = centre - 10, cellRight = centre + 10, inner = 5 * 0.254;
    // The column's texts below its head, top down, and each document's position.
    std::vector<const report::TextOp*> column;
    QList<double> positions;
    for (const report::TextOp* t : p.texts()) {
        if (t->y <= head->y)
            continue;
        // A text belongs to the number column if its left edge falls inside the cell and its size
        // is no more than 10 points.
        if (leftEnd(t) >= cellLeft && leftEnd(t) < cellRight && t->font.size <= 10)
            column.push_back(t);
        bool number = false;
        t->text.toInt(&number);
        // Whole numbers that start within 10 mm to the left of the cell are row numbers. Their
        // baselines mark where each document's row begins.
        if (number && leftEnd(t) < cellLeft && leftEnd(t) > cellLeft - 10)   // "Lp."
            positions << t->y;
    }
    ASSERT_EQ(positions.size(), 4);
    // Shadows the member next. Here it is the index of the first column text not yet given to a
    // document.
    int next = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].number.toStdString());
        QString whole;
        double lastBaseline = 0;
        // A document owns the column texts that lie more than 1 mm above the next row's baseline.
        // The last document takes whatever is left.
        while (next < int(column.size()) && (i == 3 || column[next]->y < positions[i + 1] - 1)) {
            const report::TextOp* t = column[next++];
            EXPECT_EQ(t->font.size, cases[i].size);
            EXPECT_GE(leftEnd(t), cellLeft + inner - 1e-6) << t->text.toStdString();
            EXPECT_LE(leftEnd(t) + width(t), cellRight - inner + 1e-6)
                << t->text.toStdString();
            whole += (whole.isEmpty() ? u""_s : u" "_s) + t->text;
            lastBaseline = t->y;
        }
        // Spaces are dropped from both sides, so a wrap that falls at a space still counts as the
        // whole number.
        EXPECT_EQ(QString(whole).remove(u' '), QString(cases[i].number).remove(u' ')) << "nothing cut";
        if (i < 3) {   // the next row starts below the last line of the number
            // Requires at least 3 mm, plus 0.1 mm per point of the number's size, between the
            // number's last baseline and the next row's baseline.
            EXPECT_GE(positions[i + 1] - 0.3 * 10, lastBaseline + 0.1 * cases[i].size);
        }
        if (cases[i].wrapped) {
            EXPECT_GT(lastBaseline, positions[i]) << "wrapped onto more lines";
        } else {
            EXPECT_DOUBLE_EQ(lastBaseline, positions[i]) << "on the row's baseline";
        }
    }
}
