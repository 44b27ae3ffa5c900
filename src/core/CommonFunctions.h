#pragma once
#include "core/Money.h"

#include <QChar>
#include <QDate>
#include <QString>

// Stateless helpers shared by every module: money rounding, fixed-width texts, taxpayer
// numbers, month arithmetic of the monthly billing and hour/minute texts. The bank-slip
// check digits live in SlipRules.h.
namespace common {

// Whole part of v × 100 + 0,5 (toward zero) divided by 100: 2,345 -> 2,35; -2,345 -> -2,34.
Money RoundCents(Money v);

// Trims spaces at both ends, then puts spaces in front up to width; longer texts unchanged.
QString PadLeft(const QString& s, int width);
// count zeros in front, then the last count characters: ZeroPad("123", 5) == "00123",
// ZeroPad("123456", 3) == "456".
QString ZeroPad(const QString& s, int count);
// Accented vowels and cedillas of Windows-1252 become plain letters; Ñ/ñ stay.
QString RemoveAccents(const QString& s);
QString OnlyDigits(const QString& s);
QString ReplaceChar(const QString& s, QChar from, QChar to);

QDate FirstDayOfMonth(int month, int year);
QDate LastDayOfMonth(int month, int year);
int MonthOfDate(const QDate& d);
int YearOfDate(const QDate& d);
// y-m-dd, stepping the day back until the date exists (31/04 -> 30/04). month 1..12, day >= 1.
QDate SafeEncodeDate(int year, int month, int day);
QDate NextMonthSameDay(const QDate& d);
QDate PreviousMonthSameDay(const QDate& d);

// "1:30" -> 90; no ":" gives 0, and so does an hour or minute part that is not a number.
int TimeToMinutes(const QString& s);
// Truncates f / 1.666666 × 100 (gives the exact minute for fractions of whole minutes).
int HourFractionToMinutes(double f);
// 90 -> " 01:30", 600 -> " 10:00", 6000 -> "100:00", 0 -> " 00:00".
QString MinutesToTime(int minutes);

// Plain 11 digits or "###.###.###-##".
bool IsValidCPF(const QString& s);
// Plain 14 characters or "##.###.###/####-##". The first twelve may be capital letters
// (alphanumeric CNPJ issued since July 2026; lower case counts as capital); the two check
// digits are always digits.
bool IsValidCNPJ(const QString& s);

} // namespace common
