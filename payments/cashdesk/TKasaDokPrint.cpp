// The printed KP/KW form of a cash document.
#include "payments/cashdesk/TKasaDok.h"
#include "payments/cashdesk/KasaColours.h"

#include "core/ReportPages.h"
#include "core/startup/TSetup.h"
#include "core/Util.h"
#include "platform/report/Canvas.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/PolishFormat.h"

#include <cmath>

using report::Align;
using report::Canvas;
using report::SideMode;

namespace {

// The font for all body text; only the large KP/KW mark uses another one.
const QString kFont = QStringLiteral("Arial CE");
// Tolerance for comparing heights, so that a copy which exactly fills the room left is not pushed
// to the next page by floating-point noise.
constexpr double kEps = 1e-6;

// A coloured band: a 3-point line of empty cells, the text, and again a
// 3-point line of empty cells, so that the shade runs above and below the text.
void PrintCaption(Canvas& c, const QString& fontName, double size, const QString& text, int cells, bool bold,
                  bool italic, const QColor& colour)
{
    const QString empty(cells, QLatin1Char('\t'));
    c.setFont(fontName, 3);
    c.println(empty);
    // Bold, italic and colour stay in force after the call; later sections set their own font and
    // colour.
    c.setFont(fontName, size);
    c.setBold(bold);
    c.setItalic(italic);
    c.setFontColor(colour);
    c.println(text);
    c.setFont(fontName, 3);
    c.println(empty);
}

// A scratch canvas like `c` whose page never ends, to measure what a copy takes.
Canvas ScratchOf(const Canvas& c)
{
    Canvas s(c.metricsPtr());
    // The same width and margins as the real page make text wrap identically, and the 1e7 height
    // means the measurement never reaches a page end.
    s.setPaperSize(QSizeF(c.paperSize().width(), 1e7));
    s.setMargins(c.marginLeft(), c.marginTop(), c.marginRight(), c.marginBottom());
    s.beginPage();
    return s;
}

QString MoneyText(double value, const QString& currency)
{
    // Trimmed so that exactly one blank separates the digits from the currency.
    return FormatMoney(value).trimmed() + QLatin1Char(' ') + currency;
}

// Whole rows of the current line height left above the section's bottom.
int RowsLeft(const Canvas& c)
{
    return c.linesLeft();
}

} // namespace

QString KasaAmountInWords(double total)
{
    // The shared routine keeps a blank after every group; one blank between words prints the same.
    const double rounded = RoundMoney(total);
    if (rounded < 0)
        return (QStringLiteral("minus ") + AmountInWordsPLN(-rounded)).simplified();
    return AmountInWordsPLN(rounded).simplified();
}

void TKasaDok::ReportBeforePrint(Canvas& canvas)
{
    canvas.setStatusArgs(QString(), QStringLiteral("Selekcja danych do raportu"));
    canvas.setStatusFormat(QStringLiteral("Przygotowanie raportu %p\r%0\r%1"));
    SetupPortraitPage(canvas);
    // Resets every cursor of the page loop, so each print run starts again at the first copy and
    // its first line.
    PrintHeader = true;
    LineIndex = 0;
    CopiesPrinted = 0;
    m_lineRow = 0;
}

void TKasaDok::ReportAfterPrint(Canvas&)
{
}

void TKasaDok::Bind(report::ReportSystem& rs)
{
    rs.onBeforePrint = [this](Canvas& c) { ReportBeforePrint(c); };
    rs.onPrintPage = [this](Canvas& c) {
        // A further page is requested with a flag saying whether anything was drawn on the current
        // one.
        return ReportPrintPage(c) ? report::PageResult::next(c.opsOnPage() > 0) : report::PageResult::last();
    };
    rs.onAfterPrint = [this](Canvas& c) { ReportAfterPrint(c); };
}

QString TKasaDok::DescriptionOfLine(int index) const
{
    QString text = GetLine(index).Opis.join(QLatin1Char('\n'));
    return text;
}

int TKasaDok::RowsOfLine(const Canvas& c, int index) const
{
    // Wrapped at 105, the same width PrintLineRows uses with wrapText, so the frame rows and the
    // printed text rows agree. Example: a one-line item alone gets 2 rows, but among other items
    // it gets 1.
    const int n = c.blockLineCount(DescriptionOfLine(index), 105);
    // A lone one-line item still gets a frame two lines high.
    if (n <= 1)
        return LineCount() == 1 ? 2 : 1;
    return n;
}

