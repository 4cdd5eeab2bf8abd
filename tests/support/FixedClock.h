/*
 * Pins ui::Clock to a given date or moment while the object lives, saving the clock's fixed moment
 * first; the destructor restores that moment, or resets the clock when the saved one is invalid.
 */
#pragma once
// Fixes ui::Clock for the life of the object and restores the previous state.
#include "platform/ui/Clock.h"

class FixedClock
{
public:
    explicit FixedClock(const QDate& date) : previous_(ui::Clock::fixedMoment())
    {
        ui::Clock::setFixed(date);
    }
    explicit FixedClock(const QDateTime& moment) : previous_(ui::Clock::fixedMoment())
    {
        ui::Clock::setFixed(moment);
    }
    ~FixedClock()
    {
        if (previous_.isValid())
            ui::Clock::setFixed(previous_);
        else
            ui::Clock::reset();
    }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    // Changes the fixed time without touching previous_, so the destructor still restores the
    // state from before construction.
    void set(const QDate& date) { ui::Clock::setFixed(date); }
    void set(const QDateTime& moment) { ui::Clock::setFixed(moment); }

private:
    QDateTime previous_;
};
