/*
 * Prints one operator's card through the report system. bind hooks beforePrint and printPage into
 * the report run. beforePrint resets the count of printed rights and sets a portrait page. Each
 * printPage call prints the header on the first page, then as many rights as fit. m_printed
 * carries the position in the rights list from one page to the next.
 */
#include "core/operators/OperatorCard.h"

#include "core/ReportPages.h"

using report::Align;
using report::Canvas;

namespace {
constexpr double kCellMargin = 2 / Canvas::kHundredth;   // 2 mm
// The loop stops once fewer than this many lines remain on the page, so a page never starts a
// right it has no room for.
constexpr int kLinesPerRight = 4;                        // a right needs this many lines left

QString yesNo(bool b) { return b ? QStringLiteral("Tak") : QStringLiteral("Nie"); }
}

void OperatorCard::bind(report::ReportSystem& rs)
{
    rs.onBeforePrint = [this](Canvas& c) { beforePrint(c); };
    rs.onPrintPage = [this](Canvas& c) { return printPage(c); };
    rs.onAfterPrint = nullptr;
}

void OperatorCard::beforePrint(Canvas& c)
{
    // Without this reset, a second run over the same card would start after the last right printed
    // by the first run.
    m_printed = 0;
    SetupPortraitPage(c);
}

void OperatorCard::printHeader(Canvas& c)
{
    c.setFont(kReportFont, 10);
    c.clearTabs();
    c.setTab(c.sectionLeft(), Align::Left, 40, kCellMargin);
    c.setTab(-1, Align::Center, 5, kCellMargin);
    // The value column ends at the right margin.
    c.setTab(-1, Align::Left, c.sectionRight() - (c.sectionLeft() + 45), kCellMargin);
    c.println(QStringLiteral("\tNazwisko\t:\t") + m_data.nazwisko);
    c.println(QStringLiteral("\tImię\t:\t") + m_data.imie);
    c.println(QStringLiteral("\tInicjały\t:\t") + m_data.inicjaly);
    c.newLine();
    c.println(QStringLiteral("\tKod wew.\t:\t") + QString::number(m_data.userNo));
    c.println(QStringLiteral("\tAktywny\t:\t") + yesNo(m_data.aktywny));
    c.newLine();
    c.line(c.sectionLeft(), c.lineTop(), c.sectionRight(), c.lineTop());
    c.newLines(2);
}

report::PageResult OperatorCard::printPage(Canvas& c)
{
    // The header goes only on the first page; later pages carry on straight into the rights list.
    if (c.currentPage() == 1)
        printHeader(c);
    c.clearTabs();
    c.setTab(c.sectionLeft(), Align::Left, 120, kCellMargin);
    c.setTab(-1, Align::Center, 5, kCellMargin);
    c.setTab(-1, Align::Left, 60, kCellMargin);
    c.setFont(kReportFont, 8);
    const int before = m_printed;
    while (m_printed < m_data.rights.size() && c.linesLeft() >= kLinesPerRight) {
        const auto& r = m_data.rights[m_printed++];
        c.println(QStringLiteral("\t") + r.caption + QStringLiteral("\t:\t") + yesNo(r.granted));
    }
    if (m_printed < m_data.rights.size())
        return report::PageResult::next(m_printed > before);
    // Also reached at once for an operator with no rights at all.
    return report::PageResult::last();
}
