#pragma once
// Used only inside payments/cashdesk/.
// The colours of a receipt (KP) and a payment (KW), on screen and on paper.
#include <QColor>

inline const QColor kColourKP(255, 0, 0);
inline const QColor kColourKW(0, 128, 0);
