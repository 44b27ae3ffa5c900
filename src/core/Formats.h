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

std::optional<Money> parseMoney(const QString& text);
// "dd/mm/yyyy" (also "d/m/yyyy" and two-digit years as 20yy); no value when not a real date.
std::optional<QDate> parseDate(const QString& text);
// "12,5%", "12,5" or "1.012,50 %".
std::optional<double> parsePercent(const QString& text);

} // namespace formats
