/*
 * Builds the text naming the row's last writer and time. The name is looked up in SIS_USUARIOS by
 * the row's ID_USUARIO, and the time comes from DT_ATUALIZACAO.
 */
#include "forms/WriterText.h"

#include "db/Connection.h"
#include "db/Dataset.h"
#include "system/dtmSistema.h"

#include <QDateTime>

QString WriterText::of(TdtmSistema& sistema, Dataset& row, int nameLength) {
    // An inactive dataset or no current row gives an empty string.
    if (!row.isActive() || row.recNo() < 0) return {};
    const int userField = row.fieldIndex(QStringLiteral("ID_USUARIO"));
    const int dateField = row.fieldIndex(QStringLiteral("DT_ATUALIZACAO"));
    QString when;
    if (dateField >= 0) {
        const QDateTime t = row.value(dateField).toDateTime();
        if (t.isValid())
            when = t.time() == QTime(0, 0) ? t.toString(QStringLiteral("dd/MM/yyyy"))
                                           : t.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    QString name;
    if (userField >= 0 && !row.value(userField).isNull()) {
        name =
            sistema.connection()
                .scalar(QStringLiteral("SELECT TX_NOME FROM SIS_USUARIOS WHERE ID_USUARIO = :ID"),
                        {{QStringLiteral("ID"), row.value(userField)}})
                .toString();
        // The name is cut before it is trimmed, so spaces left at the end of the cut are removed
        // too.
        if (nameLength >= 0) name = name.left(nameLength);
        name = name.trimmed();
    }
    // A null ID or an unknown user gives the date alone, which may itself be empty.
    return name.isEmpty() ? when : name + QStringLiteral(" - ") + when;
}
