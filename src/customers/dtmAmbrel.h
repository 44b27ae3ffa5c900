#pragma once
#include "db/Dataset.h"

#include <QString>

#include <functional>

class TdtmSistema;
class TdtmQuennet;

// The CRM data module shared by the product line: customer classification (profiles,
// segments, activities), the address catalogs (regions, countries, states, cities,
// districts), the contact-history catalogs and settings, attendants, the customers' contact
// history and the prospects with their contacts and history.
class TdtmAmbrel {
public:
    // The customers' history follows tblClientes of the financial data module.
    TdtmAmbrel(TdtmSistema& sistema, TdtmQuennet& quennet);
    ~TdtmAmbrel();
    TdtmAmbrel(const TdtmAmbrel&) = delete;
    TdtmAmbrel& operator=(const TdtmAmbrel&) = delete;

    // Opens the catalogs the customer window and the lookups read.
    bool DataModuleCreate();

    Dataset tblPerfisClientes;
    Dataset tblSegmentos;
    Dataset tblAtividades;
    Dataset tblRegioes;
    Dataset tblPaises;
    Dataset tblEstados;
    Dataset tblCidades;
    Dataset tblBairros;
    Dataset tblAcoes;
    Dataset tblSituacoes;
    Dataset tblOrigens;
    Dataset tblConfiguracao; // CRM_CONFIGURACAO
    Dataset tblAtendentes;
    Dataset tblClientesHistorico;
    Dataset tblPotenciais;
    Dataset tblPotenciaisContatos;
    Dataset tblPotenciaisHistorico;

    // "Importar Segmentos": one description per line of a text file (UTF-8, or Windows-1252
    // when it is not valid UTF-8). A line becomes a segment unless it is empty or a segment
    // with exactly that description (as the column stores it) exists. `progress` sees the
    // number of lines first (position 0, empty text), then each line's position and text.
    // Returns the number of segments created, or -1 when the file cannot be read.
    using ImportProgress = std::function<void(int position, int maximum, const QString& text)>;
    int ImportarSegmentos(const QString& fileName, const ImportProgress& progress = {});

    // A district, city, state or country typed on the customer window that its catalog lacks
    // is appended with only TX_NOME. False when the name is empty or the save failed.
    bool AddToCatalog(Dataset& catalog, const QString& name);

private:
    void wireEvents();
    void historyDefaults(Dataset& d);

    TdtmSistema& m_sistema;
    TdtmQuennet& m_quennet;
};
