#pragma once
#include "core/Money.h"

#include <QDate>
#include <QString>

// Check digits and fields of the Brazilian bank slip (boleto): the 44-digit barcode and the
// 47-digit typeable line. Every function works on texts of digits.
namespace slip {

// Whole days from 07/10/1997 to the due date, in four digits; "0000" before that base.
// The banks restarted the factor at 1000 on 22/02/2025 (day 10000) and it starts over at
// 1000 every 9000 days, so a factor never needs a fifth digit.
QString DueDateFactor(const QDate& due);

// Modulo 10: weights 2,1,2,1... from the right, digits of each product added; 10 - r (0 for r 0).
int M10(const QString& digits);
// Modulo 11 of the barcode: weights 2..9 from the right; 11 - r, and 1 when that is 10 or 11.
int M11A(const QString& digits);
// Same weights; remainder 0 or 1 gives 0, else 11 - r.
int M11S(const QString& digits);
// Bradesco's nosso número: weights 2..7 from the right; (10 × sum) mod 11, "P" for 10.
QString M11B7(const QString& digits);

// Document value plus fee, two decimals, no separators, in 10 digits (1234,50 -> 0000123450).
// A value the field cannot hold — negative, or 100.000.000,00 and more once rounded to cents —
// gives an empty text: there is no barcode for it.
QString ValueField(Money value);
// HSBC CNR: day of the year in three digits and the last digit of the year (31/07/2010 -> 2120).
QString JulianDueDate(const QDate& due);

// bank (3) + "9" + factor (4) + value (10) + free field (25): the 43 digits with the check
// digit (M11A) inserted as the fifth character.
QString Barcode(const QString& bank, const QString& factor, const QString& value,
                const QString& freeField);
// Inserts the check digit into 43 digits.
QString InsertBarcodeCheckDigit(const QString& digits43);
// "AAABC.CCCCX DDDDD.DDDDDY EEEEE.EEEEEZ K UUUUVVVVVVVVVV" from a 44-digit barcode.
QString TypeableLine(const QString& barcode);
// Back from a typeable line (punctuation ignored) to the 44 barcode digits; empty when the
// line does not have 47 digits.
QString BarcodeFromTypeableLine(const QString& line);

} // namespace slip
