/*
 * Page routines for tabular printouts drawn on a report canvas: page set-up from the setup's
 * margins, a title block, the page footer, and text printed one character per box. The routines
 * change the canvas's font and tab stops as they go. PrintReportTitle clears its tabs at the end,
 * while the footer leaves its 7-point font and two tabs in place. The printer choice comes from
 * the global setup, and the print destination comes from the main window's preview switch.
 */
#include "core/ReportPages.h"

#include "core/startup/TMainForm.h"
#include "core/startup/TSetup.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/Clock.h"
#include "platform/ui/PolishFormat.h"
#include "platform/ui/ProgramVersion.h"

#include <QAction>

using report::Align;
using report::Canvas;

void PrintPageFooter(Canvas& report, const QString& title, bool isFirst, bool isLast)
{
    report.setFont(kReportFont, 7);
    report.gotoFooter();
    report.clearTabs();
    // Two tab stops with a top side. The first spans the section width less 30 for the title, and
    // the second is a 30-wide right-aligned column for the counter. On a 190-wide section that
    // gives 160 plus 30.
    report.setTab(report.sectionLeft(), Align::Left, report.sectionWidth() - 30, 5, report::SideTop);
    report.setTab(-1, Align::Right, 30, 5, report::SideTop);
    // The last-page mark is checked first, so a one-page printout flagged as both first and last
    // shows " (ostatnia)".
    const QString mark = isLast ? QStringLiteral(" (ostatnia)")
                                : isFirst ? QStringLiteral(" (pierwsza)") : QString();
    // Each tab character moves the text to the next stop. The page number and page count go in as
    // canvas macros and are not computed here.
    report.print(QStringLiteral("\tDRUK: ") + title + QStringLiteral(" - program QWIL")
                 + QStringLiteral("\tStrona: ") + Canvas::pageNumberMacro() + QStringLiteral(" z ")
                 + Canvas::pageCountMacro() + mark);
    report.newLine();
}

void CenterCharInBox(Canvas& report, double& x, double& y, const QString& ch,
                     double left, double top, double boxWidth, double boxHeight)
{
    const double height = report.fontAscent() + report.fontDescent();
    // The character is centred horizontally: a 4-wide glyph in a 10-wide box gives x = left + 3.
    x = left + (boxWidth - report.textWidth(ch)) / 2;
    // y is a baseline: the font's full height is centred in the box and the descent subtracted. A
    // box height of 8 with ascent 5 and descent 1 gives y = top + (8 + 6) / 2 - 1 = top + 6.
    y = top + (boxHeight + height) / 2 - report.fontDescent();
}

void PrintCharsInBoxes(Canvas& report, const QString& text, double left, double top,
                       double boxWidth, double boxHeight, double gap)
{
    // Each character gets its own box, and left advances by the box width plus the gap. Boxes 5
    // wide with a gap of 1, starting at 0, sit at 0, 6 and 12.
    for (const QChar c : text) {
        double x = 0, y = 0;
        CenterCharInBox(report, x, y, QString(c), left, top, boxWidth, boxHeight);
        report.printXY(x, y, QString(c));
        left += boxWidth + gap;
    }
}

static void setupPage(Canvas& report, report::Orientation o)
{
    report.setOrientation(o);
    const TSetup* s = Setup;
    // Without a loaded setup the margins are 10 on every side.
    if (s)
        report.setMargins(s->PrintMarginLeft, s->PrintMarginTop, s->PrintMarginRight, s->PrintMarginBottom);
    else
        report.setMargins(10, 10, 10, 10);
    report.home();
}

void SetupPortraitPage(Canvas& report) { setupPage(report, report::Orientation::Portrait); }
void SetupLandscapePage(Canvas& report) { setupPage(report, report::Orientation::Landscape); }

void PrintReportTitle(Canvas& report, const QString& title,
                      const QString& label1, const QString& value1,
                      const QString& label2, const QString& value2,
                      const QString& label3, const QString& value3,
                      const QString& label4, const QString& value4,
                      const QString& label5, const QString& value5)
{
    // This is the width between the page margins; the date line and the title both span it.
    const double width = report.pageWidth() - report.marginLeft() - report.marginRight();
    report.clearTabs();
    report.setFont(kReportFont, kReportTextSize);
    report.setTab(report.sectionLeft(), Align::Right, width, 5);
    report.printFitted(QStringLiteral("Data sporządzenia: ") + ui::formatDate(ui::Clock::today()));
    report.newLine();
    if (!title.isEmpty()) {
        report.clearTabs();
        report.setTab(report.sectionLeft(), Align::Center, width, 5);
        report.setFont(kReportFont, kReportTitleSize);
        report.setBold(true);
        // After the title the size returns to the text size for the pair lines that follow.
        report.printFitted(title);
        report.setFont(kReportFont, kReportTextSize);
    }
    const ReportTitlePair pairs[] = {{label1, value1}, {label2, value2}, {label3, value3},
                                     {label4, value4}, {label5, value5}};
    for (const ReportTitlePair& p : pairs) {
        // A pair is skipped only when its label is empty. A value without a label is never
        // printed, while a label with an empty value prints alone.
        if (p.label.isEmpty())
            continue;
        report.clearTabs();
        report.newLine();
        // Each pair line has a 30-wide label column followed by a 50-wide value column.
        report.setTab(report.sectionLeft(), Align::Left, 30, 5);
        report.setTab(-1, Align::Left, 50, 5);
        report.printFitted(p.label);
        report.printFitted(p.value);
    }
    report.newLines(2);
    report.clearTabs();
}

void PrintReportFooter(Canvas& report)
{
    // The program name and version form the footer title, and neither page mark is set.
    PrintPageFooter(report, QStringLiteral("Quillmere faktur ver ") + ui::programVersion(), false, false);
}

void UseSettingsPrinter()
{
    // Without a setup the printer choice becomes an empty name with index -1.
    if (Setup)
        report::ReportSystem::setPrinterChoice(Setup->PrinterName, Setup->PrinterIdx);
    else
        report::ReportSystem::setPrinterChoice(QString(), -1);
}

bool UsePreviewSwitch(report::ReportSystem& rs)
{
    // The maximised-preview flag is set from the setup even when the switch is missing.
    rs.previewMaximized = Setup && Setup->MaxPrintPreview;
    // Without the main window or its switch, allowSetup and defaultDest keep their values and
    // false is returned.
    if (!MainForm || !MainForm->PreviewOn)
        return false;
    const bool preview = MainForm->PreviewOn->isChecked();
    rs.allowSetup = preview;
    rs.defaultDest = preview ? report::Destination::Preview : report::Destination::Printer;
    // With the switch on, the destination is Preview and the set-up dialog is allowed. With it
    // off, the destination is Printer and the result is true.
    return !preview;
}
