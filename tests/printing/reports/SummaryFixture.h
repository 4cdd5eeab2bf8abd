#pragma once
// A data folder of sales documents for the sales summaries: customers,
// documents with lines of chosen goods, their stored totals as the document
// model gives them, and a run of a summary kind recorded with fake metrics.
#include "documents/sales/TDocument.h"
#include "platform/report/Metrics.h"
#include "platform/report/ReportDialogs.h"
#include "platform/report/ReportSystem.h"
#include "printing/DoReport.h"
#include "printing/reports/SummaryLayout.h"

#include "tests/printing/PrintQString.h"
#include "tests/printing/reports/SalesDocuments.h"

#include "support/FixedClock.h"
#include "support/NextModal.h"
#include "support/ReportToFile.h"
#include "support/SetupScope.h"
#include "support/SqlHelpers.h"
#include "support/TempDataFolder.h"

#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include <vector>

using SumLine = SaleLine;

struct SumDoc
{
    QDate date;
    std::vector<SumLine> lines;
    int payer = 1;
    int korektaNo = 0;
    const char* waluta = "";
    bool cenyNetto = true;
    bool proForma = false;
    bool vat = true;
    bool userType = false;
    bool paid = false;
    int platnoscForma = 0;
    int series = 1;
};

inline QString summarySettings(bool sumVatPoz)
{
    return QStringLiteral("[Global]\nZaokraglajNettoJednZBrutto=0\nSumVATPoz=%1\nPrintMarginLeft=10\n"
                          "PrintMarginTop=10\nPrintMarginRight=10\nPrintMarginBottom=10\n")
        .arg(sumVatPoz ? 1 : 0);
}

// The vertical cell lines of the first header row.
inline std::set<double> headerEdges(const report::Page& p, double top)
{
    std::set<double> xs;
    for (const report::LineOp* l : p.lines())
        if (l->from.x() == l->to.x() && qAbs(l->from.y() - top) < 0.01)
            xs.insert(std::round(l->from.x() * 100) / 100);
    return xs;
}

// Nothing but the footer itself on or below the footer's line.
inline void expectFooterClear(const report::Recording& r)
{
    for (const report::Page& p : r.pages) {
        double footerTop = 1e9;
        for (const report::TextOp* t : p.texts())
            if (t->text.startsWith(QStringLiteral("DRUK: ")))
                footerTop = t->y - 0.3 * t->font.size;
        ASSERT_LT(footerTop, 1e9);
        for (const report::TextOp* t : p.texts())
            if (!t->text.startsWith(QStringLiteral("DRUK: ")) && !t->text.startsWith(QStringLiteral("Strona: "))) {
                EXPECT_LE(t->y + 0.1 * t->font.size, footerTop + 1e-6) << qPrintable(t->text);
            }
        for (const report::LineOp* l : p.lines())
            if (l->from.y() != l->to.y() || qAbs(l->from.y() - footerTop) > 0.01) {
                EXPECT_LE(std::max(l->from.y(), l->to.y()), footerTop + 1e-6);
            }
    }
}

class SummaryFixture : public ::testing::Test
{
protected:
    explicit SummaryFixture(bool sumVatPoz = false) : setup(summarySettings(sumVatPoz)), clock(QDate(2026, 12, 14))
    {
        addCustomer(1, "ALFA");
        addCustomer(2, "BETA", true);
        addCustomer(3, "ALFA");   // another customer with the same symbol
        rs.setMetrics(std::make_shared<report::FakeMetrics>());
        report::ReportSystem::setPrinterProvider([] { return std::unique_ptr<QPrinter>(); });
    }
    ~SummaryFixture() override { report::ReportSystem::setPrinterProvider(nullptr); }

    static void addCustomer(int kod, const char* symbol, bool blocked = false)
    {
        SqlHelpers::exec(QStringLiteral("INSERT INTO FIRMY (Kod_fi, Symbol, Adr_nazwa, Blokada) VALUES (:k, :s, :s, :b)"),
                         {{"k", kod}, {"s", QString::fromUtf8(symbol)}, {"b", blocked}});
    }

