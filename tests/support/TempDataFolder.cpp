/*
 * Creates a data file in the "dane" subfolder of a temporary directory and can open the program's
 * main connection on it. openConnection adds further connections on the same file.
 */
#include "TempDataFolder.h"

#include "platform/db/Schema.h"

#include <QDir>

TempDataFolder::TempDataFolder(bool openMain)
{
    if (!dir_.isValid())
        throw db::DbError(QStringLiteral("Nie można utworzyć folderu tymczasowego."));
    db::createDataFile(path());
    if (openMain) {
        db::Database::main().open(path());
        openedMain_ = true;
    }
}

TempDataFolder::~TempDataFolder()
{
    // Closes only what this object opened, and only while main still uses this folder, so a test
    // that reopened main elsewhere keeps it.
    if (openedMain_ && db::Database::main().folder() == path())
        db::Database::main().closeAll();
}

QString TempDataFolder::path() const { return QDir(dir_.path()).filePath(QStringLiteral("dane")); }

QString TempDataFolder::filePath() const { return db::Database::dataFilePath(path()); }

std::unique_ptr<db::Database> TempDataFolder::openConnection(const QString& name) const
{
    auto d = std::make_unique<db::Database>(name);
    d->open(path());
    return d;
}
