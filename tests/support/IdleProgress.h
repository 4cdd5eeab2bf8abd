#pragma once
// The progress source lives for the whole test program: each test starts it
// idle at 0 and leaves it idle.
#include "core/startup/Progress.h"

#include <QString>

inline void FinishProgress()
{
    while (Progressor().Active())
        Progressor().Finish();
}

inline void ResetProgress()
{
    FinishProgress();
    Progressor().SetPosition(0);
    Progressor().SetDescription(QString());
}
