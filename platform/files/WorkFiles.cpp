/*
 * Names every work file the program makes in a data folder and tells such names apart from the
 * user's files. The lock, legacy mark and message names all extend the journal name, so the one
 * prefix test on the journal name in IsWorkFile covers all three.
 */
#include "platform/files/WorkFiles.h"

#include "platform/files/FileHooks.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace db {

QString RestoreJournalName() { return QStringLiteral(".qwil-odtwarzanie"); }
QString RestoreLockName() { return RestoreJournalName() + QStringLiteral("-blokada"); }
QString LegacyDataTurnName() { return RestoreJournalName() + QStringLiteral("-dane"); }
QString RecoveryMessageName() { return RestoreJournalName() + QStringLiteral("-komunikat"); }
QString RestoreFileMark() { return QStringLiteral(".qwil-odtw-"); }
QString TempFileMark() { return QStringLiteral(".qwil-tmp-"); }
QString StagingFolderMark() { return QStringLiteral("qwil-kopia-"); }

bool IsRestoreFileName(const QString& name)
{
    // Exactly the restore mark plus six ASCII letters or digits, which is the shape RandomWorkName
    // gives a name built on RestoreFileMark().
    static const QRegularExpression own(QStringLiteral("^\\.qwil-odtw-[A-Za-z0-9]{6}$"));
    return own.match(name).hasMatch();
}

const QStringList& EngineCompanionSuffixes()
{
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    return suffixes;
}

bool IsWorkFile(const QString& name)
{
    // Suffixes compare without regard to case, so "data.db-WAL" counts. The temporary mark may
    // stand anywhere in the name, while the other marks must open it.
    for (const QString& suffix : EngineCompanionSuffixes() + QStringList{QStringLiteral(".rebuild")})
        if (name.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    return name.contains(TempFileMark()) || name.startsWith(RestoreFileMark()) || name.startsWith(StagingFolderMark())
           || name.startsWith(RestoreJournalName());
}

QString RandomWorkName(const QString& mark)
{
    if (WorkNameHook)
        if (const QString name = WorkNameHook(mark); !name.isEmpty())
            return name;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = mark;
    for (int k = 0; k < 6; ++k)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return name;
}

} // namespace db
