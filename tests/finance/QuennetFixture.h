#pragma once
#include "core/Clock.h"
#include "finance/dtmQuennet.h"
#include "forms/ScriptedDialogs.h"
#include "support/TestDb.h"
#include "system/dtmSistema.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// A started system data module on a fresh database, the financial data module built on it,
// and a configuration row with one-character account roots (1 assets, 2 liabilities,
// 3 revenue, 4 expenses), customers under 1.1.03, banks under 1.1.02 and cash under 1.1.01.
class QuennetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2025, 3, 10), QTime(9, 30, 15)));
        db = testdb::freshDatabase(QStringLiteral("quennet"));
        QFile ini(folder.path() + QStringLiteral("/sistema.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Dados]\nDir=%1\n[Sistema]\nAjustarDataHora=false\n").arg(db).toUtf8());
        ini.close();
        sistema = std::make_unique<TdtmSistema>(dialogs, folder.path(), QStringList{}, QStringLiteral("1.0.0"));
        ASSERT_TRUE(sistema->DataModuleCreate()) << dialogs.lastText().toStdString();
        sistema->CurrentUserId = 7;
        if (withConfiguration) {
            ASSERT_TRUE(exec(QStringLiteral(
                "INSERT INTO CTR_CONFIGURACAO (ID_CONFIGURACAO, CD_CONTA_ATIVO, CD_CONTA_PASSIVO, CD_CONTA_RECEITAS, "
                "CD_CONTA_DESPESAS, CD_CONTA_CLIENTES, CD_CONTA_CONTASBANCARIAS, CD_CONTA_CONTASCAIXA, PR_JUROS, "
                "PR_MULTA, PR_DESCONTO_DIA, PR_DESCONTO_FIXO) VALUES (1, '1', '2', '3', '4', '1.1.03', '1.1.02', "
                "'1.1.01', 0.33, 2, 0.05, 1.5)")));
        }
        quennet = std::make_unique<TdtmQuennet>(*sistema);
        ASSERT_TRUE(quennet->DataModuleCreate());
        dialogs.clear();
    }
    void TearDown() override { Clock::setFixed({}); }
    // In the destructor, after the members of derived fixtures (datasets, windows, other data
    // modules) are gone: nothing may outlive the modules whose connection it uses.
    ~QuennetFixture() override {
        quennet.reset();
        sistema.reset();
        QFile::remove(db);
    }

    bool exec(const QString& sql, const QVariantMap& params = {}) {
        return sistema->connection().execute(sql, params);
    }
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) {
        return sistema->connection().scalar(sql, params);
    }
    int count(const QString& table, const QString& where = QStringLiteral("1 = 1"), const QVariantMap& params = {}) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), params).toInt();
    }

    // Inserts and saves a customer through tblClientes.
    bool newCustomer(const QString& name, const QVariantMap& values = {}) {
        Dataset& c = quennet->tblClientes;
        if (!c.isActive() && !c.open())
            return false;
        if (!c.append())
            return false;
        c.setValue(QStringLiteral("TX_NOME"), name);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            c.setValue(it.key(), it.value());
        return c.post();
    }

    bool withConfiguration = true;
    QString db;
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TdtmSistema> sistema;
    std::unique_ptr<TdtmQuennet> quennet;
};