void TKasaDok::PrintCopyHeader(Canvas& c) const
{
    const double ml = c.marginLeft();
    // The right-hand coloured block and the left-hand text block both start from y0; the left
    // block is offset 13 down.
    const double y0 = c.lineTop();
    const QColor colour = IsKP ? kColourKP : kColourKW;

    // The coloured header on the right.
    c.setBrush(colour, Qt::SolidPattern);
    c.clearTabs();
    c.setTab(ml + 95, Align::Center, 35, 10, report::NoSides, 60);
    PrintCaption(c, kFont, 10, QLatin1Char('\t') + (IsKP ? QStringLiteral("Dowód wpłaty") : QStringLiteral("Kasa wypłaci")),
                 1, true, false, Qt::white);
    c.clearTabs();
    c.setTab(ml + 113, Align::Center, 17, 10, report::NoSides, 60);
    // Half-point gaps separate the stacked coloured bands.
    c.setLineTop(c.lineTop() + 0.5);
    PrintCaption(c, QStringLiteral("Times New Roman"), 30, IsKP ? QStringLiteral("\tKP") : QStringLiteral("\tKW"), 1,
                 true, true, Qt::white);
    c.setLineTop(c.lineTop() + 0.5);
    c.setPen(Qt::white, Qt::SolidLine, 2);
    c.clearTabs();
    // Two 23-wide cells whose shared side is drawn with the white 2-point pen, splitting the
    // shaded band into two columns. For KW the order Winien/Ma is swapped.
    c.setTab(ml + 113, Align::Center, 23, 10, report::SideRight, 60);
    c.setTab(-1, Align::Center, 23, 10, report::SideLeft, 60);
    PrintCaption(c, kFont, 10, IsKP ? QStringLiteral("\tWinien\tMa") : QStringLiteral("\tMa\tWinien"), 2, true, false,
                 Qt::white);
    PrintCaption(c, kFont, 10, QStringLiteral("\tKasa\tKonto"), 2, true, false, Qt::white);
    // y1 is the bottom of the coloured block, so the table can be kept clear of it.
    const double y1 = c.lineTop();

    // The stamp, place, date, number and the party on the left.
    c.setLineTop(y0 + 13);
    c.setFont(kFont, 8);
    c.setFontColor(Qt::black);
    c.clearTabs();
    c.setTab(ml, Align::Center, 50, 2);
    c.setTab(-1, Align::Right, 15, 2);
    c.setTab(-1, Align::Left, 15, 2);
    c.setTab(-1, Align::Left, 58, 2);
    c.setTab(-1, Align::Left, 20, 2);
    // With no setup loaded the city is left blank.
    const QString city = Setup ? Setup->HeaderCityText : QString();
    c.print(QStringLiteral("\tPieczęć\t") + city + QStringLiteral(",\tdn. ") + ui::formatDate(DataWystawienia)
            + QStringLiteral("\t\tNr. ") + NumerStr);
    c.setPen(Qt::black, Qt::SolidLine, 2);
    c.clearTabs();
    // A 111-wide cell with only its bottom side, drawn with the 2-point pen, forms the rule under
    // the stamp line.
    c.setTab(ml, Align::Left, 111, 2, report::SideBottom);
    c.resetTab();
    c.print(QStringLiteral("\t"));
    c.setPenWidth(1);
    c.newLine();
    c.clearTabs();
    c.setTab(ml, Align::Left, 20, 2);
    c.print(IsKP ? QStringLiteral("\tod kogo:") : QStringLiteral("\tkomu:"));
    c.printBlock(CustomerName, ml + 20, ml + 102);
    // A long name pushes the table down rather than running into it.
    c.setLineTop(std::max(y1, c.lineTop()));
    c.newLine();
}

void TKasaDok::BodyStyle(Canvas& c) const
{
    c.setFont(kFont, 8);
    c.setFontColor(Qt::black);
    c.setBrush(IsKP ? kColourKP : kColourKW, Qt::SolidPattern);
    c.setPen(Qt::black, Qt::SolidLine, 1);
}

void TKasaDok::PrintTableHead(Canvas& c) const
{
    const double ml = c.marginLeft();
    BodyStyle(c);
    c.clearTabs();
    // The three columns are 106, 30 and 23 wide, 159 in all; this is the width the footer's words
    // block also ends at.
    c.setTab(ml, Align::Center, 106, 2, report::AllSides, 20);
    c.setTab(-1, Align::Center, 30, 2, report::AllSides, 20);
    c.setTab(-1, Align::Center, 23, 2, report::AllSides, 20);
    c.println(QStringLiteral("\tza\tkwota\tnumer"));
}

