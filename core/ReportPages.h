#pragma once
// The page routines every tabular printout shares: page set-up from the print
// margins, the title block, the page footer, and characters printed one per
// box (the bank forms). Plain routines over a report canvas: they keep no state.
#include "platform/report/Canvas.h"

#include <QString>

// The fonts and sizes of the registers and summaries.
inline const QString kReportFont = QStringLiteral("Arial CE");
constexpr double kReportTextSize = 8;
constexpr double kReportTitleSize = 10;

// The page footer on the last line of the printable section: "DRUK: " with the
// title at the left, "Strona: n z m" at the right, with " (ostatnia)" on the
// last page or " (pierwsza)" on the first.
void PrintPageFooter(report::Canvas& report, const QString& title, bool isFirst, bool isLast);

// The baseline position that centres one character in a box.
void CenterCharInBox(report::Canvas& report, double& x, double& y, const QString& ch,
                     double left, double top, double boxWidth, double boxHeight);
// Text one character per box, boxes `gap` apart.
void PrintCharsInBoxes(report::Canvas& report, const QString& text, double left, double top,
                       double boxWidth, double boxHeight, double gap);

// Portrait or landscape with the settings' print margins.
void SetupPortraitPage(report::Canvas& report);
void SetupLandscapePage(report::Canvas& report);

// The title block at the current position: the creation date at the right,
// the title centred on the next line, one line per pair with a label, and
// an empty line before the body.
struct ReportTitlePair
{
    QString label;
    QString value;
};
void PrintReportTitle(report::Canvas& report, const QString& title,
                      const QString& label1 = {}, const QString& value1 = {},
                      const QString& label2 = {}, const QString& value2 = {},
                      const QString& label3 = {}, const QString& value3 = {},
                      const QString& label4 = {}, const QString& value4 = {},
                      const QString& label5 = {}, const QString& value5 = {});

// The page footer of the registers and summaries.
void PrintReportFooter(report::Canvas& report);

// Points the report systems at the printer chosen in the settings.
void UseSettingsPrinter();

namespace report { class ReportSystem; }
// The destination of a printout by the main window's preview switch: on, the
// set-up dialog preset to the preview; off, straight to the printer; without
// the switch the report system keeps what it has. The preview opens
// maximised by the settings. True when the pages go straight to the printer.
bool UsePreviewSwitch(report::ReportSystem& rs);
