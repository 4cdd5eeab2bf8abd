#pragma once
// The data folder named by an INI file's [Database] "Data_path": the one rule
// both programs follow.
#include <QString>

class IniFile;

// [Database] "Data_path" as written (trimmed), empty when not set.
QString ReadDataPath(const IniFile& ini);

// The folder a "Data_path" value names, absolute and without a trailing
// separator: relative names and back-slashes are taken from the current
// folder; an empty value is the current folder.
QString ResolveDataFolder(const QString& dataPath);
