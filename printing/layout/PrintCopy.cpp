// One copy of a sales document on its layout: header page, item table,
// summary block and footer page.
#include "printing/layout/DocumentPrint.h"

#include "core/startup/TSetup.h"
#include "core/Util.h"
#include "documents/sales/TDocument.h"
#include "platform/report/Canvas.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PolishFormat.h"
#include "printing/layout/DocSummary.h"
#include "printing/layout/ItemTable.h"
#include "printing/layout/Paper.h"

#include <algorithm>
#include <cmath>

using report::Align;
using report::Canvas;

namespace {

// Passed as the cell margin of every tab set up below.
constexpr int kInnerMargin = 5;   // hundredths of an inch
// Kept on both sides, so text gets a column's width minus 1 mm.
constexpr double kCellPad = 0.5;  // mm between a cell's edge and its text

// Trimmed so the amount does not carry the padding FormatMoney may add.
QString copyMoney(double value) { return FormatMoney(value).trimmed(); }

// Column kinds that hold texts rather than numbers.
bool isTextColumn(int kind) { return (kind >= 1 && kind <= 5) || kind == 17; }

// Compares amounts as printed: to the grosz.
bool aboveZero(double value) { return RoundMoney(value) > 0; }

// A layout font; with keep, styles already on stay (the summary's lines
// after the bold closing bar keep it, as the layouts always printed).
void useFont(Canvas& r, const TLayoutFont& f, bool keep = false)
{
    // Kept so that, with keep, styles that are already on can survive the new font.
    const report::FontSpec before = r.font();
    r.setFont(f.Name, f.Size);
    r.setBold(f.Bold || (keep && before.bold));
    r.setItalic(f.Italic || (keep && before.italic));
    r.setUnderline(f.Underline || (keep && before.underline));
    r.setStrikeOut(f.StrikeOut || (keep && before.strikeOut));
    r.setFontColor(ColorToQColor(f.Color));
    r.setFontRotation(0);
}

// Translates the layout's TBorderType bits into canvas side flags; btRoundRect has no counterpart
// and is dropped.
unsigned sidesOf(int borders)
{
    unsigned sides = report::NoSides;
    if (borders & btTop)
        sides |= report::SideTop;
    if (borders & btBottom)
        sides |= report::SideBottom;
    if (borders & btLeft)
        sides |= report::SideLeft;
    if (borders & btRight)
        sides |= report::SideRight;
    return sides;
}

// Anything other than right or centre prints left-aligned.
Align alignOf(TAlignmentHor a)
{
    return a == taRight ? Align::Right : a == taCenterHor ? Align::Center : Align::Left;
}

// The boxes of a row of cells `height` mm high from `top`, each with its
// sides and shade.
void drawBoxes(Canvas& r, double top, double height)
{
    // Draws the frames of the current tabs at an explicit position without moving the line, so the
    // text can then be placed inside them.
    for (const report::Cell& c : r.tabs()) {
        const double x1 = c.left, x2 = c.left + c.width, y2 = top + height;
        if (c.shade > 0) {
            // Shade is a percentage of darkness: 25 gives p = 0.25 and a grey of 0.75. Values past
            // 0 to 100 are clamped, and the brush is restored so later fills are unaffected.
            const double p = std::clamp(c.shade, 0, 100) / 100.0;
            const report::BrushSpec keep = r.brush();
            r.setBrush(QColor::fromRgbF(1 - p, 1 - p, 1 - p));
            r.fillRect(x1, top, x2, y2);
            r.setBrushSpec(keep);
        }
        if (c.sides & report::SideLeft)
            r.line(x1, top, x1, y2);
        if (c.sides & report::SideRight)
            r.line(x2, top, x2, y2);
        if (c.sides & report::SideTop)
            r.line(x1, top, x2, top);
        if (c.sides & report::SideBottom)
            r.line(x1, y2, x2, y2);
    }
}

// Text lines between x1 and x2 by alignment, the first baseline at y; a
// line too wide for them is made smaller as any cell's text is.
void printLines(Canvas& r, const QStringList& lines, double x1, double x2, double y, double step, Align align)
{
    // Each line sits one step below the previous one; the canvas line position is not advanced, so
    // callers set it themselves.
    for (const QString& line : lines) {
        r.printBetween(line, x1, x2, y, align);
        y += step;
    }
}


// The amount due: what the buyer pays, or for a correction (and a document
// whose advance exceeds its total) what is paid back, as a positive amount.
struct AmountDue {
    // Always non-negative; refund picks the refund caption in place of the amount-due caption.
    double amount;
    bool refund;
};

// Both amounts include the non-VAT gross. A correction from 1000.00 down to 800.00 gives amount
// 200.00 with refund true; an unchanged correction gives 0.00, still as a refund because of the
// <=. A plain document of 1000.00 with an advance of 1200.00 gives 200.00 to refund.
AmountDue amountDue(const TDocument& d)
{
    const double total = d.TotalGross() + d.NonVATGross();
    if (d.Korekta)
        return {std::fabs(total - d.OldTotalBrutto), RoundMoney(total) <= RoundMoney(d.OldTotalBrutto)};
    const double due = total - d.ZaliczkaKwota;
    return {std::fabs(due), RoundMoney(due) < 0};
}

// The flag on the summary picks Polish or English words for the document's currency.
QString wordsOf(const TDocument& d, const TDocSummary& s, double amount)
{
    return s.SlowniePolskie ? AmountInWordsPL(d.Waluta, amount) : AmountInWordsEN(d.Waluta, amount);
}

// One tab spans the whole table, boxed on all sides and shaded; printing a lone tab draws an empty
// bar one 8-point line high. The bold it sets carries on into the lines printed after it with
// keep.
void closingBar(Canvas& r, double left, double W, int shade)
{
    r.setFont(QStringLiteral("Arial CE"), 8);
    r.setBold(true);
    r.clearTabs();
    r.setTab(left, Align::Center, W, kInnerMargin, report::AllSides, shade);
    r.println(QStringLiteral("\t"));
}

// The height the summary block will take, to keep it with the footer on one page.
double summaryHeight(const TDocument& d, Canvas& r, double W)
{
    // Has to count what PrintSummary prints, line for line, or the footer can be pushed off the
    // page.
    const TDocSummary& s = *d.Summary;
    const report::FontSpec keep = r.font();
    const auto lineOf = [&r](const TLayoutFont& f) {
        useFont(r, f);
        return r.lineHeight();
    };
    r.setFont(QStringLiteral("Arial CE"), 8);
    // The first closing bar, at its 8-point height.
    double h = r.lineHeight();
    if (aboveZero(d.ZaliczkaKwota))
        h += lineOf(s.ZaliczkaFont) + r.lineHeight();
    if (RoundMoney(d.NonVATGross()) != 0)
        h += lineOf(s.RazemBezVATuFont) + r.lineHeight();
    // Matches the VAT-table loop, which runs rows 0 to lastRow: with the table type that is
    // max(rates, 5) + 1 rows (7 when there are 3 rates), otherwise rows 0 to 2.
    const int rows = s.TableType ? std::max(d.RateCount(), 5) + 1 : 3;
    h += rows * std::max({lineOf(s.TableTotalFont), lineOf(s.TableDetailFont), lineOf(s.RazemDoZaplFont)});
    useFont(r, s.SlownieFont);
    // At least one line of words, even when the text wraps to none.
    h += std::max(1, r.blockLineCount(wordsOf(d, s, amountDue(d).amount), std::max(0.0, W - 36))) * r.lineHeight();
    // The two change lines a correction can print.
    if (d.Korekta)
        h += 2 * r.lineHeight();
    // Measuring switched fonts; the caller's font comes back.
    r.setFontSpec(keep);
    return h;
}

void PrintSummary(TDocument& d, Canvas& r, double W, double left)
{
    const TSetup& settings = DocumentSettings();
    const TDocSummary& s = *d.Summary;
    const int shade = settings.HeaderShade;
    // Keeps the summary and the footer together: if both do not fit above the section bottom, they
    // start on a new page at the top margin.
    if (r.lineTop() + summaryHeight(d, r, W) + d.FooterPaper->PaperHeight() > r.sectionBottom()) {
        r.newPage();
        r.setLineTop(settings.PrintMarginTop);
    }
    closingBar(r, left, W, shade);

    if (aboveZero(d.ZaliczkaKwota)) {
        useFont(r, s.ZaliczkaFont, true);
        r.clearTabs();
        const unsigned lr = report::SideLeft | report::SideRight;
        // The label column takes what the three amount columns leave; the 7 mm rate column of the
        // VAT table is folded into the VAT amount column here.
        r.setTab(left, Align::Left, std::max(0.0, W - s.NettoWidth - s.VATWidth - 7 - s.BruttoWidth), kInnerMargin,
                 lr);
        r.setTab(-1, Align::Center, s.NettoWidth, kInnerMargin, lr);
        r.setTab(-1, Align::Right, s.VATWidth + 7, kInnerMargin, lr);
        r.setTab(-1, Align::Right, s.BruttoWidth, kInnerMargin, lr);
        r.println(QString::fromUtf8("\tZaliczka pobrana dnia:\t") + ui::formatDate(d.ZaliczkaData)
                  + QStringLiteral("\tw kwocie:\t") + copyMoney(d.ZaliczkaKwota));
        closingBar(r, left, W, shade);
    }
    if (RoundMoney(d.NonVATGross()) != 0) {
        useFont(r, s.RazemBezVATuFont, true);
        r.clearTabs();
        const unsigned lr = report::SideLeft | report::SideRight;
        r.setTab(left, Align::Left, std::max(0.0, W - s.BruttoWidth), kInnerMargin, lr);
        r.setTab(-1, Align::Right, s.BruttoWidth, kInnerMargin, lr);
        r.println(QLatin1Char('\t') + s.RazemBezVATu + QLatin1Char('\t') + copyMoney(d.NonVATGross()));
        closingBar(r, left, W, shade);
    }

    // VAT table.
    r.setBold(false);
    // Worked out once and used for both the row-1 caption and the amount.
    const AmountDue due = amountDue(d);
    r.clearTabs();
    const unsigned all = report::AllSides;
    // Without the table type, the rows 0 to 2 printed are the totals row, the amount-due row and
    // one blank row.
    int lastRow = 2;
    if (s.TableType) {
        r.setTab(left, Align::Right, 35, kInnerMargin, report::SideLeft, shade);
        r.setTab(-1, Align::Center, std::max(0.0, W - 35 - 20 - s.NettoWidth - s.VATWidth - 7 - s.BruttoWidth),
                 kInnerMargin, report::SideRight, shade);
        r.setTab(-1, Align::Center, 20, kInnerMargin, report::SideLeft | report::SideRight, shade);
        r.setTab(-1, Align::Right, s.NettoWidth, kInnerMargin, all, 0);
        r.setTab(-1, Align::Center, 7, kInnerMargin, all, shade);
        r.setTab(-1, Align::Right, s.VATWidth, kInnerMargin, all, 0);
        r.setTab(-1, Align::Right, s.BruttoWidth, kInnerMargin, all, 0);
        // At least 5 rate rows are printed, blank where there is no rate, so the table keeps a
        // fixed minimum height.
        lastRow = std::max(d.RateCount(), 5);
    } else {
        r.setTab(left, Align::Right, 35, kInnerMargin, report::SideLeft, shade);
        r.setTab(-1, Align::Center, std::max(0.0, W - 70), kInnerMargin, report::SideRight, shade);
        r.setTab(-1, Align::Center, 35, kInnerMargin, report::SideLeft | report::SideRight, shade);
    }
    // If the first rate is the "----" placeholder, rows read one rate further on: with rates
    // ["----", "23"] row 1 shows rate 2.
    const int skip = d.RateCount() >= 1 && d.GetRateText(1) == QLatin1String("----") ? 1 : 0;
    const auto cell = [&r](const TLayoutFont& f, const QString& text) {
        useFont(r, f);
        r.print(QLatin1Char('\t') + text);
    };
    // Row 0 holds the totals, row 1 the amount due and the "w tym" caption, later rows only rate
    // details; every row prints one cell per tab, in tab order.
    for (int row = 0; row <= lastRow; ++row) {
        if (row == 0) {
            cell(s.RazemFont, QString());
            cell(s.RazemFont, QString());
            cell(s.RazemFont, s.TableType ? s.Razem : QString());
            if (s.TableType) {
                cell(s.TableTotalFont, copyMoney(d.TotalNet()));
                cell(s.TableTotalFont, QStringLiteral("X"));
                cell(s.TableTotalFont, copyMoney(d.TotalVAT()));
                cell(s.TableTotalFont, copyMoney(d.TotalGross()));
            }
        } else {
            if (row == 1) {
                cell(s.RazemDoZaplFont, due.refund ? QStringLiteral("Do zwrotu:") : s.RazemDoZapl);
                cell(s.TotalFont, QStringLiteral("--- ") + copyMoney(due.amount) + QStringLiteral(" ---"));
                cell(s.wTymFont, s.TableType ? s.wTym : QString());
            } else {
                cell(s.TableDetailFont, QString());
                cell(s.TableDetailFont, QString());
                cell(s.TableDetailFont, QString());
            }
            if (s.TableType) {
                const int b = row + skip;
                // Rates past the count, or placeholders, leave the row's amount cells empty but
                // keep its boxes.
                const bool shown = b <= d.RateCount() && d.GetRateText(b) != QLatin1String("----");
                cell(s.TableDetailFont, shown ? copyMoney(d.GetRateNet(b)) : QString());
                cell(s.TableDetailFont, shown ? d.GetRateText(b).rightJustified(4) : QString());
                cell(s.TableDetailFont, shown ? copyMoney(d.GetRateVAT(b)) : QString());
                cell(s.TableDetailFont, shown ? copyMoney(d.GetRateGross(b)) : QString());
            }
        }
        r.newLine();
    }

    // Amount in words.
    useFont(r, s.SlownieFont);
    r.clearTabs();
    r.setTab(left, Align::Right, 35, kInnerMargin, all, shade);
    r.setTab(-1, Align::Left, std::max(0.0, W - 35), kInnerMargin, all, 0);
    const QString words = wordsOf(d, s, due.amount);
    // The words wrap to the second column's width less 2 mm; the box height follows the number of
    // wrapped lines.
    const QStringList wordLines = r.wrapText(words, std::max(0.0, W - 37));
    const double wordsTop = r.lineTop();
    drawBoxes(r, wordsTop, wordLines.size() * r.lineHeight());
    // The caption is right-aligned inside the first cell's margins on the first baseline of the
    // block.
    const report::Cell& a = r.tabs()[0];
    r.printBetween(s.Slownie, a.left + a.margin, a.left + a.width - a.margin, wordsTop + r.fontAscent(), Align::Right);
    printLines(r, wordLines, left + 36, left + W - 1, wordsTop + r.fontAscent(), r.lineHeight(), Align::Left);
    // printLines does not move the line, so it is set just below the boxes.
    r.setLineTop(wordsTop + wordLines.size() * r.lineHeight());

    // What a correction changes.
    if (d.Korekta) {
        r.clearTabs();
        r.setTab(left, Align::Left, 100, kInnerMargin, all, 0);
        r.setTab(-1, Align::Right, 40, kInnerMargin, all, 0);
        // The net change counts the non-VAT gross, as amountDue does.
        const double net = d.TotalNet() + d.NonVATGross();
        const double vat = d.TotalVAT();
        // Prints an increase or a decrease line; when the rounded amounts are equal nothing is
        // printed.
        const auto change = [&r](double now, double before, const char* up, const char* down) {
            if (RoundMoney(now) > RoundMoney(before))
                r.println(QString::fromUtf8(up) + copyMoney(now - before));
            else if (RoundMoney(now) < RoundMoney(before))
                r.println(QString::fromUtf8(down) + copyMoney(before - now));
        };
        change(net, d.OldTotalNetto, "\tKwota zwiększenia wartości bez podatku\t",
               "\tKwota zmniejszenia wartości bez podatku\t");
        change(vat, d.OldTotalVAT, "\tKwota zwiększenia podatku należnego\t",
               "\tKwota zmniejszenia podatku należnego\t");
    }
}

// A linked picture that cannot be read leaves its box empty; the print goes
// on, and the user hears once which files are missing.
void ReportMissingPictures(TPaper& header, TPaper& footer)
{
    // Reports once per pair of pages; both flags are set before anything is checked, so an empty
    // result is not checked again either.
    if (header.MissingReported && footer.MissingReported)
        return;
    header.MissingReported = footer.MissingReported = true;
    QStringList files = header.MissingPictures();
    // Footer files not already listed are added after the header's, each once.
    for (const QString& file : footer.MissingPictures())
        if (!files.contains(file))
            files << file;
    if (files.isEmpty())
        return;
    ui::MessageBox::warning(QString::fromUtf8("Nie można odczytać rysunku wzoru wydruku z pliku:\n%1\n"
                                              "Jego miejsce na wydruku pozostaje puste.")
                                .arg(files.join(QLatin1Char('\n'))));
}

} // namespace

