#pragma once
#include "db/Connection.h"

#include <QVariantMap>

class TdtmSistema;

// The scratch data module: its own connection to the scratch database, where bank-slip
// printing builds its work tables. Errors on it disconnect it silently; nothing is shown
// or logged.
class TdtmTemp {
public:
    explicit TdtmTemp(TdtmSistema& sistema);
    // Connects conTemp to TempDatabasePath; false (silently) when it cannot.
    bool DataModuleCreate();
    Connection& conTemp() { return m_conTemp; }
    // Runs one statement on the scratch database; a failure is ignored.
    bool IB_Script(const QString& sql, const QVariantMap& params = {});

private:
    TdtmSistema& m_sistema;
    Connection m_conTemp;
};
