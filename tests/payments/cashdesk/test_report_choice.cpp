// The choice of a daily cash report to print, driven offscreen: the list
// with the opening balance, printing the chosen report, and no report.
#include "tests/payments/cashdesk/KasaFixture.h"
#include "tests/payments/cashdesk/MayDays.h"

#include "core/controls/TVLMDBGrid.h"
#include "payments/cashdesk/CashReports.h"
#include "payments/cashdesk/TfrmWyborRaport.h"
#include "platform/report/ReportDialogs.h"
#include "platform/report/ReportSystem.h"
#include "support/NextModal.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class ReportChoiceTest : public KasaTest
{
protected:
    // Inserts a header row straight into Kasa with both report fields at -1, so BuildCashReports
    // can take it into the report for its day.
    void doc(int numer, const QDate& day, bool kp, double kwota)
    {
        exec("insert into Kasa (Numer, DataWystawienia, KP, NumerStr, Kwota, KontrahentNo, RaportNo, RaportPozNo)"
             " values (:n, :d, :kp, :s, :k, :c, -1, -1)",
             {{"n", numer}, {"d", day}, {"kp", kp ? "T" : "F"}, {"s", u"K %1/2026"_s.arg(numer)}, {"k", kwota},
              {"c", buyer}});
    }
    // The set-up dialog, offered preset to the preview, sends the next run to a PDF file.
    QString nextRunToFile(const QString& name)
    {
        // On the next modal dialog, the handler expects the set-up dialog preset to preview,
        // switches it to file output with this path and confirms. The caller gets the path back to
        // check the file.
        const QString pdf = QDir(folder.path()).filePath(name);
        OnNextModal([pdf](QWidget* w) {
            auto* setup = qobject_cast<report::ReportSetupDialog*>(w);
            ASSERT_NE(setup, nullptr);
            EXPECT_TRUE(setup->rbPodglad->isChecked());
            setup->rbPlik->setChecked(true);
            setup->edtPlik->setText(pdf);
            QTest::mouseClick(setup->btnOK, Qt::LeftButton);
        });
        return pdf;
    }
    static void selectRow(TfrmWyborRaport& d, int row)
    {
        // Column 0 of the wanted row becomes the grid's current index, which the print button and
        // SelectedReport read.
        d.grdRaporty->setCurrentIndex(d.grdRaporty->model()->index(row, 0));
    }
    // The text printed right of a label on the first page of the last run.
    static QString after(const TfrmWyborRaport& d, const QString& label)
    {
        // Marker strings instead of empty results, so a failed comparison shows whether the page
        // or the label was missing.
        const report::Recording& rec = d.Report->lastRecording();
        if (rec.pageCount() == 0)
            return u"<no page>"_s;
        const auto texts = rec.pages.front().texts();
        for (const report::TextOp* l : texts) {
            if (l->text != label)
                continue;
            // The first text in recording order on the label's baseline (within 0.01 mm) and to
            // its right.
            for (const report::TextOp* t : texts)
                if (t != l && qAbs(t->y - l->y) < 0.01 && t->x > l->x)
                    return t->text;
        }
        return u"<no %1>"_s.arg(label);
    }
};


} // namespace

TEST_F(ReportChoiceTest, OpensOnTheLastReportAndPrintsTheChosenOne)
{
    // Opening balance 50, then days of +100 - 30, +20 and -5. These build reports 1 to 3, one per
    // day.
    InsertOpeningBalance(folder.db(), 50);
    doc(1, may5, true, 100);
    doc(2, may5, false, 30);
    doc(3, may6, true, 20);
    doc(4, may7, false, 5);
    BuildCashReports(folder.db(), u"Anna Kasjer"_s);

    TfrmWyborRaport d;
    EXPECT_EQ(d.windowTitle(), u"Wydruk raportów kasowych"_s);
    // Three rows: the opening balance is kept apart from them and shown in the disabled edit
    // instead.
    EXPECT_EQ(d.grdRaporty->model()->rowCount(), 3) << "the opening balance is no report to choose";
    // The last report is preselected. Its Suma is -5, from the single KW of its day.
    EXPECT_EQ(d.SelectedReport(), 3);
    EXPECT_EQ(d.grdRaporty->FieldValue(u"Suma"_s).toDouble(), -5.0);
    EXPECT_EQ(d.edtBO->text(), u"50,00"_s);
    EXPECT_FALSE(d.edtBO->isEnabled());

    // Report 2 opens with the opening balance plus report 1's balance.
    selectRow(d, 1);
    // Row 1 is report 2. It opens at 50 + (100 - 30) = 120 and ends at 120 + 20 = 140.
    const QString pdf = nextRunToFile(u"raport2.pdf"_s);
    QTest::mouseClick(d.btnDrukuj, Qt::LeftButton);
    // No message box was shown on the way to the PDF.
    EXPECT_TRUE(boxes.empty());
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_EQ(d.Report->documentTitle, u"Raport kasowy nr 2"_s);
    EXPECT_EQ(after(d, u"Raport na dzień :"_s), u"06.05.2026"_s);
    EXPECT_EQ(after(d, u"Saldo początkowe:"_s), u"120,00"_s);
    EXPECT_EQ(after(d, u"Saldo końcowe:"_s), u"140,00"_s);

    // A double-click prints the row it is on.
    selectRow(d, 0);
    nextRunToFile(u"raport1.pdf"_s);
    // The signal is emitted directly, reaching the same printing path as the button for the
    // current row.
    emit d.grdRaporty->doubleClicked(d.grdRaporty->currentIndex());
    EXPECT_EQ(d.Report->documentTitle, u"Raport kasowy nr 1"_s);
    EXPECT_EQ(after(d, u"Saldo początkowe:"_s), u"50,00"_s);
    // Report 1 opens at the opening balance of 50 and its own balance is 100 - 30 = 70.
    EXPECT_EQ(after(d, u"Saldo:"_s), u"70,00"_s);
}

TEST_F(ReportChoiceTest, WithoutReportsWarnsAndPrintsNothing)
{
    InsertOpeningBalance(folder.db(), 50);
    // A document that no report holds yet leaves the grid empty, so SelectedReport is 0.
    doc(1, may5, true, 100);   // not built into a report yet
    TfrmWyborRaport d;
    EXPECT_EQ(d.grdRaporty->model()->rowCount(), 0);
    EXPECT_EQ(d.SelectedReport(), 0);
    EXPECT_EQ(d.edtBO->text(), u"50,00"_s);
    // The click shows one warning box and runs no report, so no page is recorded.
    QTest::mouseClick(d.btnDrukuj, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{u"Brak jakiegokolwiek raportu kasowego do wydruku"_s});
    EXPECT_EQ(d.Report->lastRecording().pageCount(), 0);
}
