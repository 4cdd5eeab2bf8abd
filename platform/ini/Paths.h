#pragma once
// Where the program finds its files: the start-up folder, the INI file and
// folder names with a trailing separator.
#include <QString>

// The current folder at program start, with a trailing separator.
QString StartDir();
// Remembers the current folder; called once at program start.
void InitStartDir();
// Sets the start-up folder explicitly (tests, or a caller that knows better).
void SetStartDir(const QString& dir);

// "QWIL.INI" in the start-up folder when it stands there, else next to the
// program file.
QString GetIniFileName();

// Appends the separator when the path is not empty and has none at its end
// ("/" or "\" both count).
void AddBackslash(QString& path);
QString WithBackslash(const QString& path);

// Linux has no 8.3 names: the folder itself, ending with a separator.
QString ShortPathName(const QString& path);
