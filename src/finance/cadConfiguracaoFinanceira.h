#pragma once
#include "forms/mstMaster.h"

class DBEdit;
class DBGrid;
class DBNavigator;
class QTabWidget;
class TdtmQuennet;

// "Configuração Financeira": what a new installation needs before it can issue receivables
// and slips, kept without SQL: the financial configuration (account roots, classifications
// of mirror accounts, default charges), the chart of accounts, bank accounts with every slip
// field, cash accounts, cost centres and slip messages. While it is open, bank and cash
// accounts keep their mirror accounts in the chart (as the customer window does for
// customers).
class TcadConfiguracaoFinanceira : public TmstMaster {
    Q_OBJECT
public:
    explicit TcadConfiguracaoFinanceira(Context& context, QWidget* parent = nullptr);
    ~TcadConfiguracaoFinanceira() override;

    QTabWidget* pgcPaginas = nullptr;
    DBNavigator* navConfiguracao = nullptr;
    QList<DBEdit*> edtConfiguracao;
    DBGrid* grdPlanoContas = nullptr;
    DBNavigator* navPlanoContas = nullptr;
    DBGrid* grdContasBancarias = nullptr;
    DBNavigator* navContasBancarias = nullptr;
    DBGrid* grdContasCaixa = nullptr;
    DBNavigator* navContasCaixa = nullptr;
    DBGrid* grdCentrosCusto = nullptr;
    DBNavigator* navCentrosCusto = nullptr;
    DBGrid* grdMensagens = nullptr;
    DBNavigator* navMensagens = nullptr;

    bool FormCloseQuery() override;
    void FormClose() override;

private:
    TdtmQuennet& m_quennet;
    QString m_previousMode;
};
