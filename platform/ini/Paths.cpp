/*
 * Keeps the start-up folder in a function-local static, filled from the current folder on first
 * use, and looks for the INI file there before the program's folder. A non-empty stored folder
 * ends in a separator, and ShortPathName only adds one.
 */
#include "platform/ini/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kIniName = QStringLiteral("QWIL.INI");

QString& startDirValue()
{
    static QString dir;
    return dir;
}

} // namespace

QString StartDir()
{
    // An empty value means unset: SetStartDir with an empty string stays empty, so the next call
    // reads the current folder again.
    if (startDirValue().isEmpty())
        InitStartDir();
    return startDirValue();
}

void InitStartDir()
{
    SetStartDir(QDir::currentPath());
}

void SetStartDir(const QString& dir)
{
    startDirValue() = WithBackslash(dir);
}

QString GetIniFileName()
{
    const QString inStart = StartDir() + kIniName;
    if (QFileInfo::exists(inStart))
        return inStart;
    // Without an application object there is no program folder to ask for.
    const QString programDir = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return WithBackslash(programDir) + kIniName;
}

void AddBackslash(QString& path)
{
    if (!path.isEmpty() && !path.endsWith(u'/') && !path.endsWith(u'\\'))
        path += u'/';
}

QString WithBackslash(const QString& path)
{
    QString p = path;
    AddBackslash(p);
    return p;
}

QString ShortPathName(const QString& path)
{
    return WithBackslash(path);
}