// The table width W is the sum of the column widths, used by every full-width bar and by the
// summary.
void TDocument::PrintCopy(report::Canvas& r, const QString& copyLabel, bool duplicate)
{
    const TSetup& settings = DocumentSettings();
    CopyText = copyLabel;
    DuplicateText = duplicate ? QStringLiteral("duplikat") : QString();
    const int shade = settings.HeaderShade;
    const double left = r.marginLeft();
    const int columns = SpecTable->ColumnCount();
    double W = 0;
    for (int i = 0; i < columns; ++i)
        W += SpecTable->Column(i)->MMWidth;

    ReportMissingPictures(*HeaderPaper, *FooterPaper);

    // Header.
    HeaderPaper->PrintOn(r);

    // Caption row: every caption centred in its boxed, shaded column.
    r.clearTabs();
    // The first tab starts at the left margin; -1 places each later one after it.
    for (int i = 0; i < columns; ++i)
        r.setTab(i == 0 ? left : -1, Align::Center, SpecTable->Column(i)->MMWidth, kInnerMargin, report::AllSides,
                 shade);
    r.setPen(Qt::black, Qt::SolidLine, 0);
    // The column whose wrapped caption is tallest sets the height of the caption row.
    int tallest = 0;
    double tallestHeight = 0;
    QList<QStringList> captions;
    for (int i = 0; i < columns; ++i) {
        const TColumnProperty& c = *SpecTable->Column(i);
        useFont(r, c.CaptionFont);
        // Captions wrap inside the cell less the padding on both sides.
        captions << r.wrapText(c.Caption, std::max(0.0, c.MMWidth - 2 * kCellPad));
        const double h = captions.back().size() * r.lineHeight();
        if (h > tallestHeight) {
            tallestHeight = h;
            tallest = i;
        }
    }
    // With no columns there is no caption font to use; the current font stays.
    if (columns > 0)
        useFont(r, SpecTable->Column(tallest)->CaptionFont);
    // The caption row begins one line below the header page.
    const double top = HeaderPaper->PaperHeight() + r.lineHeight();
    // The tallest caption's lines plus one spare line. With no columns, value() gives an empty
    // list and the row is one line high.
    const double rowHeight = (captions.value(tallest).size() + 1) * r.lineHeight();
    // The layouts place the captions from the row's first baseline, one
    // ascent of the row's font below the top of its boxes.
    const double rowBaseline = top + r.fontAscent();
    drawBoxes(r, top, rowHeight);
    for (int i = 0; i < columns; ++i) {
        const TColumnProperty& c = *SpecTable->Column(i);
        const report::Cell& cell = r.tabs()[size_t(i)];
        useFont(r, c.CaptionFont);
        const double own = captions[i].size() * r.lineHeight();
        // Shorter captions are centred vertically on the tallest: with a tallest of 3 lines at 4
        // mm (12 mm) and a 1-line caption (4 mm), the caption drops by (12 − 4) / 2 = 4 mm.
        printLines(r, captions[i], cell.left, cell.left + cell.width,
                   (rowBaseline - 1.25) + r.fontAscent() + (tallestHeight - own) / 2, r.lineHeight(),
                   Align::Center);
    }

    // Number row.
    if (columns > 0)
        useFont(r, SpecTable->Column(0)->CaptionFont);
    // The number row starts right below the caption boxes, whatever the canvas line was.
    r.setLineTop(top + rowHeight);
    QString numbers;
    // Each column gets its 1-based number, one tab per column.
    for (int i = 0; i < columns; ++i)
        numbers += QLatin1Char('\t') + QString::number(i + 1);
    r.println(numbers);

    // Line columns.
    r.clearTabs();
    // Body cells take each column's own borders and no shade.
    for (int i = 0; i < columns; ++i) {
        const TColumnProperty& c = *SpecTable->Column(i);
        r.setTab(i == 0 ? left : -1, Align::Center, c.MMWidth, kInnerMargin, sidesOf(c.Borders), 0);
    }
    const double footerHeight = FooterPaper->PaperHeight();
    // own picks between current and pre-correction values for CellText; keep is how many lines
    // must still fit above the footer after this row.
    const auto printLine = [&](const TSpecItem& line, int number, bool own, int keep) {
        double lh = 0;
        int rows = 1;
        QList<QStringList> cells;
        for (int i = 0; i < columns; ++i) {
            const TColumnProperty& c = *SpecTable->Column(i);
            useFont(r, c.BodyFont);
            lh = std::max(lh, r.lineHeight());
            const QString text = CellText(*this, line, number, c.Kind, own);
            const double width = std::max(0.0, c.MMWidth - 2 * kCellPad);
            // Amounts are never wrapped or cut; texts (name, symbol, index,
            // SWW, unit, currency) take lines rather than cross their column.
            cells << (isTextColumn(c.Kind) ? r.wrapText(text, width) : QStringList{text});
            // The row is as high as its cell with the most lines, using the largest body-font line
            // height of all the columns.
            rows = std::max(rows, int(cells.back().size()));
        }
        // A row that would cross the bottom margin starts the next page.
        if (r.lineTop() + rows * lh > r.sectionBottom()) {
            r.newPage();
            r.setLineTop(settings.PrintMarginTop);
        }
        const double rowTop = r.lineTop();
        drawBoxes(r, rowTop, rows * lh);
        for (int i = 0; i < columns; ++i) {
            const TColumnProperty& c = *SpecTable->Column(i);
            const report::Cell& cell = r.tabs()[size_t(i)];
            useFont(r, c.BodyFont);
            printLines(r, cells[i], cell.left + kCellPad, cell.left + cell.width - kCellPad, rowTop + r.fontAscent(),
                       lh, alignOf(c.AlignmentHor));
        }
        r.setLineTop(rowTop + rows * lh);
        // Measured against the page height rather than the section bottom: pre-correction rows
        // keep room for 7 more lines plus the footer, current rows for 1.
        if (r.pageHeight() - r.lineTop() < keep * lh + footerHeight) {
            r.newPage();
            r.setLineTop(settings.PrintMarginTop);
        }
    };
    const auto bannerLine = [&](const QString& text) {
        // The tabs are saved so the line columns carry on after the banner.
        r.saveTabs();
        r.clearTabs();
        r.setTab(left, Align::Left, W, kInnerMargin, report::AllSides, 0);
        r.println(text);
        r.restoreTabs();
    };

    // A correction with old lines first lists them under one banner, then the new lines under
    // another.
    if (Korekta && OldItemCount() > 0) {
        r.setFont(QStringLiteral("Arial CE"), 10);
        bannerLine(QString::fromUtf8("\tPrzed korektą ..."));
        for (int n = 1; n <= OldItemCount(); ++n)
            printLine(*GetOldItem(n), n, false, 7);
        r.setFont(QStringLiteral("Arial CE"), 10);
        bannerLine(QString::fromUtf8("\tPo korekcie ..."));
    }
    // A document with no lines prints one centred, unboxed notice between blank lines in place of
    // rows.
    if (ItemCount() == 0) {
        r.saveTabs();
        r.clearTabs();
        r.setTab(left, Align::Center, W, kInnerMargin, report::NoSides, 0);
        r.newLine();
        r.println(QString::fromUtf8("\tCałkowity zwrot towaru/Niewykonanie usługi"));
        r.newLine();
        r.restoreTabs();
    }
    for (int n = 1; n <= ItemCount(); ++n)
        printLine(*GetItem(n), n, true, 1);

    PrintSummary(*this, r, W, left);

    // Footer, right below the summary.
    FooterPaper->PrintOffsetY = r.lineTop();
    FooterPaper->PrintOn(r);
}
