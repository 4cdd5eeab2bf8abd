#pragma once
// The days the cash desk's tests book on.
#include <QDate>

inline const QDate may5(2026, 5, 5), may6(2026, 5, 6), may7(2026, 5, 7);
