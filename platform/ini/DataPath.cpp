/*
 * Reads the data folder setting from an INI file and turns it into an absolute, cleaned path.
 */
#include "platform/ini/DataPath.h"

#include "platform/ini/IniFile.h"

#include <QDir>

QString ReadDataPath(const IniFile& ini)
{
    return ini.ReadString(QStringLiteral("Database"), QStringLiteral("Data_path"), QString()).trimmed();
}

QString ResolveDataFolder(const QString& dataPath)
{
    QString path = dataPath.trimmed();
    if (path.isEmpty())
        return QDir::cleanPath(QDir::currentPath());
    // With /opt/app current, "..\dane" becomes /opt/dane.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}
