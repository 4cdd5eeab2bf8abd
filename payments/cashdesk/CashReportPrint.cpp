/*
 * Reads one cash report's date, stored balance, the balance of the reports before it and its
 * documents, then prints them page by page through the report system's callbacks. CashReportPrint
 * keeps m_next, the index of the next document to print, plus running debit and credit and a
 * totals flag across PrintPage calls; BeforePrint resets them. A document number too wide for its
 * column is shrunk or wrapped by LayOutNumber and drawn over an empty cell.
 */
#include "payments/cashdesk/CashReportPrint.h"

#include "core/ReportPages.h"
#include "core/startup/TSetup.h"
#include "platform/db/Query.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/PolishFormat.h"

#include <QRegularExpression>
#include <cmath>

using report::Align;

CashReportData LoadCashReport(db::Database& database, int raportNo)
{
    CashReportData d;
    d.raportNo = raportNo;
    db::Query report(database);
    report.add(QStringLiteral("select Data, Suma from RaportKasowy where RaportNo = :NumerRaportu"));
    report.setParam(QStringLiteral("NumerRaportu"), raportNo);
    report.open();
    d.data = report.asDate(QStringLiteral("Data"));
    d.suma = report.asDouble(QStringLiteral("Suma"));

    db::Query before(database);
    // Sums every report numbered below this one, which includes report 0, the opening balance, for
    // any positive report number.
    before.add(QStringLiteral("select Sum(Suma) as SaldoPocz from RaportKasowy where RaportNo < :NumerRaportu"));
    before.setParam(QStringLiteral("NumerRaportu"), raportNo);
    before.open();
    d.saldoPocz = before.asDouble(QStringLiteral("SaldoPocz"));

    // The description of each document's first line in the same pass.
    db::Query lines(database);
    lines.add(QStringLiteral("select K.RaportPozNo, K.NumerStr, F.Symbol, K.KP, K.Kwota as KwotaDok, S.Opis"));
    lines.add(QStringLiteral("from Kasa K join Firmy F on F.Kod_fi = K.KontrahentNo"));
    // The left join keeps documents that have no line numbered 1.
    lines.add(QStringLiteral("left join KasaSpec S on S.Numer = K.Numer and S.PozycjaNo = 1"));
    lines.add(QStringLiteral("where K.RaportNo = :NumerRaportu"));
    lines.add(QStringLiteral("order by K.RaportPozNo"));
    lines.setParam(QStringLiteral("NumerRaportu"), raportNo);
    lines.open();
    for (; !lines.eof(); lines.next()) {
        CashReportLine l;
        l.pozycja = lines.asInt(QStringLiteral("RaportPozNo"));
        l.numerStr = lines.asString(QStringLiteral("NumerStr"));
        l.symbol = lines.asString(QStringLiteral("Symbol"));
        QString opis = lines.asString(QStringLiteral("Opis"));
        // Turning "\r" into "\n" splits both CRLF and lone CR breaks. The section skips empty
        // parts, so "\r\nFirst\r\nSecond" gives "First".
        opis.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        l.opis = opis.section(QLatin1Char('\n'), 0, 0, QString::SectionSkipEmpty);
        l.kp = lines.asString(QStringLiteral("KP")) == QLatin1String("T");
        l.kwota = lines.asDouble(QStringLiteral("KwotaDok"));
        d.lines << l;
    }
    return d;
}

