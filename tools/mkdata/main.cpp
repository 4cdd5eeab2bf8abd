// qwil-mkdata <folder>: makes a prepared data folder (the data file with every
// table and the rows an installation ships). An existing data file is kept.
#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() != 2 || args[1].startsWith(QLatin1Char('-'))) {
        err << "Użycie: qwil-mkdata <folder danych>\n";
        return 2;
    }
    const QString folder = QDir(args[1]).absolutePath();
    try {
        db::createDataFile(folder);
    } catch (const db::DbError& e) {
        err << e.message() << "\n";
        return 1;
    }
    out << "Utworzono plik danych " << QDir::toNativeSeparators(db::Database::dataFilePath(folder)) << "\n";
    return 0;
}
