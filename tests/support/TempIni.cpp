/*
 * Points the start-up folder at a temporary directory for the object's lifetime and puts the
 * previous folder back on destruction. It reads and writes QWIL.INI in that directory.
 */
#include "TempIni.h"

#include "platform/ini/Paths.h"

#include <QFile>
#include <QSaveFile>

TempIni::TempIni(const QString& text)
    : m_oldStartDir(StartDir())
{
    SetStartDir(m_dir.path());
    writeText(text);
}

TempIni::~TempIni()
{
    SetStartDir(m_oldStartDir);
}

QString TempIni::dir() const
{
    return WithBackslash(m_dir.path());
}

QString TempIni::path() const
{
    return dir() + QStringLiteral("QWIL.INI");
}

void TempIni::writeText(const QString& text)
{
    writeBytes(text.toUtf8());
}

void TempIni::writeBytes(const QByteArray& bytes)
{
    // QSaveFile writes a new file and replaces QWIL.INI only at commit; if opening fails, the old
    // contents stay untouched.
    QSaveFile f(path());
    if (f.open(QIODevice::WriteOnly)) {
        f.write(bytes);
        f.commit();
    }
}

QByteArray TempIni::bytes() const
{
    QFile f(path());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString TempIni::text() const
{
    return QString::fromUtf8(bytes());
}

void TempIni::remove()
{
    QFile::remove(path());
}