    int addDoc(const SumDoc& d)
    {
        const int no = ++lastNo;
        StoreSale({.no = no, .numer = no,
                   .numerStr = QStringLiteral("%1 %2/2026").arg(d.korektaNo != 0 ? "KOR" : "FV").arg(no),
                   .date = d.date, .payer = d.payer, .receiver = d.payer, .dataSprz = d.date,
                   .platnoscData = d.date.addDays(14), .proForma = d.proForma, .vat = d.vat, .korektaNo = d.korektaNo,
                   .userType = d.userType, .paid = d.paid, .platnoscForma = d.platnoscForma, .cenyNetto = d.cenyNetto,
                   .series = d.series, .waluta = QString::fromUtf8(d.waluta)},
                  d.lines);
        return no;
    }

    // A document's totals as the document model loads them, a correction's
    // less those of the document it corrects.
    static MoneyGrosze modelTotals(int documentNo)
    {
        TDocument doc;
        doc.LoadFromTable(documentNo);
        MoneyGrosze m = MoneyGrosze::fromTotals(doc.TotalNet(), doc.TotalVAT(), doc.TotalGross());
        const int base = SqlHelpers::value(QStringLiteral("select KorektaNo from FAKTURA where DocumentNo = :n"),
                                           {{"n", documentNo}})
                             .toInt();
        if (base != 0) {
            TDocument b;
            b.LoadFromTable(base);
            m.subtract(MoneyGrosze::fromTotals(b.TotalNet(), b.TotalVAT(), b.TotalGross()));
        }
        return m;
    }

    // Answers the next set-up dialog with the PDF file destination.
    void answerSetupWithFile() { NextReportToFile(dir.filePath(QStringLiteral("wydruk.pdf"))); }
    // Runs a summary kind to a PDF file and returns its recording.
    const report::Recording& print(int kind, const SummaryRequest& request = {})
    {
        SetSummaryRequest(request);
        answerSetupWithFile();
        EXPECT_TRUE(DoReport(nullptr, kind, rs));
        return rs.lastRecording();
    }

    // The texts of a page, trimmed, in reading order (top to bottom, left to right).
    static std::vector<const report::TextOp*> ordered(const report::Page& p)
    {
        std::vector<const report::TextOp*> t;
        for (const report::TextOp* op : p.texts())
            if (!op->text.trimmed().isEmpty())
                t.push_back(op);
        std::stable_sort(t.begin(), t.end(), [](auto* a, auto* b) {
            return qAbs(a->y - b->y) > 0.01 ? a->y < b->y : a->x < b->x;
        });
        return t;
    }
    // A printed text trimmed, its no-break spaces as plain ones.
    static QString plain(QString s) { return s.replace(QChar(0x00A0), QLatin1Char(' ')).trimmed(); }
    // Each printed line of the page as its texts joined by " | ".
    static QStringList lines(const report::Page& p)
    {
        QStringList out;
        double y = -1;
        for (const report::TextOp* t : ordered(p)) {
            if (out.isEmpty() || qAbs(t->y - y) > 0.01) {
                out << plain(t->text);
                y = t->y;
            } else {
                out.last() += QStringLiteral(" | ") + plain(t->text);
            }
        }
        return out;
    }
    static QStringList allLines(const report::Recording& r)
    {
        QStringList out;
        for (const report::Page& p : r.pages)
            out << lines(p);
        return out;
    }
    // The line starting with `start` (empty when none).
    static QString lineStarting(const QStringList& lines, const QString& start)
    {
        for (const QString& l : lines)
            if (l.startsWith(start))
                return l;
        return {};
    }

    SetupScope setup;
    FixedClock clock;
    TempDataFolder folder;
    report::ReportSystem rs;
    QTemporaryDir dir;
    int lastNo = 0;
};
