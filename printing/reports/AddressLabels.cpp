/*
 * Prints address labels for the customers the current operator has marked, filling a grid of
 * labels on each sheet. PrintAddressLabels takes the starting cell from a dialog and the label
 * sizes from Setup, then binds a TRep_Naklejki job to the window's report system. BeforePrint
 * reads the addresses and rejects a grid with no cells or a start outside it. PrintPage moves one
 * text object across the columns and down the rows, going on to the next customer after
 * LabelsPerCustomer labels. The marks are cleared only after a completed run.
 */
#include "printing/reports/AddressLabels.h"

#include "core/ReportPages.h"
#include "core/startup/TSetup.h"
#include "core/Util.h"
#include "documents/customers/TFirmyForm.h"
#include "platform/db/GuardedRun.h"
#include "platform/db/Query.h"
#include "printing/layout/PrintedObject.h"
#include "printing/reports/CustomerFileLabels.h"
#include "printing/reports/ReportRead.h"
#include "printing/reports/TfrmNaklejki.h"

#include <QSpinBox>
#include <cmath>

using report::Canvas;

namespace {
constexpr double kA4Width = 210;
constexpr double kA4Height = 297;

int whole(double v)
{
    // The small epsilon lets a quotient computed as 2.9999999 still count as 3; zero or negative
    // values give 0.
    return v > 0 ? int(std::floor(v + 1e-9)) : 0;
}
} // namespace

int LabelColumnsOnA4(double labelLength)
{
    // For example, 70 mm labels give 210 / 70 = 3 columns.
    return labelLength > 0 ? whole(kA4Width / labelLength) : 0;
}

int LabelRowsOnA4(double topMargin, double bottomMargin, double labelHeight)
{
    // For example, margins of 10 and 7 mm with 35 mm labels give (297 - 17) / 35 = 8 rows.
    return labelHeight > 0 ? whole((kA4Height - (topMargin + bottomMargin)) / labelHeight) : 0;
}

// The marked customers of an operator, by customer key.
static std::vector<LabelAddress> ReadMarkedAddresses(db::Database& db, int operatorNo)
{
    db::Query q(db);
    q.add(QStringLiteral("select Z.Kod_Fi as Kod,"));
    q.add(QStringLiteral("       coalesce(F.Adr_nazwa, '') as Nazwa,"));
    // coalesce keeps one null part from turning the whole joined text into null; the space left by
    // an empty part is trimmed when the address is read.
    q.add(QStringLiteral("       coalesce(F.Adr_prefix, '') || ' ' || coalesce(F.Adr_ulica, '') as Ulica,"));
    q.add(QStringLiteral("       coalesce(F.Adr_kod, '') || ' ' || coalesce(F.Adr_poczta, '') as Miasto"));
    q.add(QStringLiteral("from FirmyZnacz Z join FIRMY F on F.Kod_fi = Z.Kod_Fi"));
    q.add(QStringLiteral("where Z.OperatorNo = :OperatorNo"));
    q.add(QStringLiteral("order by Z.Kod_Fi"));
    q.setParam(QStringLiteral("OperatorNo"), operatorNo);
    q.open();
    std::vector<LabelAddress> out;
    out.reserve(size_t(q.recordCount()));
    for (; !q.eof(); q.next())
        out.push_back({q.asInt(QStringLiteral("Kod")), OneLine(q.asString(QStringLiteral("Nazwa"))).trimmed(),
                       q.asString(QStringLiteral("Ulica")).trimmed(), q.asString(QStringLiteral("Miasto")).trimmed()});
    return out;
}

void TRep_Naklejki::BeforePrint(Canvas& c)
{
    SetupPortraitPage(c);
    // Top and bottom margins are zeroed because label positions add TopMargin themselves, measured
    // from the page's edge.
    c.setMargins(c.marginLeft(), 0, c.marginRight(), 0);
    c.home();
    PrintedCount = 0;
    m_labelsOfCustomer = 0;
    m_done = false;
    m_firstPage = true;
    // The text keeps clear of the wider of the printer's side strips.
    SideOffset = CompareRounded(3, c.leftWaste(), c.rightWaste()) > 0 ? c.leftWaste() : c.rightWaste();
    // Rows come from the canvas page height here, while Columns are counted against the A4 width.
    Rows = LabelHeight > 0 ? whole((c.pageHeight() - TopMargin - BottomMargin) / LabelHeight) : 0;
    c.setStatusArgs(QString(), QStringLiteral("Wybieranie danych."));
    c.setStatusFormat(QStringLiteral("Przygotowuję wydruk\r%0\r%1"));
    Addresses = ReadMarkedAddresses(db::Database::main(), OperatorNo);
    RecordCount = int(Addresses.size());
    FirstLabel = true;
    // A sheet without a label, or a start beyond it, would never end.
    if (Rows < 1 || Columns < 1)
        throw report::ReportError{QStringLiteral("Na arkuszu drukarki nie mieści się żadna naklejka.\r"
                                                 "Zmień wymiary naklejek lub marginesy.")};
    if (StartRow > Rows || StartColumn > Columns || StartRow < 1 || StartColumn < 1)
        throw report::ReportError{QStringLiteral("Na arkuszu drukarki nie ma naklejki w kolumnie %1, wierszu %2.")
                                      .arg(StartColumn)
                                      .arg(StartRow)};
}

