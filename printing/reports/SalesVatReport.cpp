// The VAT sales register printed by the report engine (kind 2).
#include "printing/reports/SalesVatReport.h"

#include "core/ReportPages.h"
#include "core/startup/TSetup.h"
#include "platform/db/Database.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/Clock.h"
#include "platform/ui/PolishFormat.h"
#include "platform/ui/ProgramVersion.h"
#include "printing/DoReport.h"
#include "printing/reports/ReportHandlers.h"
#include "printing/reports/TReportForm.h"

using report::Align;
using report::Canvas;

namespace {

// A single function-local request, shared by every run: SetSalesVatRequest fills it from the
// chooser and BeforePrintSalesVat copies it when a run starts.
SalesVatRequest& vatRequest()
{
    static SalesVatRequest r;
    return r;
}

// Widths of the three fixed columns: position number, document data and customer data. Together
// they make 85, the fixed part that BeforePrintSalesVat subtracts from the section width when it
// sizes the amount columns.
constexpr double kPosWidth = 7;
constexpr double kDocWidth = 34;
constexpr double kCustWidth = 44;
constexpr double kCellMargin = 2;
// Lines a page must have left to start another position.
constexpr int kPositionRoom = 12;

// The month's name, trimmed, then a space and the year. The header prints this twice, in the
// corner and in the title.
QString monthTitle(const SalesVatRequest& r)
{
    return ui::monthName(r.Month).trimmed() + QLatin1Char(' ') + QString::number(r.Year);
}

// Reads one QString member of the setup through a pointer to member. With no setup it returns a
// reference to a static empty string, so the returned reference stays valid after the call.
const QString& text(const TSetup* s, QString TSetup::*field)
{
    static const QString empty;
    return s ? s->*field : empty;
}

// The position cells; with the bottom line for the last line of a block.
void positionCells(Canvas& c, const SalesVatRun& run, bool last)
{
    // Every cell gets its left and right lines, and only a block's last line gets a bottom line,
    // so each position's lines print as one box per column.
    const unsigned sides = report::SideLeft | report::SideRight | (last ? unsigned(report::SideBottom) : 0u);
    c.clearTabs();
    c.setTab(c.sectionLeft(), Align::Right, kPosWidth, kCellMargin, sides);
    c.setTab(-1, Align::Center, kDocWidth, kCellMargin, sides);
    c.setTab(-1, Align::Left, kCustWidth, kCellMargin, sides);
    // After the three fixed cells come C rate cells and two more, the gross value and the VAT due.
    // Each is run.A wide and right-aligned, matching the C + 2 amounts in a row.
    for (int i = 0; i < run.C + 2; ++i)
        c.setTab(-1, Align::Right, run.A, kCellMargin, sides);
}

// The customer's lines as the 44 mm column shows them.
QStringList customerLines(const Canvas& c, const SalesVatRow& row)
{
    // A row without a customer gives no lines, so its block keeps only the four lines for the
    // number and the dates.
    if (!row.HasCustomer)
        return {};
    // The text width is the column less the cell margin on both sides, with the margin scaled by
    // Canvas::kHundredth.
    const double width = kCustWidth - 2 * kCellMargin * Canvas::kHundredth;
    QStringList lines;
    // Four paragraphs, each wrapped to the column: the name, prefix and street, zip and post
    // office, and the NIP line.
    for (const QString& para : {row.Name, row.Prefix + QLatin1Char(' ') + row.Street,
                                row.Zip + QLatin1Char(' ') + row.PostOffice, QStringLiteral("NIP: ") + row.Nip}) {
        const QStringList wrapped = c.wrapText(para, width);
        if (wrapped.isEmpty())
            lines << QString();
        else
            lines << wrapped;
    }
    return lines;
}

} // namespace

// The chooser's setter and the getter over the one shared request.
void SetSalesVatRequest(const SalesVatRequest& r) { vatRequest() = r; }
const SalesVatRequest& CurrentSalesVatRequest() { return vatRequest(); }

void RegisterSalesVatReport()
{
    // Each run of kind 2 binds the form's three handlers. The lambdas hold the form by reference,
    // so the form must live until the run ends.
    RegisterReportKind(2, [](TReportForm& form, report::ReportSystem& rs) {
        rs.onBeforePrint = [&form](Canvas& c) { form.BeforePrintSalesVat(c); };
        rs.onPrintPage = [&form](Canvas& c) { return form.PrintPageSalesVat(c); };
        rs.onAfterPrint = [&form](Canvas& c) { form.AfterPrintSalesVat(c); };
    });
}

