#pragma once
#include <QString>
#include <QUrl>

class Dataset;
class TdtmSistema;

// One address of the postal-code web service.
struct CepAddress {
    QString cep; // "#####-###"
    QString logradouro;
    QString complemento;
    QString bairro;
    QString localidade;
    QString uf;
    QString ibge; // IBGE city code
};

// The postal-code data module: looks an address up by its CEP at a ViaCEP-style JSON web
// service ("<base>/<8 digits>/json/"). The base URL comes from sistema.ini, section [CEP],
// key URL (default the public service); key TempoLimite gives the time-out in seconds.
//
// The request runs asynchronously under a local event loop that leaves out the user's input:
// the windows keep painting while it waits, and nobody can start a second lookup or close
// the customer window half-way.
class TdtmCep {
public:
    static constexpr int kDefaultTimeoutMs = 10000;
    static QUrl defaultBaseUrl() { return QUrl(QStringLiteral("https://viacep.com.br/ws/")); }

    explicit TdtmCep(TdtmSistema& sistema);
    TdtmCep(const TdtmCep&) = delete;
    TdtmCep& operator=(const TdtmCep&) = delete;

    // Reads the service's address and time-out from sistema.ini.
    bool DataModuleCreate();

    QUrl baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QUrl& url) { m_baseUrl = url; }
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    struct Result {
        enum class Outcome { Found, NotFound, Failed };
        Outcome outcome = Outcome::Failed;
        CepAddress address; // when Found
        QString message;    // when not Found: what to tell the user
        bool found() const { return outcome == Outcome::Found; }
    };

    // Looks up eight digits (other characters are ignored; anything but eight digits is
    // refused with "CEP inválido" without a request).
    Result BuscarPorCep(const QString& cep);

    // "Buscar pelo CEP" of the customer window: asks for the CEP ("Busca de CEP"), looks it
    // up and writes the address into the current row of `clientes` (put into edit mode when
    // browsing): TX_CEP, TX_ENDERECO, TX_COMPLEMENTO, TX_BAIRRO, TX_CIDADE, TX_ESTADO and
    // CD_CIDADE; NR_NUMERO is left alone. Every failure is told through the Dialogs and
    // leaves the row as it was. True when an address was written: the window then does what
    // "Modificar" does and puts the focus on the house number.
    bool BuscarPeloCep(Dataset& clientes);

    // Whether a lookup is waiting for the service.
    bool busy() const { return m_busy; }

private:
    TdtmSistema& m_sistema;
    QUrl m_baseUrl = defaultBaseUrl();
    int m_timeoutMs = kDefaultTimeoutMs;
    bool m_busy = false;
};
