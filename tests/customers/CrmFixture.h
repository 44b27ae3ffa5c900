#pragma once
#include "finance/QuennetFixture.h"

#include "customers/CrmWindows.h"
#include "customers/dtmAmbrel.h"
#include "forms/WindowRegistry.h"
#include "system/Context.h"

#include <memory>

// The financial and CRM data modules on a fresh database, the CRM windows registered and a
// context for opening them, as the running program has them.
class CrmFixture : public QuennetFixture {
protected:
    void SetUp() override {
        QuennetFixture::SetUp();
        ambrel = std::make_unique<TdtmAmbrel>(*sistema, *quennet);
        ASSERT_TRUE(ambrel->DataModuleCreate());
        CrmWindows::registerAll(windows);
        context.dialogs = &dialogs;
        context.sistema = sistema.get();
        context.quennet = quennet.get();
        context.ambrel = ambrel.get();
        context.windows = &windows;
    }
    void TearDown() override {
        ambrel.reset();
        QuennetFixture::TearDown();
    }

    std::unique_ptr<TdtmAmbrel> ambrel;
    WindowRegistry windows;
    Context context;
};