namespace {
// Widths of the number, document, contractor, description, Wn and Ma columns, 180 in all, in the
// units the canvas tabs take.
constexpr double kWidths[6] = {10, 20, 30, 70, 25, 25};
constexpr double kMargin = 5;
// A document number too long for its column shrinks down to this size, and
// wraps onto more lines of it beyond.
constexpr double kSmallestNumberSize = 7;

// A document number laid out in its column: the font size and the lines.
struct NumberLayout
{
    double size = 0;
    QStringList lines;
};

// The font drops in 0.5 steps while the number is too wide, stopping at 7 (a size of 7.2 clamps to
// 7). A number that still does not fit is split into lines. The row font is restored before
// returning either way.
NumberLayout LayOutNumber(report::Canvas& c, const QString& number, double width)
{
    NumberLayout n;
    const report::FontSpec row = c.font();
    report::FontSpec smaller = row;
    while (c.textWidth(number) > width && smaller.size > kSmallestNumberSize) {
        smaller.size = std::max(kSmallestNumberSize, smaller.size - 0.5);
        c.setFontSpec(smaller);
    }
    n.size = smaller.size;
    if (c.textWidth(number) <= width) {
        n.lines = QStringList{number};
    } else {
        // Parts end after a blank, "/" or "-", where a number breaks best;
        // a part too long for a line breaks between characters.
        static const QRegularExpression part(QStringLiteral("[^ /-]*[ /-]*"));
        QString line;
        auto it = part.globalMatch(number);
        while (it.hasNext()) {
            const QString piece = it.next().captured();
            // The pattern can also match an empty text at the end, which adds nothing.
            if (piece.isEmpty())
                continue;
            if (c.textWidth((line + piece).trimmed()) <= width) {
                line += piece;
                continue;
            }
            if (!line.trimmed().isEmpty())
                n.lines << line.trimmed();
            // Once the open line is flushed, the piece is wrapped on its own. Every wrapped line
            // but the last is emitted; the last stays open with the piece's trailing separators,
            // so the next piece may join it.
            const QStringList broken = c.wrapText(piece.trimmed(), width);
            n.lines << broken.mid(0, broken.size() - 1);
            line = broken.isEmpty() ? QString() : broken.last() + piece.mid(piece.trimmed().size());
        }
        if (!line.trimmed().isEmpty())
            n.lines << line.trimmed();
    }
    c.setFontSpec(row);
    return n;
}

QString Amount(double v)
{
    return ui::format12_2n(v).trimmed();
}
} // namespace

void CashReportPrint::SetCells(report::Canvas& c, unsigned sides, int shade) const
{
    // The first column starts at the section's left edge; the alignments run number right,
    // document centred, contractor and description left, amounts right.
    static const Align aligns[6] = {Align::Right, Align::Center, Align::Left, Align::Left, Align::Right, Align::Right};
    c.clearTabs();
    for (int i = 0; i < 6; ++i)
        c.setTab(i == 0 ? c.sectionLeft() : -1, aligns[i], kWidths[i], kMargin, sides, shade);
}

void CashReportPrint::BeforePrint(report::Canvas& c)
{
    c.setStatusFormat(QStringLiteral("Przygotowanie raportu kasowego %p\r%0\r%1"));
    c.setStatusArgs(QString());
    SetupPortraitPage(c);
    m_totalsPrinted = false;
    m_next = 0;
    m_debit = m_credit = 0;
    // Until the totals are printed, the balance is the stored Suma and the closing balance is
    // built from it; the totals replace both with figures from the printed lines.
    m_balance = m_data.suma;
    m_closing = m_data.saldoPocz + m_balance;
}

