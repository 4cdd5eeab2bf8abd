#pragma once
// Back ends: the recorded pages played onto a painter, a PDF file, PNG
// pictures or a printer. Page numbers and counts are filled in here.
#include "platform/report/Recording.h"

#include <QLineF>
#include <QString>
#include <vector>

class QPainter;
class QPrinter;

namespace report {

// Draws one page on a painter whose device has `dpi` dots per inch, the
// page's top-left corner at the device origin less `originMm` (a printer
// whose origin sits inside the unprintable strip).
void playPage(QPainter& painter, const Page& page, int pageNo, int pageCount,
              const TextMetrics& metrics, double dpi, QPointF originMm = {});

// The lines with every horizontal or vertical run that touches or overlaps
// another on the same line joined into one (cell frames draw shared edges
// twice and a column's edge once per text line); others as they are.
std::vector<QLineF> joinLines(std::vector<QLineF> lines);

// A PDF of every page, fonts embedded. Written to a temporary file and
// renamed, so a failure leaves no half-written file; false and a Polish
// message in `error` when the file cannot be written.
bool writePdf(const Recording& rec, const QString& path, const TextMetrics& metrics,
              QString* error = nullptr, const QString& title = QString());

// One page as a white picture at `dpi`.
QImage renderPage(const Recording& rec, int index, const TextMetrics& metrics, double dpi);
bool writePng(const Recording& rec, int index, const QString& path, const TextMetrics& metrics,
              double dpi, QString* error = nullptr);

// Every page (or pages from..to, counted from 1) on a printer, full-page mode.
bool printRecording(const Recording& rec, QPrinter& printer, const TextMetrics& metrics,
                    QString* error = nullptr, int from = 0, int to = 0);

} // namespace report
