/*
 * Reads the Database/Data_path setting and resolves it to a cleaned absolute folder. The setting
 * comes from the loaded setup's ini file when there is one, and otherwise from the ini file on
 * disk.
 */
#include "core/DataFolder.h"

#include "core/Paths.h"
#include "core/TSetup.h"
#include "platform/ini/IniFile.h"

#include <QDir>

QString DataPathSetting()
{
    const QString section = QStringLiteral("Database");
    const QString key = QStringLiteral("Data_path");
    if (Setup && Setup->IniFile)
        return Setup->IniFile->ReadString(section, key, QString()).trimmed();
    const IniFile ini(GetIniFileName());
    return ini.ReadString(section, key, QString()).trimmed();
}

QString DataFolder()
{
    QString path = DataPathSetting();
    if (path.isEmpty())
        return QDir::cleanPath(QDir::currentPath());
    // Backslashes become slashes, so a setting such as data\db resolves against the current
    // folder. An absolute setting passes through absoluteFilePath unchanged.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}
