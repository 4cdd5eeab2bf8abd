/*
 * Returns as text the version string the build supplies as a macro.
 */
#include "platform/ui/ProgramVersion.h"

namespace ui {

QString programVersion()
{
    return QStringLiteral(QWIL_VERSION);
}

} // namespace ui
