#pragma once
#include "db/Connection.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

class TdtmSistema;

// The scratch data module: its own connection to the scratch database, where bank-slip
// printing builds its work tables. It attaches when a print first needs it. Errors on it disconnect it silently; nothing is shown
// or logged.
class TdtmTemp {
public:
    explicit TdtmTemp(TdtmSistema& sistema);
    // Connects conTemp to TempDatabasePath; false (silently) when it cannot.
    bool DataModuleCreate();
    Connection& conTemp() { return m_conTemp; }
    // Runs one statement on the scratch database; a failure is ignored.
    bool IB_Script(const QString& sql, const QVariantMap& params = {});

    // Bank-slip work tables: one per print, named "CTR_BOL_" + the print stamp
    // "ddmmyyhhmmss", keyed by CD_CREDITO. A name already taken (another print in the same
    // second, here or at another workstation) gets "_2", "_3"... Returns the table's name,
    // empty when it could not be created.
    QString CreateSlipWorkTable(const QDateTime& stamp);
    static QStringList SlipWorkTableColumns();
    bool DropSlipWorkTable(const QString& name);
    // Drops the work tables whose stamp is more than a day before `now` (left behind by a
    // print that never closed); returns how many went. The first work table of a run does
    // this by itself.
    int DropOldSlipWorkTables(const QDateTime& now);
    QStringList SlipWorkTables();

private:
    TdtmSistema& m_sistema;
    Connection m_conTemp;
    bool m_oldTablesDropped = false;
};
