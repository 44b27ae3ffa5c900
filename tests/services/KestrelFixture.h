#pragma once
#include "customers/CrmFixture.h"

#include "services/ServicesWindows.h"
#include "services/dtmKestrel.h"

#include <memory>

// The financial, CRM and services data modules on a fresh database, the CRM and service
// windows registered and a context for opening them, as the running program has them. A test
// that must prepare the database before the services module starts sets `startServices`
// false and calls startKestrel() itself.
class KestrelFixture : public CrmFixture {
protected:
    void SetUp() override {
        CrmFixture::SetUp();
        ServicesWindows::registerAll(windows);
        if (startServices) {
            ASSERT_TRUE(startKestrel());
        }
    }
    void TearDown() override {
        context.kestrel = nullptr;
        kestrel.reset();
        CrmFixture::TearDown();
    }

    bool startKestrel() {
        kestrel = std::make_unique<TdtmKestrel>(*sistema, *quennet);
        context.kestrel = kestrel.get();
        return kestrel->DataModuleCreate();
    }

    QString numbering(const QString& table) {
        return scalar(QStringLiteral("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = :T"),
                      {{QStringLiteral("T"), table}})
            .toString();
    }

    bool startServices = true;
    std::unique_ptr<TdtmKestrel> kestrel;
};
