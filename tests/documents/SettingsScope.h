#pragma once
// Gives the test its own settings object (defaults, on an empty temporary INI
// file) as the global Setup, and puts the previous one back afterwards.
#include "core/TSetup.h"
#include "support/TempIni.h"

#include <memory>

class SettingsScope
{
public:
    SettingsScope() : previous_(Setup), setup_(std::make_unique<TSetup>(ini_.path()))
    {
        Setup = setup_.get();
    }
    ~SettingsScope() { Setup = previous_; }
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;

    TSetup* operator->() { return setup_.get(); }

private:
    TempIni ini_;
    TSetup* previous_;
    std::unique_ptr<TSetup> setup_;
};
