#pragma once
// A temporary folder holding a QWIL.INI, with the start-up folder pointing at
// it for the fixture's lifetime, so GetIniFileName() and TSetup find the file.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TempIni
{
public:
    // Writes text as UTF-8 (an empty text gives an empty file).
    explicit TempIni(const QString& text = QString());
    ~TempIni();
    TempIni(const TempIni&) = delete;
    TempIni& operator=(const TempIni&) = delete;

    QString dir() const;   // the folder, with a trailing separator
    QString path() const;  // the folder + "QWIL.INI"

    // Replaces the file's contents (a new file each time, as an editor saves).
    void writeText(const QString& text);
    void writeBytes(const QByteArray& bytes);
    QByteArray bytes() const;
    QString text() const;  // the file read as UTF-8
    void remove();         // deletes QWIL.INI, leaving the folder

private:
    QTemporaryDir m_dir;
    QString m_oldStartDir;
};
