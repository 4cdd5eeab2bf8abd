// qwil-cashdesk-doc <folder>: on a small made-up data folder, draws the cash
// desk window into cash-desk.png, the cash document editor correcting a
// document into cash-document.png, and prints the daily cash report 2 into
// cash-report.pdf. Run it with QT_QPA_PLATFORM=offscreen; no data of the
// user is read.
#include "core/startup/TSetup.h"
#include "payments/cashdesk/CashReportPrint.h"
#include "payments/cashdesk/CashReports.h"
#include "payments/cashdesk/TfrmDokKasowy.h"
#include "payments/cashdesk/TfrmKasa.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/report/Canvas.h"
#include "platform/report/Metrics.h"
#include "platform/report/Playback.h"
#include "platform/ui/Clock.h"
#include "platform/ui/PolishLanguage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "tools/ToolUsage.h"

namespace {

// Binds each map entry to the named parameter of the same key (written as :key in the SQL) and
// runs the statement on the main database, so that database must already be open.
void exec(const QString& sql, const QVariantMap& params = {})
{
    db::Query q(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.exec();
}

} // namespace

namespace {
const char* const kUsage =
    "Użycie: qwil-cashdesk-doc <folder>\n"
    "Na zmyślonym folderze danych rysuje okno kasy i okno dokumentu kasowego\n"
    "(cash-desk.png, cash-document.png) i drukuje raport kasowy do cash-report.pdf.\n";
}

int main(int argc, char** argv)
{
    if (tool::AskedForHelp(argc, argv))
        return tool::Help(kUsage);
    QApplication app(argc, argv);
    ui::usePolishLanguage(app);
    if (argc != 2 || tool::HasUnknownOption(argc, argv))
        return tool::WrongUse(kUsage);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir tmp;
    const QString data = QDir(tmp.path()).filePath(QStringLiteral("dane"));
    db::createDataFile(data);
    const QString iniPath = QDir(tmp.path()).filePath(QStringLiteral("QWIL.INI"));
    // The global ::Setup points at this local setup until it is reset at the end of main, before
    // setup is destroyed.
    TSetup setup(iniPath);
    ::Setup = &setup;
    setup.Imie = QStringLiteral("Anna");
    setup.Nazwisko = QStringLiteral("Kasjerska");
    // The clock is fixed on 7 May 2026, the day of the last three documents.
    ui::Clock::setFixed(QDate(2026, 5, 7));
    db::Database::main().open(data);

    // Three firms with Kod_fi 1 to 3; each document's customer refers to one of them by that
    // number.
    exec(QStringLiteral("insert into FIRMY (Kod_fi, Symbol, Adr_nazwa, Aktywny, Odbiorca, Dostawca) values"
                        " (1, 'ŻABKA', 'Żabka Ślusarstwo i Usługi Remontowo-Budowlane Spółka z ograniczoną odpowiedzialnością',"
                        " 'T', 'T', 'T'),"
                        " (2, 'HURT-ŁÓDŹ', 'Hurtownia Łódź S.A.', 'T', 'F', 'T'),"
                        " (3, 'KOWALSKI', 'Jan Kowalski', 'T', 'T', 'F')"));
    // kp picks the KP series, otherwise KW; day is the day of May 2026.
    struct Doc { int day; bool kp; double kwota; int customer; const char* opis; };
    const Doc docs[] = {
        {5, true, 1230.00, 1, "Zapłata za fakturę FV 12/2026"}, {5, false, 245.60, 2, "Zakup materiałów biurowych"},
        {5, true, 99.99, 3, "Zaliczka na usługę"},               {6, true, 3075.00, 1, "Zapłata za fakturę FV 15/2026"},
        {6, false, 1500.00, 2, "Wypłata zaliczki dla dostawcy"}, {6, false, 87.45, 3, "Zwrot za paliwo"},
        {6, true, 410.00, 3, "Sprzedaż gotówkowa paragon 233"},  {7, false, 52.30, 2, "Opłata pocztowa"},
        {7, true, 1845.50, 1, "Zapłata za fakturę FV 18/2026\nczęść pierwsza"}};
    // numer counts all documents and becomes their Numer, while kp and kw number each series apart
    // to make NumerStr.
    int numer = 0, kp = 0, kw = 0;
    for (const Doc& d : docs) {
        // True once only: the first day-7 document comes when numer is 7, so the opening balance
        // and the reports are made from the seven documents of days 5 and 6.
        if (d.day == 7 && numer == 7) {
            // The last day stays unreported, as on a working desk.
            InsertOpeningBalance(db::Database::main(), 500);
            BuildCashReports(db::Database::main(), CashReportAuthor(setup.Imie, setup.Nazwisko));
        }
        ++numer;
        // Tracing the list, the fourth document is the third in the KP series, so its NumerStr is
        // "KP 3/05/2026".
        const int n = d.kp ? ++kp : ++kw;
        // Each document goes in with RaportNo and RaportPozNo set to -1.
        exec(QStringLiteral("insert into Kasa (Numer, DataWystawienia, Sporzadzil, KP, NumerKP, NumerKW, NumerStr,"
                            " Kwota, KontrahentNo, RaportNo, RaportPozNo) values (:n, :d, 'Anna Kasjerska', :kp,"
                            " '', '', :s, :k, :c, -1, -1)"),
             {{"n", numer}, {"d", QDate(2026, 5, d.day)}, {"kp", d.kp ? "T" : "F"},
              {"s", QStringLiteral("%1 %2/05/2026").arg(d.kp ? "KP" : "KW").arg(n)}, {"k", d.kwota}, {"c", d.customer}});
        // One position per document, with the document's whole amount; a description with a
        // newline keeps it in Opis.
        exec(QStringLiteral("insert into KasaSpec (Numer, PozycjaNo, Opis, Kwota) values (:n, 1, :o, :k)"),
             {{"n", numer}, {"o", QString::fromUtf8(d.opis)}, {"k", d.kwota}});
    }

    int rc = 0;
    {
        // Report number 2 is loaded from the reports built above; BeforePrint must run before the
        // first page begins.
        CashReportPrint print(LoadCashReport(db::Database::main(), 2));
        auto metrics = report::realMetrics();
        report::Canvas canvas(metrics);
        print.BeforePrint(canvas);
        canvas.beginPage();
        // PrintPage returning true means another page follows, so a new page is started for it.
        while (print.PrintPage(canvas))
            canvas.newPage();
        QString error;
        const QString pdf = QDir(out).filePath(QStringLiteral("cash-report.pdf"));
        // A failed PDF sets the exit code to 1 but the two window pictures are still drawn.
        if (!report::writePdf(canvas.recording(), pdf, *metrics, &error, QStringLiteral("Raport kasowy nr 2"))) {
            QTextStream(stderr) << error << '\n';
            rc = 1;
        }
    }
    {
        TfrmKasa desk;
        desk.cbZakres->setCurrentIndex(6);
        desk.show();
        // Lets the shown window lay out and fill its rows before rows are selected by index.
        QApplication::processEvents();
        // Rows 3 and 4 are each selected and marked, so the picture shows marked documents.
        for (int row : {3, 4}) {
            desk.SelectRow(row);
            desk.ToggleMark();
        }
        QApplication::processEvents();
        if (!desk.grab().save(QDir(out).filePath(QStringLiteral("cash-desk.png"))))
            rc = 1;
    }
    {
        // The last document, not yet in a report, as opened for correction.
        TfrmDokKasowy editor;
        // After the loop numer is 9, the last document inserted.
        editor.LoadDocument(numer);
        editor.show();
        QApplication::processEvents();
        if (!editor.grab().save(QDir(out).filePath(QStringLiteral("cash-document.png"))))
            rc = 1;
    }
    // Connections are closed and ::Setup cleared while setup still exists.
    db::Database::main().closeAll();
    ::Setup = nullptr;
    return rc;
}
