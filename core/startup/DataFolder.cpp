/*
 * Reads the data-path setting from the shared setup's INI when there is one, else from the INI
 * file opened by name, and resolves it to the data folder.
 */
#include "core/startup/DataFolder.h"

#include "core/startup/TSetup.h"
#include "platform/ini/DataPath.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/Paths.h"

QString DataPathSetting()
{
    if (Setup && Setup->IniFile)
        return ReadDataPath(*Setup->IniFile);
    return ReadDataPath(IniFile(GetIniFileName()));
}

QString DataFolder()
{
    return ResolveDataFolder(DataPathSetting());
}
