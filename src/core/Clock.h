#pragma once
#include <QDate>
#include <QDateTime>

// Today and now for the whole program, from one place, so tests can fix the date.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // Fixes now (tests); an invalid value returns to the system clock.
    static void setFixed(const QDateTime& when);

private:
    static QDateTime s_fixed;
};
