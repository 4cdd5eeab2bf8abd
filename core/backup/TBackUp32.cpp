/*
 * Keeps the component's settings under a few normalising rules and turns them into a backup engine
 * configured for one run. Execute shows the backup window modally with this component as its
 * owner.
 */
#include "core/backup/TBackUp32.h"

#include "core/backup/TfrmBackUp.h"

namespace {

// Adds a separator only to a non-empty folder that lacks one: "C:\data" becomes "C:\data\",
// "/home/x" becomes "/home/x/". An empty folder stays empty, so WorkDir still means the system's
// temporary folder.
QString WithSeparator(const QString& dir)
{
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\')))
        return dir;
    // A Windows-style path keeps its own separator.
    return dir + (dir.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/'));
}

} // namespace

TBackUp32::TBackUp32(QObject* parent) : QObject(parent) {}

void TBackUp32::SetBackUpExt(const QString& ext)
{
    // Only the first three characters are kept, so "backup" is stored as "bac".
    m_ext = ext.isEmpty() ? QStringLiteral("bck") : ext.left(3);
}

void TBackUp32::SetDestDir(const QString& dir)
{
    m_destDir = WithSeparator(dir);
}

void TBackUp32::SetWorkDir(const QString& dir)
{
    m_workDir = WithSeparator(dir);
}

backup::BackUpEngine TBackUp32::MakeEngine(QObject* sender) const
{
    backup::BackUpEngine e;
    e.FileNames = m_fileNames;
    e.BackUpName = BackUpName;
    e.BackUpExt = m_ext;
    e.DestDir = m_destDir;
    e.SettingsFile = SettingsFile;
    e.StagingRoot = m_workDir;
    e.StepHook = StepHook;
    auto getPath = OnGetPath;
    // The handler is captured by value, so a later change to OnGetPath does not reach an engine
    // already made. Without a handler, every macro resolves to an empty path.
    e.GetPath = [getPath, sender](const QString& macro) {
        QString path = macro;
        if (!getPath)
            return QString();
        getPath(sender, path);
        return path;
    };
    return e;
}

void TBackUp32::Execute(QWidget* parent)
{
    TfrmBackUp form(*this, parent);
    form.exec();
}
