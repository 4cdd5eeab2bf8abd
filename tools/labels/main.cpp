// qwil-labels FILE.pdf: a sheet of address labels of sample customers, printed
// by the customer file's label run on the default label geometry, starting
// at the second column of the first row, for a printer that cannot print on
// 4 mm at each side of the sheet.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/report/Canvas.h"
#include "platform/report/Playback.h"
#include "printing/reports/AddressLabels.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "tools/ToolUsage.h"

namespace {

// One customer's address, as UTF-8 text.
struct Sample
{
    const char* name;
    const char* prefix;
    const char* street;
    const char* zip;
    const char* town;
};

// Ten customers, inserted in order with codes 1 to 10.
const Sample kCustomers[] = {
    {"Przedsiębiorstwo Handlowe „Żuraw” Sp. z o.o.", "ul.", "Świętokrzyska 12/4", "00-916", "Warszawa"},
    {"Łódzka Spółdzielnia Mleczarska", "al.", "Piłsudskiego 135", "92-318", "Łódź"},
    {"Gęśla i Syn s.c.", "ul.", "Źródlana 7", "31-523", "Kraków"},
    {"Zakład Usług Ślusarskich Józef Małecki", "os.", "Jagiellońskie 22", "61-229", "Poznań"},
    {"Hurtownia Ogrodnicza „Róża”", "ul.", "Kwiatowa 3", "80-180", "Gdańsk"},
    {"Biuro Rachunkowe Bożena Kędzierska", "pl.", "Grunwaldzki 8", "50-384", "Wrocław"},
    {"Pracownia Stolarska Dąb", "ul.", "Leśna 41", "15-001", "Białystok"},
    {"Apteka pod Złotym Lwem", "ul.", "Rynek 1", "20-111", "Lublin"},
    {"Szkoła Podstawowa nr 5", "ul.", "Szkolna 5", "25-002", "Kielce"},
    {"Auto-Serwis Mirosław Żak", "ul.", "Mechaników 17", "40-005", "Katowice"},
};

} // namespace

namespace {
const char* const kUsage = "Użycie: qwil-labels <plik.pdf>\n"
                           "Drukuje do pliku PDF arkusz etykiet adresowych przykładowych kontrahentów.\n";
}

int main(int argc, char** argv)
{
    if (tool::AskedForHelp(argc, argv))
        return tool::Help(kUsage);
    // Set before the QGuiApplication is built, so no display is needed; a platform chosen by the
    // caller stays.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2 || tool::HasUnknownOption(argc, argv))
        return tool::WrongUse(kUsage);
    // The temporary data folder lives until main returns, after the database is closed and the PDF
    // written.
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("dane"));
    db::createDataFile(folder);
    db::Database::main().open(folder);
    // Pre-incremented, so the first customer gets Kod_fi 1 and Symbol "K1".
    int kod = 0;
    for (const Sample& s : kCustomers) {
        db::Query q(QStringLiteral("insert into FIRMY (Kod_fi, Symbol, Adr_nazwa, Adr_prefix, Adr_ulica, Adr_kod, "
                                   "Adr_poczta) values (:k, :s, :n, :p, :u, :z, :t)"));
        q.setParam(QStringLiteral("k"), ++kod);
        q.setParam(QStringLiteral("s"), QStringLiteral("K%1").arg(kod));
        q.setParam(QStringLiteral("n"), QString::fromUtf8(s.name));
        q.setParam(QStringLiteral("p"), QString::fromUtf8(s.prefix));
        q.setParam(QStringLiteral("u"), QString::fromUtf8(s.street));
        q.setParam(QStringLiteral("z"), QString::fromUtf8(s.zip));
        q.setParam(QStringLiteral("t"), QString::fromUtf8(s.town));
        q.exec();
        // Each customer also gets a row in FirmyZnacz for OperatorNo 1, next to its FIRMY row.
        db::Query m(QStringLiteral("insert into FirmyZnacz (OperatorNo, Kod_Fi) values (1, :k)"));
        m.setParam(QStringLiteral("k"), kod);
        m.exec();
    }

    TRep_Naklejki job;
    // Printing starts at column 2 of row 1, so the first label place on the sheet stays empty.
    job.StartColumn = 2;
    job.StartRow = 1;
    // The column count comes from the job's LabelLength and the A4 width.
    job.Columns = LabelColumnsOnA4(job.LabelLength);
    report::Canvas canvas(report::realMetrics());
    // 4 mm on each side of the sheet is marked as unprintable before BeforePrint lays out the
    // labels.
    canvas.setUnprintable(QMarginsF(4, 4, 4, 4));
    job.BeforePrint(canvas);
    canvas.beginPage();
    // PrintPage reports through more whether another page follows; each such page is started
    // before the next call.
    while (job.PrintPage(canvas).more)
        canvas.newPage();
    job.AfterPrint(canvas);
    // The database is closed before writing, as the canvas recording already holds every page.
    db::Database::main().closeAll();

    QString error;
    // takeRecording moves the pages out of the canvas; the metrics are taken again from
    // realMetrics.
    if (!report::writePdf(canvas.takeRecording(), QString::fromLocal8Bit(argv[1]), *report::realMetrics(), &error,
                          QStringLiteral("Naklejki adresowe"))) {
        // The error text from writePdf goes to standard error and the exit code is 1.
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
