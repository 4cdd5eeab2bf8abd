// Printing a long invoice: a VAT invoice of 300 lines, each with a name of
// three lines, on the standard layout. Prints the time to lay the copy out
// (layout loaded, header, item table, summary, footer) with the real font
// metrics and to write it as a PDF, beside the bare drawing of the same
// pages' texts, lines and shapes straight on QPdfWriter in the same run.
//
//   bench_invoice_print [--lines N] [--runs N]
#include "core/startup/TSetup.h"
#include "documents/sales/TDocument.h"
#include "documents/sales/TSpecItem.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/report/Canvas.h"
#include "platform/report/Playback.h"
#include "platform/ui/Clock.h"
#include "printing/layout/StandardLayouts.h"
#include "printing/TReport00.h"

#include "BenchRun.h"
#include "PdfRuns.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>

using namespace report;

namespace {

void FillInvoice(TDocument& doc, int lines)
{
    doc.NumerStr = QStringLiteral("FV 300/2026");
    doc.Waluta = QStringLiteral("PLN");
    doc.CenyNetto = true;
    const char* rates[] = {"23", "8", "5", "0", "zw"};
    for (int i = 0; i < lines; ++i) {
        TSpecItem l;
        l.Nazwa = {QStringLiteral("Regał magazynowy nr %1").arg(i + 1),
                   QStringLiteral("ocynkowany, 2000 x 1000 x 500 mm"),
                   QStringLiteral("pięć półek, nośność 150 kg/półkę")};
        l.Symbol = QStringLiteral("REG-%1").arg(i + 1);
        l.jm = QStringLiteral("szt.");
        l.Cena = 100 + (i * 37 % 900) + 0.99;
        l.Ilosc = 1 + i % 7;
        l.VATst = QString::fromLatin1(rates[i % 5]);
        doc.AddItem(l);
    }
}

// Lays out one copy the way the print job does.
Recording LayOut(TDocument& doc)
{
    Canvas c(realMetrics());
    TReport00 job(doc);
    job.BeforePrint(c);
    c.beginPage();
    doc.PrintCopy(c, QString::fromUtf8("ORYGINAŁ"), false);
    job.AfterPrint(c);
    return c.takeRecording();
}

// The same pages drawn bare: every text at its place in its font, every line
// and rectangle, no playback machinery.
void BarePdf(const Recording& rec, const QString& path)
{
    QPdfWriter pdf(path);
    pdf.setResolution(1200);
    const double k = 1200 / 25.4;
    QPainter p;
    for (size_t n = 0; n < rec.pages.size(); ++n) {
        const Page& page = rec.pages[n];
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        if (n == 0)
            p.begin(&pdf);
        else
            pdf.newPage();
        for (const Op& op : page.ops) {
            if (const auto* t = std::get_if<TextOp>(&op)) {
                const int count = rec.pageCount();
                p.setFont(qfontFor(t->font));
                p.drawText(QPointF(resolvedLeft(*t, *realMetrics(), int(n) + 1, count) * k, t->y * k),
                           resolveMacros(t->text, int(n) + 1, count));
            } else if (const auto* l = std::get_if<LineOp>(&op)) {
                p.setPen(QPen(l->pen.color, l->pen.width * k));
                p.drawLine(QPointF(l->from.x() * k, l->from.y() * k), QPointF(l->to.x() * k, l->to.y() * k));
            } else if (const auto* s = std::get_if<ShapeOp>(&op)) {
                const QRectF r(s->rect.x() * k, s->rect.y() * k, s->rect.width() * k, s->rect.height() * k);
                if (s->filled)
                    p.fillRect(r, s->brush.color);
                if (s->framed) {
                    p.setPen(QPen(s->pen.color, s->pen.width * k));
                    p.drawRect(r);
                }
            }
        }
    }
    p.end();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int lines = BenchIntOption(args, QStringLiteral("--lines"), 300);
    const int runs = BenchIntOption(args, QStringLiteral("--runs"), 5);
    QTemporaryDir dir;
    const QString data = QDir(dir.path()).filePath(QStringLiteral("dane"));
    db::createDataFile(data);
    TSetup settings(QDir(dir.path()).filePath(QStringLiteral("QWIL.INI")));
    Setup = &settings;
    ui::Clock::setFixed(QDate(2026, 3, 10));
    db::Database::main().open(data);
    WriteStandardLayouts(db::Database::main());

    TDocument doc;
    FillInvoice(doc, lines);
    PdfRunTimes t;
    QString error;
    const bool written = TimePdfRuns(
        runs, dir.path(), [&doc] { return LayOut(doc); }, BarePdf, t, error);
    db::Database::main().closeAll();
    Setup = nullptr;
    if (!written) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("invoice of %d lines with three-line names, %d pages, median of %d runs\n", lines, t.pages, runs);
    std::printf("lay out (layout, table, summary) : %7.3f s\n", t.record);
    std::printf("write PDF                        : %7.3f s  (%lld bytes)\n", t.pdf, t.pdfBytes);
    std::printf("lay out + PDF                    : %7.3f s\n", t.record + t.pdf);
    std::printf("bare QPdfWriter drawing          : %7.3f s  (%lld bytes)\n", t.bare, t.bareBytes);
    std::printf("PDF output / bare                : %7.2fx\n", t.pdf / t.bare);
    std::printf("lay out + PDF / bare             : %7.2fx\n", (t.record + t.pdf) / t.bare);
    return 0;
}
