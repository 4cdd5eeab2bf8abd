// qwil-mkdata <folder> [--ini <file>]: makes a prepared data folder (the data
// file with every table and the rows an installation ships: the home
// currency, the standard print layouts and the default numbering series,
// which name them). With --ini it also writes the installation's QWIL.INI
// naming that folder and those series, unless the file already exists. An
// existing data file is never overwritten.
#include "documents/numbering/DefaultSeries.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/ini/IniFile.h"
#include "printing/layout/StandardLayouts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "tools/ToolUsage.h"

namespace {

// Writes a new installation INI. It stores the data path, a backup path, the default currency as
// number and symbol, one Numeracja key per seeded series, and three lists (payment forms, VAT
// rates, units) under keys H0, H1, and so on.
void writeInstallationIni(const QString& iniPath, const QString& folder,
                          const QList<QPair<QString, int>>& series)
{
    IniFile ini(iniPath);
    // Every write below is made while this scope object is alive; it goes away only when the
    // function returns, after the last list is written.
    IniUpdateScope batch(ini);
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Data_path"), folder);
    // The backup folder is "kopie" beside the INI file, not inside the data folder; for an INI at
    // /srv/qwil/QWIL.INI it is /srv/qwil/kopie.
    ini.WriteString(QStringLiteral("Database"), QStringLiteral("Backup_path"),
                    QDir(QFileInfo(iniPath).absolutePath()).filePath(QStringLiteral("kopie")));
    // The currency is written twice, as number 1 under DefaultWaluta and as the symbol PLN under
    // DefWalutaStr.
    ini.WriteInteger(QStringLiteral("Global"), QStringLiteral("DefaultWaluta"), 1);
    ini.WriteString(QStringLiteral("Global"), QStringLiteral("DefWalutaStr"), QStringLiteral("PLN"));
    // Each pair returned by the seeding becomes one key: the pair's first part is the key name and
    // its second is the integer value.
    for (const auto& s : series)
        ini.WriteInteger(QStringLiteral("Numeracja"), s.first, s.second);
    const QStringList payments = {QStringLiteral("gotówka"), QStringLiteral("przelew"),
                                  QStringLiteral("karta płatnicza"), QStringLiteral("za pobraniem")};
    // Keys are numbered from zero in list order, so "gotówka" is H0 and "za pobraniem" is H3.
    for (int i = 0; i < payments.size(); ++i)
        ini.WriteString(QStringLiteral("Platnosc"), QStringLiteral("H%1").arg(i), payments[i]);
    // The rates are written as text because the list mixes numbers with "zw".
    const QStringList rates = {QStringLiteral("23"), QStringLiteral("8"), QStringLiteral("5"),
                               QStringLiteral("0"), QStringLiteral("zw")};
    for (int i = 0; i < rates.size(); ++i)
        ini.WriteString(QStringLiteral("VATst"), QStringLiteral("H%1").arg(i), rates[i]);
    const QStringList units = {QStringLiteral("szt."), QStringLiteral("kg"), QStringLiteral("m"),
                               QStringLiteral("l"), QStringLiteral("godz."), QStringLiteral("usł.")};
    for (int i = 0; i < units.size(); ++i)
        ini.WriteString(QStringLiteral("jm"), QStringLiteral("H%1").arg(i), units[i]);
}

} // namespace

namespace {
const char* const kUsage =
    "Użycie: qwil-mkdata <folder danych> [--ini <plik QWIL.INI>]\n"
    "Zakłada przygotowany folder danych (tabele, waluta krajowa, standardowe układy\n"
    "wydruku, domyślne serie numeracji); z --ini zapisuje też plik INI wskazujący ten\n"
    "folder, o ile go jeszcze nie ma. Istniejącego pliku danych nie nadpisuje.\n";
}

int main(int argc, char** argv)
{
    if (tool::AskedForHelp(argc, argv))
        return tool::Help(kUsage);
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    // Drops the program name, so args holds only what the user typed.
    QStringList args = app.arguments();
    args.removeFirst();
    QString iniPath;
    // indexOf finds only the first "--ini"; any later one stays in args and makes the count check
    // below fail.
    const int iniAt = args.indexOf(QStringLiteral("--ini"));
    if (iniAt >= 0) {
        // "--ini" as the last argument, with no file after it, is wrong use.
        if (iniAt + 1 >= args.size()) {
            return tool::WrongUse(kUsage);
        }
        // The path is made absolute against the working directory before anything is created.
        iniPath = QFileInfo(args[iniAt + 1]).absoluteFilePath();
        // Removes the option and its value, leaving only the folder argument.
        args.remove(iniAt, 2);
    }
    // Exactly one argument must remain, and it must not start with '-'; for example "a b" or "-x"
    // both end in wrong use.
    if (args.size() != 1 || args[0].startsWith(QLatin1Char('-'))) {
        return tool::WrongUse(kUsage);
    }
    // The folder is made absolute, so the INI names it the same way whatever the later working
    // directory.
    const QString folder = QDir(args[0]).absolutePath();
    try {
        // The order matters: the file is created, then opened, then filled. The series seeded last
        // return the names and numbers that the INI needs.
        db::createDataFile(folder);
        db::Database conn(QStringLiteral("QWIL_MKDATA"));
        conn.open(folder);
        WriteStandardLayouts(conn);
        const auto series = SeedDefaultNumberingSeries(conn);
        // The connection is closed before the INI is written, so the data file is complete by
        // then.
        conn.closeAll();
        // An empty iniPath means "--ini" was not given; an existing INI file is left as it is.
        if (!iniPath.isEmpty() && !QFileInfo::exists(iniPath)) {
            writeInstallationIni(iniPath, folder, series);
            out << "Zapisano plik ustawień " << QDir::toNativeSeparators(iniPath) << "\n";
        }
    } catch (const db::DbError& e) {
        err << e.message() << "\n";
        return 1;
    }
    // Printed only when every step above succeeded.
    out << "Utworzono plik danych " << QDir::toNativeSeparators(db::Database::dataFilePath(folder)) << "\n";
    return 0;
}
