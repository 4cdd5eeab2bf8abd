// qwil-summaries <file.pdf>: the document list of a sample month (November
// 2026: invoices, bills, a correction, a euro invoice, paid and unpaid) on a
// data folder of its own, printed with the real fonts to the PDF file. The
// day is fixed so the printout does not change.
#include "core/startup/TSetup.h"
#include "documents/sales/TDocument.h"
#include "documents/sales/TSpecItem.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/report/Metrics.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/Clock.h"
#include "printing/reports/DocListReport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

#include "tools/ToolUsage.h"

namespace {

// Binds each map entry as a named parameter, with the key written without its colon, and then runs
// the statement.
void exec(const QString& sql, const QVariantMap& params = {})
{
    db::Query q;
    q.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.exec();
}

// One item: index, symbol, price, quantity and VAT rate as text.
struct Line
{
    const char* indeks;
    const char* symbol;
    double cena, ilosc;
    const char* rate;
};

// Builds a TDocument only to get its totals and per-line amounts, then inserts the FAKTURA row and
// one FAKSPEC row per item. The same number fills DocumentNo and Numer, and the payer is also the
// recipient. Payment is due 14 days after the date. Returns the number it was given.
int addDoc(int no, const QDate& date, int payer, const std::vector<Line>& lines, bool vat = true, int korektaNo = 0,
           const char* waluta = "", bool paid = false)
{
    TDocument doc;
    for (const Line& l : lines) {
        TSpecItem line;
        line.Indeks = QString::fromUtf8(l.indeks);
        line.Symbol = QString::fromUtf8(l.symbol);
        line.Cena = l.cena;
        line.Ilosc = l.ilosc;
        line.VATst = QString::fromUtf8(l.rate);
        doc.AddItem(line);
    }
    // A non-zero korektaNo makes the document a correction. Its number starts with "KOR" even when
    // vat is false; otherwise it starts with "FV" or "R", so document 3 with VAT is "FV
    // 3/11/2026".
    const bool kor = korektaNo != 0;
    const QString numer = QStringLiteral("%1 %2/11/2026").arg(kor ? "KOR" : vat ? "FV" : "R").arg(no);
    exec(QStringLiteral("INSERT INTO FAKTURA (DocumentNo, Numer, NumerStr, PlatnikNo, OdbiorcaNo, DataWyst, DataSprz, "
                        "PlatnoscData, ProForma, VAT, Korekta, KorektaNo, ZaplataCalosc, CenyNetto, RabatOdCeny, "
                        "TotalNetto, TotalVAT, TotalBrutto, NumerStylNo, Waluta) VALUES (:n, :n, :s, :p, :p, :d, :d, "
                        ":pd, 0, :v, :k, :kn, :z, 1, 1, :tn, :tv, :tb, 1, :w)"),
         {{"n", no}, {"s", numer}, {"p", payer}, {"d", date}, {"pd", date.addDays(14)}, {"v", vat}, {"k", kor},
          {"kn", korektaNo}, {"z", paid}, {"tn", doc.TotalNet()}, {"tv", doc.TotalVAT()}, {"tb", doc.TotalGross()},
          {"w", QString::fromUtf8(waluta)}});
    // Positions are numbered from 1, in the order the items were added.
    int pos = 0;
    for (const auto& line : doc.Items)
        exec(QStringLiteral("INSERT INTO FAKSPEC (DocumentNo, PozycjaNo, CzyVAT, Indeks, Symbol, Cena, Ilosc, Rabat, "
                            "VATst, Netto, VAT) VALUES (:n, :p, 1, :ix, :sy, :ce, :i, 0, :v, :ne, :va)"),
             {{"n", no}, {"p", ++pos}, {"ix", QString(line->Indeks)}, {"sy", QString(line->Symbol)},
              {"ce", line->Cena}, {"i", line->Ilosc}, {"v", QString(line->VATst)}, {"ne", line->GetNet()},
              {"va", line->GetGross() - line->GetNet()}});
    return no;
}

} // namespace

namespace {
const char* const kUsage =
    "Użycie: qwil-summaries <plik.pdf>\n"
    "Drukuje do pliku PDF zestawienie dokumentów przykładowego miesiąca (listopad 2026)\n"
    "z własnego folderu danych.\n";
}

