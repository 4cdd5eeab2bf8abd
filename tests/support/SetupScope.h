#pragma once
// Gives the test its own settings object, on a temporary INI file holding
// iniText, as the global Setup; the one that was there before comes back
// afterwards. Only one scope at a time: end one before making the next.
#include "core/startup/TSetup.h"
#include "platform/ini/IniFile.h"
#include "support/TempIni.h"

#include <memory>

class SetupScope
{
public:
    explicit SetupScope(const QString& iniText = QString())
        : m_ini(iniText), m_previous(Setup), m_setup(std::make_unique<TSetup>(m_ini.path()))
    {
        ::Setup = m_setup.get();
    }
    ~SetupScope()
    {
        m_setup.reset();
        ::Setup = m_previous;
    }
    SetupScope(const SetupScope&) = delete;
    SetupScope& operator=(const SetupScope&) = delete;

    TSetup* operator->() { return m_setup.get(); }
    TempIni& ini() { return m_ini; }
    // A value as the file holds it now.
    QString read(const QString& section, const QString& key) const
    {
        return IniFile(m_ini.path()).ReadString(section, key, QStringLiteral("<none>"));
    }

private:
    TempIni m_ini;
    TSetup* m_previous;
    std::unique_ptr<TSetup> m_setup;
};
