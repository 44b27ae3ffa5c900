#include "system/dtmTemp.h"

#include "system/dtmSistema.h"

TdtmTemp::TdtmTemp(TdtmSistema& sistema) : m_sistema(sistema) {
    m_conTemp.setErrorHandler([this](const DbError&) {
        // A scratch-database failure costs nothing lasting: drop the connection and go on.
        m_conTemp.close();
    });
}

bool TdtmTemp::DataModuleCreate() {
    ConnectionParams p = m_sistema.connection().params();
    p.database = m_sistema.TempDatabasePath;
    p.forcedWrites = -1;
    return m_conTemp.open(p);
}

bool TdtmTemp::IB_Script(const QString& sql, const QVariantMap& params) {
    if (!m_conTemp.isOpen() && !DataModuleCreate())
        return false;
    return m_conTemp.execute(sql, params);
}
