// The customer list and the price list printed from their windows: the
// window's order and filter, names on one line, stock and its value, and
// the window left on its row. In pick mode the catalogue's print picks nothing.
#include "printing/reports/CustomerListReport.h"
#include "printing/DoReport.h"
#include "printing/reports/PriceListReport.h"
#include "documents/customers/TFirmyForm.h"
#include "documents/goods/TTowaryForm.h"
#include "platform/db/Table.h"
#include "platform/report/ReportDialogs.h"
#include "platform/ui/StoredValues.h"

#include "support/FixedClock.h"
#include "support/MessageRecorder.h"
#include "support/NextModal.h"
#include "support/ReportToFile.h"
#include "support/QtPrint.h"
#include "support/SetupScope.h"
#include "support/SqlHelpers.h"
#include "support/TempDataFolder.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace report;

namespace {

// Each test gets its own stored-values file, data folder and fixed date (2 April 2024). It also
// gets a report system whose printer provider returns an empty printer pointer, so every run in
// these tests goes to the file chosen by toFile().
class ListReports : public ::testing::Test
{
protected:
    // The storage file is set before any window is built, so windows built in a test read and
    // write their stored choices inside the temporary dir. Both list reports are registered, and
    // each window's PrintList is routed to DoReport: kind 10 for customers and kind 11 for goods,
    // on this fixture's rs.
    ListReports()
    {
        ui::StoredValues::setStorageFile(dir.filePath(QStringLiteral("stored.ini")));
        rs.setMetrics(std::make_shared<FakeMetrics>());
        ReportSystem::setPrinterProvider([] { return std::unique_ptr<QPrinter>(); });
        RegisterCustomerListReport();
        RegisterPriceListReport();
        // These lambdas capture this, so the destructor must reset them; otherwise a window built
        // in a later test would call into a destroyed fixture.
        TFirmyForm::PrintList = [this](TFirmyForm& w) { DoReport(&w, 10, rs); };
        TTowaryForm::PrintList = [this](TTowaryForm& w) { DoReport(&w, 11, rs); };
    }
    // Undoes every static hook the constructor set, so the next test starts with no PrintList, no
    // kinds 10 and 11, no printer provider and no storage file.
    ~ListReports() override
    {
        TFirmyForm::PrintList = nullptr;
        TTowaryForm::PrintList = nullptr;
        // Passing nullptr drops the binders registered in the constructor.
        RegisterReportKind(10, nullptr);
        RegisterReportKind(11, nullptr);
        ReportSystem::setPrinterProvider(nullptr);
        ui::StoredValues::setStorageFile(QString());
    }

    // The set-up dialog of the next run sends it to a PDF file.
    void toFile()
    {
        // The file lives in the QTemporaryDir, so it is removed together with the fixture.
        const QString file = dir.filePath(QStringLiteral("lista.pdf"));
        NextReportToFile(file);
    }

    // The body rows of every page (texts on one baseline, left to right),
    // without the title block, the column titles and the footer.
    std::vector<QStringList> bodyRows(const QString& firstCaption) const
    {
        // Only 8-point texts are taken, so texts of other sizes never form rows. Texts are grouped
        // by y rounded to 1/100, so 123.451 and 123.449 both land on 123.45 and form one row.
        std::vector<QStringList> out;
        for (const Page& p : rs.lastRecording().pages) {
            std::map<double, std::vector<const TextOp*>> byLine;
            for (const TextOp* t : p.texts())
                if (t->font.size == 8)
                    byLine[std::round(t->y * 100) / 100].push_back(t);
            // body is reset for each page, so each page's rows count only after that page's own
            // caption row. A page without the caption yields nothing.
            bool body = false;
            for (auto& [y, texts] : byLine) {
                // The std::map already walks the lines in ascending y. Within a line, sorting by x
                // puts the cells in column order.
                std::sort(texts.begin(), texts.end(), [](auto* a, auto* b) { return a->x < b->x; });
                QStringList row;
                // Blank texts are dropped, so an empty cell such as a missing SWW leaves the row
                // shorter instead of holding an empty string.
                for (const TextOp* t : texts)
                    if (!t->text.trimmed().isEmpty())
                        row << t->text.trimmed();
                if (body && !row.isEmpty())
                    out.push_back(row);
                // Checked after the push, so the caption row itself is never output. Only the rows
                // after it are.
                if (!row.isEmpty() && row.first() == firstCaption)
                    body = true;
            }
        }
        return out;
    }
    // Exact match over every page and font size, with no trimming.
    bool hasText(const QString& text) const
    {
        for (const Page& p : rs.lastRecording().pages)
            for (const TextOp* t : p.texts())
                if (t->text == text)
                    return true;
        return false;
    }

