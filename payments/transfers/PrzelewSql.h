#pragma once
// Used only inside payments/transfers/.
// How a transfer's flags and dates are bound.
#include <QDate>
#include <QString>
#include <QVariant>

inline QString flag(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }
inline QVariant dateParam(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }
