/*
 * Prints the summary of the marked transfer amounts through report::ReportSystem callbacks. Bind
 * wires BeforePrint and PrintPage. BeforePrint resets the page state, and each PrintPage call
 * prints the header and then up to two columns of amounts. m_position, m_sum and m_done carry
 * progress from one page to the next, so a run must start with BeforePrint.
 */
#include "payments/transfers/PrzelewSummary.h"

#include "core/ReportPages.h"
#include "core/startup/TSetup.h"
#include "core/Util.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/Clock.h"
#include "platform/ui/PolishFormat.h"

using report::Align;

namespace {

constexpr double kCellMargin = 2 / 0.254;   // 2 mm, in hundredths of an inch
constexpr double kLpWidth = 15;

QString Money(double v)
{
    // FormatMoney's padding is trimmed before " zł" is appended.
    return FormatMoney(v).trimmed() + QStringLiteral(" zł");
}

} // namespace

PrzelewSummary::PrzelewSummary(QList<double> amounts, QString bank, QString account)
    : m_amounts(std::move(amounts)), m_bank(std::move(bank)), m_account(std::move(account))
{
}

void PrzelewSummary::BeforePrint(report::Canvas& c)
{
    // A second run starts again from the first amount with a zero sum.
    c.setStatusFormat(QStringLiteral("Przygotowanie raportu %p\r%0\r%1"));
    c.setStatusArgs(QString(), QStringLiteral("Selekcja danych do raportu"));
    c.setOrientation(report::Orientation::Portrait);
    // Without Setup, 10 is used on every side. The top margin always adds the canvas's topWaste.
    if (const TSetup* s = Setup)
        c.setMargins(s->PrintMarginLeft, s->PrintMarginTop + c.topWaste(), s->PrintMarginRight, s->PrintMarginBottom);
    else
        c.setMargins(10, 10 + c.topWaste(), 10, 10);
    c.home();
    m_position = 1;
    m_sum = 0;
    m_done = false;
}

bool PrzelewSummary::PrintColumn(report::Canvas& c, double left, double width)
{
    c.clearTabs();
    c.setTab(left, Align::Right, kLpWidth, kCellMargin, report::AllSides);
    // The Lp. cell is kLpWidth wide. The amount cell takes the column width less 50 and continues
    // right after it.
    c.setTab(-1, Align::Right, width - 50, kCellMargin, report::AllSides);
    c.println(QStringLiteral("\tLp.\tKwota"));
    // Stops with three lines to spare, leaving room for the "Razem" line. An empty list prints
    // only the header and "Razem 0 zł".
    while (c.linesLeft() > 3 && m_position <= m_amounts.size()) {
        const double amount = m_amounts.at(m_position - 1);
        c.println(QStringLiteral("\t%1\t%2").arg(m_position).arg(Money(amount)));
        m_sum += amount;
        ++m_position;
    }
    // Amounts remain for the next column or page, so no total is printed yet.
    if (m_position <= m_amounts.size())
        return false;
    c.clearTabs();
    c.setTab(left, Align::Right, kLpWidth, kCellMargin, report::NoSides);
    c.setTab(-1, Align::Right, width - 50, kCellMargin, report::AllSides);
    c.setBold(true);
    // The running sum is rounded to the grosz only when printed. The sum itself keeps the
    // unrounded values.
    c.println(QStringLiteral("\tRazem\t") + Money(RoundMoney(m_sum)));
    c.setBold(false);
    m_done = true;
    return true;
}

bool PrzelewSummary::PrintPage(report::Canvas& c)
{
    const TSetup* s = Setup;
    c.setFont(kReportFont, 10);
    c.clearTabs();
    c.setTab(c.sectionLeft(), Align::Left, c.sectionWidth(), 0);
    for (const QString& line : {s ? s->Company : QString(), s ? s->Street : QString(),
                                s ? s->Zip + QLatin1Char(' ') + s->PostOffice : QString(), QString(), m_bank,
                                m_account, QStringLiteral("Data : ") + ui::formatDate(ui::Clock::today()),
                                QString(), QString()})
        c.println(QLatin1Char('\t') + line);

    const double top = c.lineTop();
    // Half the printable width less a 10-unit gap. An A4 width of 210 with 10 on each side gives
    // (190 - 10) / 2 = 90.
    const double width = (c.pageWidth() - c.marginLeft() - c.marginRight() - 10) / 2;
    // A first column that printed "Razem" ends the report on this page.
    if (PrintColumn(c, c.sectionLeft(), width))
        return false;
    // The second column only beside a full first one.
    c.setLineTop(top);
    // With the same example, (210 + 10 - 10) / 2 + 5 = 110: the first column spans 10..100 and the
    // second starts 10 further.
    const double secondLeft = (c.pageWidth() + c.marginLeft() - c.marginRight()) / 2 + 5;
    return !PrintColumn(c, secondLeft, width);
}

void PrzelewSummary::Bind(report::ReportSystem& rs)
{
    rs.onBeforePrint = [this](report::Canvas& c) { BeforePrint(c); };
    rs.onPrintPage = [this](report::Canvas& c) {
        const int before = m_position;
        const bool more = PrintPage(c);
        // The flag passed to next tells whether this page moved m_position forward.
        return more ? report::PageResult::next(m_position > before) : report::PageResult::last();
    };
    rs.onAfterPrint = [](report::Canvas&) {};
}