    QTemporaryDir dir;
    // Four margins of 10 and the defaults for currency, VAT rate and unit, read while the reports
    // run.
    SetupScope setup{QStringLiteral("[Global]\nPrintMarginLeft=10\nPrintMarginTop=10\nPrintMarginRight=10\n"
                                    "PrintMarginBottom=10\nDefWalutaStr=PLN\nDefaultVAT=23\nDefaultJM=szt.\n")};
    TempDataFolder folder;
    FixedClock clock{QDate(2024, 4, 2)};
    ReportSystem rs;
    MessageRecorder boxes;
};

// ALFA is inactive ('F'). ZETA's name holds a line break, and LAMPA has no address or phone.
TEST_F(ListReports, CustomerListInTheWindowsOrderAndFilterKeepsItsRow)
{
    SqlHelpers::exec(QStringLiteral(
        "INSERT INTO FIRMY (Kod_fi, Symbol, Adr_nazwa, Adr_kod, Adr_poczta, Adr_prefix, Adr_ulica, Kontakt_tel1, "
        "Kontakt_fax, Aktywny) VALUES "
        "(1, 'ZETA', 'Zeta\nsp. z o.o.', '00-950', 'Warszawa', 'ul.', 'Długa 5', '22 111', '22 112', 'T'), "
        "(2, 'ŁOŚ', 'Łoś', '90-001', 'Łódź', 'al.', 'Piłsudskiego 1', '', '', 'T'), "
        "(3, 'ALFA', 'Alfa', '', '', '', '', '', '', 'F'), "
        "(4, 'LAMPA', 'Lampa', '', '', '', '', '', '', 'T')"));
    TFirmyForm f;
    // The sort checkbox alone changes nothing; ApplySortOrder must be called to reorder the
    // window.
    f.chkSortujPoSymbolu->setChecked(true);
    f.ApplySortOrder();
    // The cursor is put on ŁOŚ so the last check can prove that printing walks the data and then
    // returns to this row.
    ASSERT_TRUE(f.FirmyDB->locate(QStringLiteral("Kod_fi"), 2));
    // Enabled only because the constructor set TFirmyForm::PrintList (see
    // PrintButtonsStayDisabledWithoutTheirPrintout).
    ASSERT_TRUE(f.btnDrukuj->isEnabled());
    toFile();
    QTest::mouseClick(f.btnDrukuj, Qt::LeftButton);

    EXPECT_TRUE(hasText(QStringLiteral("Lista kontrahentów")));
    // The inactive customer is hidden as in the window; Polish order by
    // symbol; a customer without an address has an empty second line.
    const std::vector<QStringList> expected{
        {"1", "4", "LAMPA", "Lampa"},
        {"2", "2", "ŁOŚ", "Łoś"},
        {"90-001 Łódź al. Piłsudskiego 1"},
        {"3", "1", "ZETA", "Zeta sp. z o.o.", "22 111"},
        {"00-950 Warszawa ul. Długa 5", "22 112"},
    };
    // Cells are: row number, Kod_fi, symbol, name and first phone, then a second line with the
    // address and fax. ŁOŚ sorts between LAMPA and ZETA, which a plain byte order would not give.
    // LAMPA's empty second line is dropped by bodyRows, so it adds no row.
    EXPECT_EQ(bodyRows(QStringLiteral("Lp.")), expected);
    EXPECT_EQ(f.FirmyDB->asInt(QStringLiteral("Kod_fi")), 2);
}

TEST_F(ListReports, PriceListWithStockValuesPerCurrencyKeepsItsRow)
{
    // Goods 1 and 3 have no currency and goods 2 is in 'zł'; the expected rows show all three
    // without a suffix and summed into one total.
    SqlHelpers::exec(QStringLiteral("INSERT INTO Waluta (WALUTANO, SYMBOL) VALUES (91, 'EUR'), (92, 'zł')"));
    SqlHelpers::exec(QStringLiteral(
        "INSERT INTO TOWARY (Kod_tw, Indeks, Symbol, SWW, VAT_st, jm, Cena, WalutaNo) VALUES "
        "(1, 'I3', 'GWÓŹDŹ', '25.11', '23', 'szt.', 0.335, NULL), "
        "(2, 'I1', 'ŁOPATA', '', '8', 'szt.', 0.335, 92), "
        "(3, 'I2', 'BEZ STANU', '', 'zw', 'kg', 10, NULL), "
        "(4, 'I4', 'EURO', '', '23', 'szt.', 2.5, 91)"));
    // Goods 3 has no MAGSTAN row, so its stock and value print as 0,00.
    SqlHelpers::exec(QStringLiteral("INSERT INTO MAGSTAN (TowarNo, Stan) VALUES (1, 1), (2, 1), (4, 4)"));
    TTowaryForm f;
    f.SetSortIndex(QStringLiteral("Symbol"));
    ASSERT_TRUE(f.TowaryTable->locate(QStringLiteral("Kod_tw"), 3));
    toFile();
    QTest::mouseClick(f.btnDrukuj, Qt::LeftButton);

    EXPECT_TRUE(hasText(QStringLiteral("Cennik towarów/usług")));
    // Cells run: row number, index, symbol, SWW (skipped when empty), VAT rate, unit, price,
    // stock, value. EURO's value is 4 × 2,50 = 10,00 EUR, and each currency gets its own stock
    // total line.
    std::vector<QStringList> rows = bodyRows(QStringLiteral("Lp."));
    ASSERT_FALSE(rows.empty());
    // The printed values add up: 0,34 + 0,34 is 0,68 (0,335 + 0,335 would round to 0,67).
    const std::vector<QStringList> expected{
        {"1", "I2", "BEZ STANU", "zw", "kg", "10,00", "0,00", "0,00"},
        {"2", "I4", "EURO", "23", "szt.", "2,50 EUR", "4,00", "10,00 EUR"},
        {"3", "I3", "GWÓŹDŹ", "25.11", "23", "szt.", "0,34", "1,00", "0,34"},
        {"4", "I1", "ŁOPATA", "8", "szt.", "0,34", "1,00", "0,34"},
        {"Wartość towaru w magazynie:", "0,68"},
        {"Wartość towaru w magazynie:", "10,00 EUR"},
    };
    EXPECT_EQ(rows, expected);
    // The print leaves the window on goods 3, where locate put it.
    EXPECT_EQ(f.TowaryTable->asInt(QStringLiteral("Kod_tw")), 3);
}

TEST_F(ListReports, PickModesPrintPrintsAndPicksNothing)
{
    // One goods row with no VAT rate, unit or stock, so its printed row has only six cells.
    SqlHelpers::exec(QStringLiteral("INSERT INTO TOWARY (Kod_tw, Indeks, Symbol, Cena) VALUES (1, 'I1', 'A', 1)"));
    TTowaryForm f;
    // The callback runs inside the modal loop that Pick() starts. It prints from the picking
    // window and then closes it with Anuluj, which is why Pick() returns mrCancel.
    OnNextModal([this, &f](QWidget*) {
        toFile();
        QTest::mouseClick(f.btnDrukuj, Qt::LeftButton);
        // Still picking: the window stays with its pick buttons.
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.btnUzyj->isVisible());
        QTest::mouseClick(f.btnAnuluj, Qt::LeftButton);
    });
    EXPECT_EQ(f.Pick(), TRecordWindow::mrCancel);
    // The printout was made while picking and survives the cancel.
    EXPECT_TRUE(hasText(QStringLiteral("Cennik towarów/usług")));
    EXPECT_EQ(bodyRows(QStringLiteral("Lp.")).front(), (QStringList{"1", "I1", "A", "1,00", "0,00", "0,00"}));
}

// Windows built while PrintList is empty offer no print button.
TEST_F(ListReports, PrintButtonsStayDisabledWithoutTheirPrintout)
{
    TFirmyForm::PrintList = nullptr;
    TTowaryForm::PrintList = nullptr;
    TFirmyForm customers;
    TTowaryForm goods;
    EXPECT_FALSE(customers.btnDrukuj->isEnabled());
    EXPECT_FALSE(goods.btnDrukuj->isEnabled());
}

} // namespace
