#pragma once
// The one answer to "where are the data?", used by the connection, the structure
// check and the backup paths alike.
#include <QString>

// INI [Database] "Data_path" as written (trimmed), empty when not set.
QString DataPathSetting();

// The data folder as an absolute path without a trailing separator: the INI's
// "Data_path" (relative names and back-slashes taken from the current folder),
// or the current folder when the key is empty or missing.
QString DataFolder();
