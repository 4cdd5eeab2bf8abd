// Making a new data file: the schema and the rows an installation ships.
#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace db {

namespace {

// Runs one SQL text through sqlite3_exec and turns any failure into a DbError. The detail is the
// engine's own message, or the generic text for the code when the engine gave none. err is freed
// before the throw, because sqlite3_exec allocates it.
void run(sqlite3* h, const QString& sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString detail = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        throw DbError(QStringLiteral("Nie można utworzyć pliku danych: %1").arg(detail), rc, detail);
    }
}

} // namespace

void createDataFile(const QString& folder)
{
    const QString native = QDir::toNativeSeparators(folder);
    if (folder.trimmed().isEmpty())
        throw DbError(QStringLiteral("Nie podano folderu danych."));
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be made
    // stops here.
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("Nie można utworzyć folderu danych \"%1\".").arg(native));
    const QString path = Database::dataFilePath(folder);
    // An existing data file is never overwritten. The caller must pick an empty folder or remove
    // the file first.
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("W folderze \"%1\" jest już plik danych %2; nie zostanie nadpisany.")
                          .arg(native, Database::dataFileName()));

    // Built under a temporary name and renamed at the end, so that a failure
    // never leaves a half-made data file behind.
    const QString temp = path + QStringLiteral(".new");
    // Clears a temporary file left by an earlier failed run, so that the open below starts from an
    // empty file.
    QFile::remove(temp);
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(temp).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is closed
        // before the throw.
        sqlite3_close_v2(h);
        throw DbError(QStringLiteral("Nie można utworzyć pliku danych w folderze \"%1\".").arg(native), rc);
    }
    try {
        sqlite3_extended_result_codes(h, 1);
        // The collations and functions are registered before the DDL runs, since SQLite rejects a
        // CREATE that names a collation it does not know.
        Database::registerCollations(h);
        run(h, QStringLiteral("PRAGMA foreign_keys=ON"));
        // All DDL and the starting rows go into one transaction, so the temporary file holds
        // either the whole schema or nothing.
        run(h, QStringLiteral("BEGIN"));
        for (const QString& stmt : Schema::ddl())
            run(h, stmt);
        // The currency row goes in before the WalutaTabela row, which names WALUTANO 1. With
        // foreign_keys on, that order keeps such a reference valid.
        run(h, QStringLiteral("INSERT INTO \"Waluta\" (WALUTANO, SYMBOL, MNOZNIK, NAZWA) "
                              "VALUES (1, 'PLN', 1, 'Polski złoty')"));
        run(h, QStringLiteral("INSERT INTO \"WalutaTabela\" (WALUTATABELANO, WALUTANO, NAZWA) "
                              "VALUES (1, 1, 'Polski złoty')"));
        run(h, QStringLiteral("COMMIT"));
        // WAL is switched on only after COMMIT, because the journal mode cannot be changed to WAL
        // inside an open transaction.
        run(h, QStringLiteral("PRAGMA journal_mode=WAL"));
    } catch (...) {
        // On any failure the connection is closed and the temporary file and its -wal and -shm
        // side files are deleted. The error is then rethrown unchanged.
        sqlite3_close_v2(h);
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-wal"));
        QFile::remove(temp + QStringLiteral("-shm"));
        throw;
    }
    sqlite3_close_v2(h);   // the last connection checkpoints and removes the -wal file
    QFile::remove(temp + QStringLiteral("-wal"));
    QFile::remove(temp + QStringLiteral("-shm"));
    // QFile::rename does not replace an existing target. If another file appeared at path
    // meanwhile, the rename fails and the temporary file is dropped.
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        throw DbError(QStringLiteral("Nie można utworzyć pliku danych w folderze \"%1\".").arg(native));
    }
}

} // namespace db