void TKasaDok::PrintLineCells(Canvas& c) const
{
    const double ml = c.marginLeft();
    c.clearTabs();
    c.setTab(ml, Align::Center, 106, 5, report::AllSides);
    c.setTab(-1, Align::Center, 30, 5, report::AllSides);
    // The number column has no top or bottom side, so it reads as one open column down the table.
    c.setTab(-1, Align::Center, 23, 5, report::SideLeft | report::SideRight);
}

void TKasaDok::PrintLineRows(Canvas& c, int index, int from, int to, bool lastOnPage) const
{
    const double ml = c.marginLeft();
    const int rows = RowsOfLine(c, index);
    const double top = c.lineTop();
    PrintLineCells(c);
    for (int r = from; r < to; ++r) {
        // A top rule is drawn only on the first row of this segment. A bottom rule is drawn on the
        // item's last row, or on the segment's last row when the item breaks at the page end.
        // Example: with 5 rows and 3 fitting, rows 0 to 2 close at row 2, and the next page draws
        // rows 3 to 4 with a top rule at row 3.
        const SideMode topSide = r == from ? SideMode::Own : SideMode::None;
        const SideMode bottomSide = r == rows - 1 || (lastOnPage && r == to - 1) ? SideMode::Own : SideMode::None;
        c.resetTab();
        for (int cell = 0; cell < 3; ++cell)
            c.tab(SideMode::Own, SideMode::Own, topSide, bottomSide);
        c.newLine();
    }
    const double bottom = c.lineTop();

    // The second pass rewinds to the frame's top and writes the text into it. The amount goes only
    // on the item's first segment, right-aligned inside the amount column.
    c.setLineTop(top);
    QStringList text = c.wrapText(DescriptionOfLine(index), 105);
    for (int r = from; r < to && r < text.size(); ++r) {
        c.printLeft(text[r], ml + 0.5);
        c.newLine();
    }
    if (from == 0) {
        c.setLineTop(top);
        c.printRight(MoneyText(GetLine(index).Kwota, Currency), ml + 106.5 + 29);
    }
    c.setLineTop(bottom);
}

void TKasaDok::PrintCopyFooter(Canvas& c) const
{
    const double ml = c.marginLeft();
    BodyStyle(c);

    c.clearTabs();
    c.setTab(ml, Align::Left, 76, 2);
    c.setTab(-1, Align::Left, 30, 2, report::AllSides, 20);
    c.setTab(-1, Align::Right, 30, 2, report::AllSides);
    c.setTab(-1, Align::Center, 23, 5, report::SideTop);
    // The Razem row: 76 blank, then the label, then the total. The 23-wide cell has only a top
    // side, closing the number column.
    c.println(QStringLiteral("\t\tRazem\t") + MoneyText(Total(), Currency) + QStringLiteral("\t"));

    c.setItalic(true);
    c.clearTabs();
    c.setTab(ml, Align::Left, 15, 2);
    c.print(QStringLiteral("\tSłownie: "));
    c.printBlock(KasaAmountInWords(Total()), ml + 15, ml + 159);
    c.setItalic(false);

    c.clearTabs();
    // The widths 30+22+21+26+60 add up to the table's 159.
    for (const double w : {30.0, 22.0, 21.0, 26.0, 60.0})
        c.setTab(c.tabs().empty() ? ml : -1, Align::Center, w, 2, report::AllSides, 20);
    c.println(QStringLiteral("\tSporządził\tGłówny księgowy\tZatwierdził\tRaport kasowy\tKwotę powyższą"));

    // The 26 under "Raport kasowy" is split 13+13 for nr and poz. For KW the 60 is split 30+30 for
    // the paid and received signatures.
    const QList<double> widths = IsKP ? QList<double>{30, 22, 21, 13, 13, 60} : QList<double>{30, 22, 21, 13, 13, 30, 30};
    const unsigned sides[4] = {report::SideLeft | report::SideRight | report::SideTop,
                               report::SideLeft | report::SideRight, report::SideLeft | report::SideRight,
                               report::SideLeft | report::SideRight | report::SideBottom};
    // Four rows: the first has top sides and the last has bottom sides, so each column forms one
    // tall box.
    for (int row = 0; row < 4; ++row) {
        c.clearTabs();
        for (const double w : widths)
            c.setTab(c.tabs().empty() ? ml : -1, Align::Left, w, 2, sides[row]);
        if (row == 0) {
            QString text = QLatin1Char('\t') + Sporzadzil + QStringLiteral("\t\t\tnr: ");
            // Report and position numbers are printed only from 1 up; -1 and report 0 leave the
            // field blank.
            if (RaportNo >= 1)
                text += QString::number(RaportNo);
            text += QStringLiteral("\tpoz.: ");
            if (RaportPozNo >= 1)
                text += QString::number(RaportPozNo);
            text += IsKP ? QStringLiteral("\totrzymałem:") : QStringLiteral("\twypłaciłem:\totrzymałem:");
            c.println(text);
        } else {
            c.println(QString(widths.size(), QLatin1Char('\t')));
        }
    }
}