bool CashReportPrint::PrintPage(report::Canvas& c)
{
    c.setFont(kReportFont, 10);
    c.setStatusArgs(QStringLiteral("Tworzenie wydruku"));
    PrintReportTitle(c, QStringLiteral("Raport kasowy nr ") + QString::number(m_data.raportNo),
                     QStringLiteral(" "), QString(), QStringLiteral(" "), QString(),
                     QStringLiteral("Raport na dzień :"), ui::formatDate(m_data.data),
                     QStringLiteral("Saldo początkowe:"), Amount(m_data.saldoPocz));
    c.setFont(kReportFont, 10);
    // The header shade comes from the setup when one is loaded, else 5.
    const int shade = Setup ? Setup->HeaderShade : 5;
    SetCells(c, report::AllSides, shade);
    c.println(QStringLiteral("\tLp.\tNr Dok\tKontrahent\tOpis\tKwota Wn\tKwota Ma"));

    const double left = c.sectionLeft();
    double right = left;
    for (double w : kWidths)
        right += w;
    SetCells(c, report::SideLeft | report::SideRight, 0);
    // The widths are in millimetres and the margin in hundredths of an inch, so 20 - 2 * 5 * 0.254
    // leaves 17.46 for the number.
    const double numberWidth = kWidths[1] - 2 * kMargin * 0.254;   // the margin is in hundredths of an inch
    while (m_next < m_data.lines.size()) {
        const CashReportLine& l = m_data.lines.at(m_next);
        const NumberLayout number = LayOutNumber(c, l.numerStr, numberWidth);
        const report::FontSpec rowFont = c.font();
        report::FontSpec numberFont = rowFont;
        numberFont.size = number.size;
        const double numberLine = c.metrics().lineHeight(numberFont);
        // A wrapped number makes its row as many lines high as it needs.
        const int rowLines = std::max(1, int(std::ceil(number.lines.size() * numberLine / c.lineHeight() - 1e-9)));
        // A row is printed only with two lines to spare below it. Otherwise the loop stops with
        // m_next still on it, and the next page starts there.
        if (c.linesLeft() < 2 + rowLines)
            break;
        ++m_next;
        QString wn, ma;
        if (l.kp) {
            wn = Amount(l.kwota);
            m_debit += l.kwota;
        } else {
            ma = Amount(l.kwota);
            m_credit += l.kwota;
        }
        // The number whole; the other texts keep to their cells as the canvas fits them.
        const bool plainNumber = number.size == rowFont.size && number.lines.size() == 1;
        const QString cells[6] = {QString::number(l.pozycja), plainNumber ? l.numerStr : QString(), l.symbol,
                                  l.opis, wn, ma};
        QString row;
        for (const QString& cell : cells)
            row += QLatin1Char('\t') + cell;
        const double rowTop = c.lineTop();
        const double rowBaseline = c.yPos();
        c.println(row);
        // Rows of empty cells carry the side borders down the full height of a taller row.
        for (int i = 1; i < rowLines; ++i)
            c.println(QStringLiteral("\t\t\t\t\t\t"));
        if (!plainNumber) {
            const double cellLeft = left + kWidths[0];
            c.setFontSpec(numberFont);
            // One line on the row's baseline; more from the row's top down.
            double baseline = number.lines.size() == 1 ? rowBaseline : rowTop + c.fontAscent();
            for (const QString& text : number.lines) {
                // Each line is centred in the column's full width, from the column's left edge.
                c.printXY(cellLeft + (kWidths[1] - c.textWidth(text)) / 2, baseline, text);
                baseline += numberLine;
            }
            c.setFontSpec(rowFont);
        }
        // The rule under the row spans all six columns at the current line top.
        c.line(left, c.lineTop(), right, c.lineTop());
    }

    // The totals take a blank line plus three rows, so they wait for a page with more than five
    // lines left. Their balance is recomputed as printed debit minus credit.
    if (m_next >= m_data.lines.size() && !m_totalsPrinted && c.linesLeft() > 5) {
        m_balance = m_debit - m_credit;
        m_closing = m_data.saldoPocz + m_balance;
        c.newLine();
        c.clearTabs();
        for (int i = 0; i < 6; ++i)
            c.setTab(i == 0 ? left : -1, i == 3 ? Align::Left : Align::Right, kWidths[i], kMargin,
                     i < 3 ? report::NoSides : report::AllSides, 0);
        // A balance of 0 or more goes under Wn; a negative one goes under Ma as its absolute
        // value, so -12.5 prints as 12.5 under Ma.
        auto sided = [](double v, QString& wn, QString& ma) {
            (v >= 0 ? wn : ma) = Amount(std::fabs(v));
        };
        c.println(QStringLiteral("\t\t\t\tRazem:\t%1\t%2").arg(Amount(m_debit), Amount(m_credit)));
        QString wn, ma;
        sided(m_balance, wn, ma);
        c.println(QStringLiteral("\t\t\t\tSaldo:\t%1\t%2").arg(wn, ma));
        wn.clear();
        ma.clear();
        sided(m_closing, wn, ma);
        c.println(QStringLiteral("\t\t\t\tSaldo końcowe:\t%1\t%2").arg(wn, ma));
        m_totalsPrinted = true;
    }
    PrintReportFooter(c);
    // Returns false only once every document and the totals are printed.
    return !(m_next >= m_data.lines.size() && m_totalsPrinted);
}

void CashReportPrint::Bind(report::ReportSystem& rs)
{
    rs.onBeforePrint = [this](report::Canvas& c) { BeforePrint(c); };
    rs.onPrintPage = [this](report::Canvas& c) {
        const int before = m_next;
        const bool more = PrintPage(c);
        // Passes whether this page printed any document or the totals.
        return more ? report::PageResult::next(m_next > before || m_totalsPrinted) : report::PageResult::last();
    };
    rs.onAfterPrint = [](report::Canvas&) {};
}