// A currency not in Data.Currencies goes into bucket 0. Bucket 0 always exists, because PageSums
// holds at least one total.
int SalesVatRun::currencyIndex(const QString& currency) const
{
    const int i = Data.Currencies.indexOf(currency);
    return i < 0 ? 0 : i;
}

void TReportForm::BeforePrintSalesVat(Canvas& c)
{
    // A new run object for each print, dropped again in AfterPrintSalesVat, so nothing carries
    // over between runs.
    SalesVat = std::make_shared<SalesVatRun>();
    SalesVatRun& run = *SalesVat;
    // The run keeps its own copy of the request, so a later SetSalesVatRequest cannot change a run
    // already in progress.
    run.Request = vatRequest();
    // Everything is read here, in one snapshot that ends before the first page.
    run.Data.Read(db::Database::main(), run.Request.Year, run.Request.Month, run.Request.SeriesIds);
    run.C = run.Data.RateColumnCount();
    // One total for a single position, with C + 2 columns that are addressed from 1.
    run.PositionSums = TReportTotal(run.C + 2);
    // One total per currency, and one even when there are no currencies, so currencyIndex's
    // fallback to 0 always finds a bucket.
    run.PageSums.assign(size_t(std::max<int>(1, int(run.Data.Currencies.size()))), TReportTotal(run.C + 2));

    SetupLandscapePage(c);
    const double w = c.sectionWidth();
    // Amount columns are 25 wide unless C + 2 of them plus the fixed 85 overflow the section; then
    // the remaining width is split evenly. With C = 4 and a width of 240, 6 × 25 + 85 = 235 fits,
    // so A stays 25. With a width of 200, A = (200 − 85) / 6 ≈ 19.17.
    run.A = 25;
    if ((run.C + 2) * 25 + 85 > w)
        run.A = (w - 85) / (run.C + 2);
    // PositionNo numbers the printed positions across all pages, and Next indexes Data.Rows. Both
    // start at the first row.
    run.PositionNo = 0;
    run.Next = 0;
}

report::PageResult TReportForm::PrintPageSalesVat(Canvas& c)
{
    SalesVatRun& run = *SalesVat;
    // Each currency's totals are told a new page starts before anything is added to them on this
    // page.
    for (TReportTotal& t : run.PageSums)
        t.NextPage();
    PrintHeaderSalesVat(c);
    bool printed = false;
    // Another position starts only when more than kPositionRoom + summaryRows() − 3 lines are
    // left. With one currency that is more than 12 lines; with two currencies, more than 15.
    while (run.Next < run.Data.Rows.size() && c.linesLeft() > kPositionRoom + run.summaryRows() - 3) {
        // The position number and the row index advance together, so position n always prints row
        // n − 1.
        ++run.PositionNo;
        PrintPositionSalesVat(c);
        ++run.Next;
        printed = true;
    }
    // The sums and the footer print on every page, the last page included.
    PrintSummarySideSalesVat(c);
    PrintFooterSalesVat(c);
    // While rows remain, another page follows, and printed tells the engine whether this page took
    // any position.
    if (run.Next < run.Data.Rows.size())
        return report::PageResult::next(printed);
    return report::PageResult::last();
}

void TReportForm::AfterPrintSalesVat(Canvas&)
{
    // Frees the register's data once the run has printed.
    SalesVat.reset();
}

