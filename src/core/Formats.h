#pragma once
#include "core/Money.h"

#include <QDate>
#include <QString>
#include <optional>

// The program's Brazilian display formats: amounts "1.234,56" (no currency symbol),
// percentages "12,50%", dates "dd/mm/yyyy". Text typed by the user is read back here too.
namespace formats {

// "#,##0.00" with "." thousands and "," decimals; a double is taken as its decimal text.
QString money(Money value, int decimals = 2);
QString money(double value, int decimals = 2);
// Money with the currency symbol, "R$ 1.234,56" ("-R$ 1,50" when negative).
QString currency(Money value);
// A plain number in the pt-BR form without grouping ("0.00" pattern gives "1234,50").
QString number(double value, int decimals);
// "12,50%" (decimals as given, "," as decimal separator, thousands grouped).
QString percent(double value, int decimals = 2);
// "dd/mm/yyyy"; an invalid date gives an empty text.
QString date(const QDate& d);
// "mm/yyyy", the reference month of a receivable.
QString monthYear(const QDate& d);

// Money::parse: the one reading of typed amounts; *error (when given) says why not.
std::optional<Money> parseMoney(const QString& text, QString* error = nullptr);
// Every date the program reads from text comes through here: "dd/mm/yyyy", also "d/m/yyyy"
// and "dd/mm/yy". Day, month and year are plain digits (no sign, no spaces); a four-digit
// year does not start with 0 ("0024" is refused), a three-digit one is refused. A two-digit
// year is put within 50 years of today's Clock: from the current year − 50 to the current
// year + 49 ("01/01/99" is 1999 in 2026, "01/01/30" is 2030). No value when the text is not
// such a date or the date does not exist (31/04).
std::optional<QDate> parseDate(const QString& text);
// The year a two-digit year stands for, counted from today's year as parseDate does.
int expandTwoDigitYear(int yy, int currentYear);
// "12,5%", "12,5" or "1.012,50 %": the number read as Money::parse reads amounts.
std::optional<double> parsePercent(const QString& text, QString* error = nullptr);

} // namespace formats
