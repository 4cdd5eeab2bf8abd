/*
 * Serves today() and now() from one function-local moment shared by every Clock call; while that
 * moment is invalid, the system clock answers, so reset() or setFixed with an invalid date frees
 * it.
 */
#include "platform/ui/Clock.h"

namespace ui {

namespace {
QDateTime& fixed()
{
    static QDateTime moment;
    return moment;
}
} // namespace

QDate Clock::today()
{
    return fixed().isValid() ? fixed().date() : QDate::currentDate();
}

QDateTime Clock::now()
{
    return fixed().isValid() ? fixed() : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDate& date)
{
    // A bare date is pinned at noon, so now() then reads 12:00.
    fixed() = date.isValid() ? QDateTime(date, QTime(12, 0)) : QDateTime();
}

void Clock::setFixed(const QDateTime& dateTime)
{
    fixed() = dateTime;
}

void Clock::reset()
{
    fixed() = QDateTime();
}

bool Clock::isFixed()
{
    return fixed().isValid();
}

QDateTime Clock::fixedMoment()
{
    return fixed();
}

} // namespace ui