int main(int argc, char** argv)
{
    if (tool::AskedForHelp(argc, argv))
        return tool::Help(kUsage);
    QApplication app(argc, argv);
    if (argc != 2 || tool::HasUnknownOption(argc, argv))
        return tool::WrongUse(kUsage);
    // A relative file name is resolved against the working directory.
    const QString pdf = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1]));
    // Fixes "today", so the printout does not change between runs.
    ui::Clock::setFixed(QDate(2026, 12, 1));
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("dane"));
    db::createDataFile(folder);
    db::Database::main().open(folder);
    // The global setup is created after the data folder is opened.
    TSetup::CreateGlobal();

    // Style 1 is the one every FAKTURA row refers to through NumerStylNo.
    exec(QStringLiteral("INSERT INTO NumeracjaStyl (NumerStylNo, Nazwa) VALUES (1, 'Faktury')"));
    const char* customers[] = {"ŻUREK", "KOWALSKI", "ŁĄKA SP. Z O.O.", "HURTOWNIA ŚWIT", "BIURO RACHUNKOWE DĘBOWSKA",
                               "NOWAK"};
    // Six customers with Kod_fi 1 to 6, each with its name also used as its symbol. The payer 1 +
    // no % 6 always falls in that range.
    for (int i = 0; i < 6; ++i)
        exec(QStringLiteral("INSERT INTO FIRMY (Kod_fi, Symbol, Adr_nazwa) VALUES (:k, :s, :s)"),
             {{"k", i + 1}, {"s", QString::fromUtf8(customers[i])}});

    const std::vector<Line> goods = {{"LP-01", "LAMPA BIURKOWA", 149.99, 2, "23"},
                                     {"MT-02", "MŁOTEK 500 G", 39.5, 5, "23"},
                                     {"KS-10", "KSIĄŻKA", 59.9, 3, "5"},
                                     {"US-01", "USŁUGA MONTAŻU", 350, 1, "8"}};
    int no = 0;
    // Saturdays and Sundays (dayOfWeek 6 and 7) are skipped. November 2026 starts on a Sunday, so
    // days 2 to 28 give 20 documents, numbered 1 to 20.
    for (int day = 2; day <= 28; day += 1) {
        if (QDate(2026, 11, day).dayOfWeek() > 5)
            continue;
        ++no;
        // Two goods in a row, chosen by no % 4. Document 1 gets MT-02 and KS-10, and its first
        // quantity is raised by 1 % 3, from 5 to 6.
        std::vector<Line> lines = {goods[size_t(no % 4)], goods[size_t((no + 1) % 4)]};
        lines[0].ilosc += no % 3;
        // Every fifth document (5, 10, 15, 20) is a bill without VAT; those with no % 3 == 0 are
        // marked paid.
        addDoc(no, QDate(2026, 11, day), 1 + no % 6, lines, no % 5 != 0, 0, "", no % 3 == 0);
    }
    // A correction lowering the first invoice, and a euro invoice.
    addDoc(++no, QDate(2026, 11, 27), 1 + 1 % 6, {{"MT-02", "MŁOTEK 500 G", 39.5, 3, "23"}}, true, 1);
    // The paid euro invoice is number 22, the last, for customer 4.
    addDoc(++no, QDate(2026, 11, 30), 4, {{"US-01", "USŁUGA MONTAŻU", 120, 2, "23"}}, true, 0, "EUR", true);

    // The filter covers the whole of November, and both dates are also given as text.
    SummaryRequest request;
    request.Filter.dataOd = QDate(2026, 11, 1);
    request.Filter.dataDo = QDate(2026, 11, 30);
    request.Filter.dataOdText = QStringLiteral("01.11.2026");
    request.Filter.dataDoText = QStringLiteral("30.11.2026");
    SetSummaryRequest(request);

    // Real font metrics, no setup dialog, and output to the PDF file named above.
    report::ReportSystem rs;
    rs.setMetrics(report::realMetrics());
    rs.allowSetup = false;
    rs.defaultDest = report::Destination::File;
    rs.outputFileName = pdf;
    // The three callbacks capture run by reference, so run must outlive execute.
    DocListRun run;
    rs.onBeforePrint = [&run](report::Canvas& c) { run.BeforePrintDocList(c); };
    rs.onPrintPage = [&run](report::Canvas& c) { return run.PrintPageDocList(c); };
    rs.onAfterPrint = [&run](report::Canvas& c) { run.AfterPrintDocList(c); };
    // A failed print writes the error and exits with code 1.
    if (!rs.execute()) {
        std::fprintf(stderr, "printing failed: %s\n", qPrintable(rs.lastError()));
        return 1;
    }
    db::Database::main().closeAll();
    // Reports the number of the last document, which is also the document count (22), and the page
    // count of the recording.
    std::printf("%s: %d documents, %d pages\n", qPrintable(pdf), no, rs.lastRecording().pageCount());
    return 0;
}
