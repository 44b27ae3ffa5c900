/*
 * Returns the fixed time while one is valid, else the system clock.
 */
#include "core/Clock.h"

QDateTime Clock::s_fixed;

QDateTime Clock::now() {
    return s_fixed.isValid() ? s_fixed : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime& when) { s_fixed = when; }
