#pragma once
// "Today" and "now" for the whole program, fixable by tests.
#include <QDate>
#include <QDateTime>

namespace ui {

class Clock
{
public:
    static QDate today();
    static QDateTime now();

    // Fixes the clock: today() gives the date, now() the date at 12:00:00.
    static void setFixed(const QDate& date);
    static void setFixed(const QDateTime& dateTime);
    // Back to the system clock.
    static void reset();
    static bool isFixed();
    // The fixed moment, or an invalid one when the clock runs free.
    static QDateTime fixedMoment();
};

} // namespace ui