void TReportForm::PrintHeaderSalesVat(Canvas& c)
{
    const SalesVatRun& run = *SalesVat;
    const TSetup* s = Setup;
    const QString month = monthTitle(run.Request);
    c.setFont(kReportFont, kReportTextSize);
    c.setBold(false);
    c.clearTabs();
    // Two cells: the company block on the left, 100 wide, and the date and month right-aligned in
    // the rest of the section.
    c.setTab(c.sectionLeft(), Align::Left, 100, kCellMargin);
    c.setTab(-1, Align::Right, c.sectionWidth() - 100, kCellMargin);
    c.printFitted(text(s, &TSetup::Company));
    c.printFitted(QStringLiteral("Data sporządzenia: ") + ui::formatDate(ui::Clock::today()));
    c.newLine();
    c.printFitted(text(s, &TSetup::Street));
    c.printFitted(QStringLiteral("Miesiąc : ") + month);
    c.newLine();
    // The third line has only the left cell, for the zip and post office.
    c.clearTabs();
    c.setTab(c.sectionLeft(), Align::Left, 100, kCellMargin);
    c.printFitted(text(s, &TSetup::Zip) + QLatin1Char(' ') + text(s, &TSetup::PostOffice));

    c.setFont(kReportFont, kReportTitleSize);
    c.setBold(true);
    c.clearTabs();
    // The title is centred across the whole printable width.
    c.setTab(c.sectionLeft(), Align::Center, c.sectionWidth(), 5);
    c.printFitted(QStringLiteral("Rejestr sprzedaży VAT za ") + month);
    c.setBold(false);
    c.newLines(2);
    c.setFont(kReportFont, kReportTextSize);

    using namespace report;
    const QStringList& rates = run.Data.Rates;
    const double A = run.A;
    // The position, document and customer cells of a header line, with the sides that line needs.
    auto fixedCells = [&](unsigned sides) {
        c.clearTabs();
        c.setTab(c.sectionLeft(), Align::Center, kPosWidth, kCellMargin, sides);
        c.setTab(-1, Align::Center, kDocWidth, kCellMargin, sides);
        c.setTab(-1, Align::Center, kCustWidth, kCellMargin, sides);
    };
    // The two closing cells of each header line: the gross value and the VAT due.
    auto amountCells = [&](unsigned sides) {
        c.setTab(-1, Align::Center, A, kCellMargin, sides);
        c.setTab(-1, Align::Center, A, kCellMargin, sides);
    };
    // A rate named "zw" in any letter case is the exempt rate. Its cells get their own captions
    // and borders.
    auto isZw = [](const QString& r) { return r.compare(QLatin1String("zw"), Qt::CaseInsensitive) == 0; };

    // Line 1: the heading over every rate column.
    fixedCells(SideLeft | SideRight | SideTop);
    QString line = QStringLiteral("\t\t\t");
    if (run.C > 0) {
        // With rates present, one cell C × A wide spans all the rate columns. Its caption is left
        // empty when the first rate is exempt.
        c.setTab(-1, Align::Center, run.C * A, kCellMargin, SideLeft | SideRight | SideTop);
        line += QLatin1Char('\t')
                + (isZw(rates.first()) ? QString() : QStringLiteral("Sprzedaż wg stawek VAT"));
    }
    amountCells(SideLeft | SideRight | SideTop);
    c.println(line + QStringLiteral("\t\t"));

    // Line 2: one cell per rate.
    fixedCells(SideLeft | SideRight);
    line = QStringLiteral("\tPoz\tDane dokumentu\tDane kontrahenta");
    for (const QString& r : rates) {
        // A single-column rate takes one amount width, and any other rate takes two, one for net
        // and one for VAT.
        const bool single = SalesVatRegister::IsSingleColumnRate(r);
        c.setTab(-1, Align::Center, single ? A : 2 * A, kCellMargin, SideLeft | SideRight | SideTop);
        line += QLatin1Char('\t') + (isZw(r) ? QStringLiteral("sprzedaż") : r + QLatin1Char('%'));
    }
    amountCells(SideLeft | SideRight);
    c.println(line + QStringLiteral("\tWartość\tNależny"));

    // Lines 3 and 4: the net and VAT cells of each rate.
    fixedCells(SideLeft | SideRight);
    line = QStringLiteral("\trej.\t\t");
    for (const QString& r : rates) {
        // A two-column rate splits here into its net and VAT cells, each with a top line under the
        // rate's caption.
        if (!SalesVatRegister::IsSingleColumnRate(r)) {
            amountCells(SideLeft | SideRight | SideTop);
            line += QStringLiteral("\twartość\tkwota");
        } else if (isZw(r)) {
            c.setTab(-1, Align::Center, A, kCellMargin, SideLeft | SideRight);
            line += QStringLiteral("\tzwolniona");
        } else {
            c.setTab(-1, Align::Center, A, kCellMargin, SideLeft | SideRight | SideTop);
            line += QStringLiteral("\twartość");
        }
    }
    amountCells(SideLeft | SideRight);
    c.println(line + QStringLiteral("\tbrutto\tVAT"));

    // The last header line closes every cell with a bottom line.
    fixedCells(SideLeft | SideRight | SideBottom);
    line = QStringLiteral("\t\t\t");
    for (const QString& r : rates) {
        if (!SalesVatRegister::IsSingleColumnRate(r)) {
            amountCells(SideLeft | SideRight | SideBottom);
            line += QStringLiteral("\tnetto\tVAT");
        } else {
            c.setTab(-1, Align::Center, A, kCellMargin, SideLeft | SideRight | SideBottom);
            line += isZw(r) ? QStringLiteral("\tod VAT") : QStringLiteral("\tnetto");
        }
    }
    amountCells(SideLeft | SideRight | SideBottom);
    c.println(line + QStringLiteral("\t\t"));
}

