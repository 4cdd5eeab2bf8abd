#pragma once
// The settings fixture of the document tests is the shared one.
#include "support/SetupScope.h"

using SettingsScope = SetupScope;
