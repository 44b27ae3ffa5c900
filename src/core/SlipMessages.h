#pragma once
#include "core/Money.h"

#include <QDate>
#include <QList>
#include <QString>

// A row of the slip message catalog (CTR_MENSAGENS): "TD" every month, "AN" the customer's
// birthday month, "01".."12" that due month only.
struct SlipMessageRow {
    QString TX_MENSAGEM;
    QString TP_MES;
};

// The message box of a slip, each line ended by a carriage return: the catalog lines that
// apply (rows given in TX_MENSAGEM order), then interest, fine, daily discount and the fixed
// discount by discountMode ("" or "1": discount until the due date, "2": value until the due
// date, anything else: no fixed-discount line). Amounts are shown "R$ 1,50".
QString BuildSlipMessages(const QList<SlipMessageRow>& rows, const QString& discountMode,
                          const QDate& due, const QDate& birth, Money value, double interestPercent,
                          double finePercent, double dailyDiscountPercent,
                          double fixedDiscountPercent);
