#pragma once
// The version of QWIL and Stockwyn, one for both: the build's project
// version. The about box, the printed footers and Stockwyn's caption read it.
#include <QString>

namespace ui {

QString programVersion();

} // namespace ui