void TReportForm::PrintPositionSalesVat(Canvas& c)
{
    SalesVatRun& run = *SalesVat;
    // PrintPageSalesVat calls this only while Next < Rows.size(), so the row exists.
    const SalesVatRow& row = run.Data.Rows[run.Next];
    // The position total is cleared and loaded with the row's C + 2 amounts. Amounts is indexed
    // from 0 and the total from 1.
    run.PositionSums.ClearAll();
    for (int i = 1; i <= run.C + 2; ++i)
        run.PositionSums.Add(i, row.Amounts[size_t(i - 1)]);
    QString amounts;
    // The position's amounts also go into the page sums of the row's currency.
    TReportTotal& page = run.PageSums[size_t(run.currencyIndex(row.Currency))];
    for (int i = 1; i <= run.C + 2; ++i) {
        amounts += QLatin1Char('\t') + ui::format12_2n(run.PositionSums.PageSum(i));
        page.Add(i, run.PositionSums.PageSum(i));
    }
    // The currency code follows the last amount on the first line.
    if (!row.Currency.isEmpty())
        amounts += QLatin1Char(' ') + row.Currency;

    const QStringList cust = customerLines(c, row);
    // Customer lines are numbered from 1, and any line past the end is blank.
    auto custLine = [&](int n) { return n <= cust.size() ? cust[n - 1] : QString(); };
    int lastLine = 4;
    for (int n = 5; n <= 7 && !custLine(n).isEmpty(); ++n)
        lastLine = n;
    // Continuation lines carry C + 2 empty amount cells, so the amount columns keep their side
    // lines.
    const QString emptyAmounts(run.C + 2, QLatin1Char('\t'));
    const QString second[] = {QStringLiteral("Data wyst.  ") + ui::formatDate(row.DataWyst),
                              QStringLiteral("Data sprz.  ") + ui::formatDate(row.DataSprz),
                              QStringLiteral("Data płatn: ") + ui::formatDate(row.PlatnoscData)};
    // The cells are set again for every line, so only the block's last line gets the bottom line.
    for (int n = 1; n <= lastLine; ++n) {
        positionCells(c, run, n == lastLine);
        QString line;
        if (n == 1)
            line = QLatin1Char('\t') + QString::number(run.PositionNo) + QLatin1Char('\t') + row.NumerStr
                   + QLatin1Char('\t') + custLine(1) + amounts;
        else
            line = QStringLiteral("\t\t") + (n <= 4 ? second[n - 2] : QString()) + QLatin1Char('\t') + custLine(n)
                   + emptyAmounts;
        c.println(line);
    }
}

void TReportForm::PrintSummarySideSalesVat(Canvas& c)
{
    SalesVatRun& run = *SalesVat;
    // Blank lines push the sums down until summaryRows() + 2 lines remain, which places the sums
    // at the same height on every page.
    while (c.linesLeft() > run.summaryRows() + 2)
        c.newLine();
    for (size_t cur = 0; cur < run.PageSums.size(); ++cur) {
        const TReportTotal& t = run.PageSums[cur];
        // The currency label is blank when PageSums holds only the fallback total and there is no
        // currency.
        const QString currency =
            cur < size_t(run.Data.Currencies.size()) ? run.Data.Currencies[int(cur)] : QString();
        for (int kind = TReportTotal::KindCarried; kind <= TReportTotal::KindTotal; ++kind) {
            c.clearTabs();
            // The caption sits in the boxed customer column. The position and document widths
            // before it form one unbordered cell.
            c.setTab(c.sectionLeft(), Align::Center, kPosWidth + kDocWidth, kCellMargin);
            c.setTab(-1, Align::Right, kCustWidth, kCellMargin, report::AllSides);
            for (int i = 0; i < run.C + 2; ++i)
                c.setTab(-1, Align::Right, run.A, kCellMargin, report::AllSides);
            QString line = QStringLiteral("\t\t") + t.Caption(kind);
            if (!currency.isEmpty())
                line += QLatin1Char(' ') + currency;
            for (int i = 1; i <= run.C + 2; ++i)
                line += QLatin1Char('\t') + ui::format12_2n(t.Value(i, kind));
            c.println(line);
        }
    }
}

void TReportForm::PrintFooterSalesVat(Canvas& c)
{
    // The page footer shows the program's name and version.
    PrintPageFooter(c, QStringLiteral("Quillmere Faktur ver. ") + ui::programVersion(), false, false);
}