double TKasaDok::CopyHeight(const Canvas& c) const
{
    Canvas s = ScratchOf(c);
    // The whole copy is laid out on a scratch canvas. The font is reset before each item, as in
    // ReportPrintPage, so the row counts match the real print.
    const double top = s.lineTop();
    PrintCopyHeader(s);
    PrintTableHead(s);
    for (int i = 0; i < LineCount(); ++i) {
        s.setFont(kFont, 8);
        PrintLineRows(s, i, 0, RowsOfLine(s, i), false);
    }
    PrintCopyFooter(s);
    return s.lineTop() - top;
}

double TKasaDok::FooterHeight(const Canvas& c) const
{
    Canvas s = ScratchOf(c);
    const double top = s.lineTop();
    PrintCopyFooter(s);
    return s.lineTop() - top;
}

bool TKasaDok::ReportPrintPage(Canvas& c)
{
    c.setStatusArgs(QString(), QStringLiteral("Tworzenie wydruku"));
    const double half = c.pageHeight() / 2;
    // PrintHeader, LineIndex, m_lineRow and CopiesPrinted carry the position between calls, so
    // each call resumes where the last page stopped.
    while (CopiesPrinted < 2) {
        if (PrintHeader) {
            // A copy starts where it fits whole; on a fresh page it may run on.
            const bool pageIsFresh = c.opsOnPage() == 0;
            // On a fresh page a copy is started even when it is too tall, so an over-long copy
            // runs on over pages instead of asking for empty pages.
            if (!pageIsFresh && CopyHeight(c) > c.sectionBottom() - c.lineTop() + kEps)
                return true;
            PrintCopyHeader(c);
            PrintTableHead(c);
            PrintHeader = false;
            LineIndex = 0;
            m_lineRow = 0;
        } else if (LineIndex < LineCount()) {
            // The copy goes on from the previous page.
            PrintTableHead(c);
        }

        c.setFont(kFont, 8);
        bool printedLine = false;
        while (LineIndex < LineCount()) {
            const int rows = RowsOfLine(c, LineIndex);
            const int left = RowsLeft(c);
            const int need = rows - m_lineRow;
            if (need <= left) {
                PrintLineRows(c, LineIndex, m_lineRow, rows, false);
                ++LineIndex;
                m_lineRow = 0;
                printedLine = true;
                continue;
            }
            // An item taller than a whole page is split at the page's end.
            if (!printedLine && left > 0) {
                PrintLineRows(c, LineIndex, m_lineRow, m_lineRow + left, true);
                m_lineRow += left;
            }
            return true;
        }
        // The footer is never split; if it does not fit whole, it moves to the next page.
        if (FooterHeight(c) > c.sectionBottom() - c.lineTop() + kEps)
            return true;
        PrintCopyFooter(c);
        ++CopiesPrinted;
        PrintHeader = true;

        // If the first copy ends above the middle less the margins, the second copy starts just
        // below the middle, under a dashed full-width cut line. If not, and a copy is still due,
        // it goes on a new page.
        if (c.lineTop() < half - Setup->PrintMarginTop - Setup->PrintMarginBottom) {
            c.setLineTop(half + Setup->PrintMarginTop);
            c.setPen(Qt::black, Qt::DashLine, 1);
            c.line(0, half, c.pageWidth(), half);
            c.setPenStyle(Qt::SolidLine);
        } else if (CopiesPrinted < 2) {
            return true;
        }
    }
    // Both copies are printed; no further page is needed.
    return false;
}
