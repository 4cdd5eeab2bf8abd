/*
 * Reads the customer file's rows in the window's current order and filter, and prints them two
 * lines per customer with a rule under each. BeforePrint fills Rows with one query. PrintPage
 * prints from m_next on as many customers as fit and continues on the next page. AfterPrint
 * empties Rows. Kind 10 binds to the customer file window that owns the form, or otherwise to
 * TFirmyForm::Window().
 */
#include "printing/reports/CustomerListReport.h"

#include "core/ReportPages.h"
#include "documents/customers/TFirmyForm.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/PolishFormat.h"
#include "printing/DoReport.h"
#include "printing/reports/ReportRead.h"
#include "printing/reports/ReportRows.h"
#include "printing/reports/TReportForm.h"

#include <memory>

using report::Align;
using report::Canvas;

namespace {

constexpr double kCustomerWidths[] = {10, 10, 30, 100, 20};
constexpr const char* kCustomerCaptions[] = {"Lp.", "Kod", "Symbol", "Nazwa/Adres", "Telefon/faks"};
constexpr double kCustomerMargin = 5;

QString joined(std::initializer_list<QString> parts)
{
    // The address parts are joined with single spaces and the result goes through OneLine.
    QStringList list(parts);
    return OneLine(list.join(QLatin1Char(' ')));
}

} // namespace

std::vector<CustomerListRow> ReadCustomerList(const db::Table& firmy)
{
    db::Query q(firmy.database());
    q.add(QStringLiteral("select t.Kod_fi, t.Symbol, t.Adr_nazwa, t.Adr_kod, t.Adr_poczta, t.Adr_prefix,"
                         " t.Adr_ulica, t.Kontakt_tel1, t.Kontakt_fax from FIRMY t"));
    // SelectAsShown adds the data set's filter and order under the alias t, so the rows come as
    // the window shows them.
    SelectAsShown(q, firmy, QStringLiteral("t"));
    q.open();
    std::vector<CustomerListRow> rows;
    // Space is reserved up front from the query's recordCount.
    rows.reserve(size_t(q.recordCount()));
    for (; !q.eof(); q.next()) {
        CustomerListRow r;
        r.Kod = q.asInt(QStringLiteral("Kod_fi"));
        r.Symbol = OneLine(q.asString(QStringLiteral("Symbol")));
        r.Name = OneLine(q.asString(QStringLiteral("Adr_nazwa")));
        r.Address = joined({q.asString(QStringLiteral("Adr_kod")), q.asString(QStringLiteral("Adr_poczta")),
                            q.asString(QStringLiteral("Adr_prefix")), q.asString(QStringLiteral("Adr_ulica"))});
        r.Phone = OneLine(q.asString(QStringLiteral("Kontakt_tel1")));
        r.Fax = OneLine(q.asString(QStringLiteral("Kontakt_fax")));
        rows.push_back(std::move(r));
    }
    return rows;
}

void TReport13::BeforePrint(Canvas& c)
{
    BeginListReport(c);
    m_next = 0;
    m_lp = 1;
    // Rows is read anew for each run, so the list reflects the window at print time.
    Rows = ReadCustomerList(m_firmy);
}

report::PageResult TReport13::PrintPage(Canvas& c)
{
    using namespace report;
    c.setStatusArgs(QString(), QStringLiteral("Tworzenie wydruku"));
    PrintReportTitle(c, QStringLiteral("Lista kontrahentów"));
    PrintColumnTitles(c, kCustomerWidths, kCustomerCaptions);

    // With NoSides every cell gets only a top side, which draws the rule. Otherwise the phone/fax
    // cell is boxed on all sides and the other cells take the given sides.
    auto body = [&c](unsigned sides) {
        c.clearTabs();
        const Align aligns[] = {Align::Right, Align::Right, Align::Left, Align::Left, Align::Center};
        for (size_t i = 0; i < std::size(kCustomerWidths); ++i)
            c.setTab(i == 0 ? c.sectionLeft() : -1, aligns[i], kCustomerWidths[i], kCustomerMargin,
                     sides == NoSides ? SideTop : (i == 4 ? unsigned(AllSides) : sides));
    };
    bool printed = false;
    // Each customer needs two lines, so a page takes customers only while at least two lines
    // remain above the footer.
    while (m_next < Rows.size() && LinesAboveFooter(c) >= 2) {
        const CustomerListRow& r = Rows[m_next];
        body(SideLeft | SideRight);
        // The first line holds Lp, Kod, symbol, name and phone. The second puts the address under
        // the name and the fax under the phone.
        for (const QString& text : {QString::number(m_lp), QString::number(r.Kod), r.Symbol, r.Name, r.Phone})
            c.printFitted(text);
        c.newLine();
        for (const QString& text : {QString(), QString(), QString(), r.Address, r.Fax})
            c.printFitted(text);
        c.newLine();
        // A rule under the customer, on the next line.
        body(NoSides);
        c.print(QStringLiteral("\t\t\t\t\t"));
        c.resetTab();
        ++m_next;
        ++m_lp;
        printed = true;
    }
    PrintReportFooter(c);
    return m_next < Rows.size() ? report::PageResult::next(printed) : report::PageResult::last();
}

void TReport13::AfterPrint(Canvas&)
{
    Rows.clear();
}

void RegisterCustomerListReport()
{
    RegisterReportKind(10, [](TReportForm& form, report::ReportSystem& rs) {
        auto* window = qobject_cast<TFirmyForm*>(form.parent());
        // A form not owned by a customer file falls back to the program's customer file window.
        if (!window)
            window = TFirmyForm::Window();
        // Without a window or its FIRMY data set, no handlers are bound for the run.
        if (!window || !window->FirmyDB)
            return;
        auto run = std::make_shared<TReport13>(*window->FirmyDB);
        form.Handler = run;
        rs.onBeforePrint = [run](Canvas& c) { run->BeforePrint(c); };
        rs.onPrintPage = [run](Canvas& c) { return run->PrintPage(c); };
        rs.onAfterPrint = [run](Canvas& c) { run->AfterPrint(c); };
    });
}