report::PageResult TRep_Naklejki::PrintPage(Canvas& c)
{
    c.setFont(kReportFont, kReportTextSize);
    TPrintedObject label;
    label.SetKind(otText);
    label.AlignmentVer = taCenterVer;
    label.SetMMHeight(LabelHeight);
    label.SetMMWidth(LabelLength - 2 * SideOffset);
    // The starting row applies only to the first page, and the starting column only to the first
    // row printed.
    const int firstRow = m_firstPage ? StartRow : 1;
    m_firstPage = false;
    for (int r = firstRow; r <= Rows; ++r) {
        const int firstColumn = FirstLabel ? StartColumn : 1;
        FirstLabel = false;
        for (int col = firstColumn; col <= Columns; ++col) {
            // For example, 70 mm labels with a 3 mm side offset put column 2 at 70 + 3 = 73 mm.
            label.SetMMLeft((col - 1) * LabelLength + SideOffset);
            label.SetMMTop((r - 1) * LabelHeight + TopMargin);
            // Checked before printing, so an empty address list ends the report without printing a
            // label.
            if (PrintedCount >= RecordCount) {
                m_done = true;
                return report::PageResult::last();
            }
            const LabelAddress& a = Addresses[size_t(PrintedCount)];
            label.BodyText->Text = QStringList{a.Nazwa, a.Ulica, a.Miasto};
            label.PrintOn(c);
            // Each customer gets LabelsPerCustomer labels in a row: with 2, the same address
            // prints twice before the next one.
            if (++m_labelsOfCustomer >= LabelsPerCustomer) {
                m_labelsOfCustomer = 0;
                ++PrintedCount;
            }
            if (PrintedCount >= RecordCount) {
                m_done = true;
                return report::PageResult::last();
            }
        }
    }
    // The sheet is full and addresses remain, so another page follows.
    return report::PageResult::next(true);
}

void TRep_Naklejki::AfterPrint(Canvas&)
{
    Addresses.clear();
}

void TRep_Naklejki::Bind(report::ReportSystem& rs)
{
    // Clearing first drops handlers left by another report on the same system.
    rs.clearEvents();
    rs.onBeforePrint = [this](Canvas& c) { BeforePrint(c); };
    rs.onPrintPage = [this](Canvas& c) { return PrintPage(c); };
    rs.onAfterPrint = [this](Canvas& c) { AfterPrint(c); };
}

report::ReportSystem& LabelReportSystem(TFirmyForm& window)
{
    // The report system is found by object name and created once per window, then reused.
    auto* rs = window.findChild<report::ReportSystem*>(QStringLiteral("ReportPrinter"));
    if (!rs) {
        rs = new report::ReportSystem(&window);
        rs->setObjectName(QStringLiteral("ReportPrinter"));
    }
    return *rs;
}

void PrintAddressLabels(TFirmyForm& window)
{
    TfrmNaklejki dialog(&window);
    if (dialog.Execute() != 1)
        return;
    const TSetup* s = Setup;
    TRep_Naklejki job;
    job.StartColumn = dialog.edtColStart->value();
    job.StartRow = dialog.edtRowStart->value();
    if (s) {
        job.TopMargin = s->NaklejkiTopMargin;
        job.BottomMargin = s->NaklejkiBottomMargin;
        job.LabelLength = s->NaklejkiDlug;
        job.LabelHeight = s->NaklejkiWys;
        job.OperatorNo = s->UserNo;
    }
    job.LabelsPerCustomer = 1;
    // Columns are counted against the A4 width, not the printer's page.
    job.Columns = LabelColumnsOnA4(job.LabelLength);

    report::ReportSystem& rs = LabelReportSystem(window);
    UsePreviewSwitch(rs);
    UseSettingsPrinter();
    rs.documentTitle = QStringLiteral("Naklejki adresowe");
    job.Bind(rs);
    // The handlers capture the local job, so they are cleared on every way out, an exception
    // included, before the job is destroyed.
    struct Unbind
    {
        report::ReportSystem& rs;
        ~Unbind() { rs.clearEvents(); }
    } unbind{rs};
    bool completed = false;
    GuardedRun(&window, [&] { completed = rs.execute(&window); });
    // A sheet that did not come out whole keeps the marks for another try.
    if (completed && job.Completed())
        window.ClearMarks();
}
