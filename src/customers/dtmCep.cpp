/*
 * Looks up a Brazilian postal code (CEP) at a JSON web service and copies the address it returns
 * into a customer row. DataModuleCreate reads the base URL and time-out from sistema.ini;
 * BuscarPorCep builds "<base><8 digits>/json/", waits for the reply under a local event loop
 * bounded by a single-shot timer, and turns the reply into a Result; BuscarPeloCep asks the user
 * for the code through Dialogs, calls BuscarPorCep and writes the fields into the dataset. m_busy
 * is set only while a request is waiting, and both lookup methods refuse to start while it is set.
 */
#include "customers/dtmCep.h"

#include "db/Dataset.h"
#include "forms/Dialogs.h"
#include "system/IniFile.h"
#include "system/dtmSistema.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace {

// Keeps only the ASCII digits, so "01310-100" gives "01310100"; other characters, including
// non-ASCII digits, are dropped.
QString digitsOf(const QString& text) {
    QString out;
    for (const QChar ch : text)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) out += ch;
    return out;
}

// The service's "erro" flag is a JSON true in the current service and the text "true" in
// some of its answers.
bool notFound(const QJsonObject& o) {
    // A missing "erro" key gives an undefined value whose toBool() is false and toString() is
    // empty, so an answer without the key counts as found.
    const QJsonValue e = o.value(QStringLiteral("erro"));
    return e.toBool() || e.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The wait cursor while the service is asked, when there is a screen to show it.
class WaitCursor {
public:
    // Only a QGuiApplication can show a cursor; under a plain QCoreApplication nothing is
    // overridden, and m_on makes the destructor restore only what the constructor set.
    WaitCursor() : m_on(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_on) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (m_on) QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_on;
};

} // namespace

TdtmCep::TdtmCep(TdtmSistema& sistema) : m_sistema(sistema) {}

// Always returns true: an unreadable ini, an empty or scheme-less URL, or a TempoLimite that is
// not a positive number keeps the defaults. For example, TempoLimite=5 gives 5000 ms, while "0" or
// "abc" keeps 10000.
bool TdtmCep::DataModuleCreate() {
    IniFile ini;
    if (!ini.load(m_sistema.ProgramFolder + QStringLiteral("sistema.ini")))
        return true; // the defaults serve
    const QString url = ini.value(QStringLiteral("CEP"), QStringLiteral("URL")).trimmed();
    if (!url.isEmpty()) {
        const QUrl parsed(url);
        if (parsed.isValid() && !parsed.scheme().isEmpty()) m_baseUrl = parsed;
    }
    bool ok = false;
    const int seconds =
        ini.value(QStringLiteral("CEP"), QStringLiteral("TempoLimite")).trimmed().toInt(&ok);
    if (ok && seconds > 0) m_timeoutMs = seconds * 1000;
    return true;
}

TdtmCep::Result TdtmCep::BuscarPorCep(const QString& cep) {
    Result result;
    const QString digits = digitsOf(cep);
    if (digits.size() != 8) {
        result.message = QStringLiteral("CEP inválido");
        return result;
    }
    // The local event loop still dispatches timers and other non-input events, so a second call
    // can arrive while the first waits; this flag refuses it.
    if (m_busy) {
        result.message = QStringLiteral("Uma busca de CEP já está em andamento.");
        return result;
    }
    m_busy = true;

    QString base = m_baseUrl.toString();
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    QNetworkRequest request(QUrl(base + digits + QStringLiteral("/json/")));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Kestrel"));
    request.setRawHeader("Accept", "application/json");

    QNetworkAccessManager manager;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QNetworkReply* reply = manager.get(request);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The lambda captures locals by reference. That is valid because the timer is stopped before
    // they go out of scope.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort(); // finishes the reply, which ends the loop
    });
    timer.start(m_timeoutMs);
    {
        WaitCursor wait;
        // If the reply had already finished before the connect, its finished signal is gone and
        // the loop would sit until the time-out. User input is excluded so no click or key acts
        // during the wait.
        if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    timer.stop();
    m_busy = false;

    // The status is 0 when no HTTP answer arrived, such as after an abort or a connection failure.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    reply->deleteLater();

    // The time-out is tested first because abort() also sets an error code. The HTTP status comes
    // before the generic error because Qt also reports an error for statuses like 404, and the
    // status gives the more specific message.
    if (timedOut) {
        // Rounds up to whole seconds: 1500 ms gives "2 segundos" and 1000 ms gives "1 segundo".
        const int seconds = (m_timeoutMs + 999) / 1000;
        result.message =
            QStringLiteral("O serviço de CEP não respondeu em %1. Tente novamente mais tarde.")
                .arg(seconds == 1 ? QStringLiteral("1 segundo")
                                  : QStringLiteral("%1 segundos").arg(seconds));
        return result;
    }
    if (status >= 400) {
        result.message =
            QStringLiteral(
                "O serviço de CEP respondeu com erro (HTTP %1). Tente novamente mais tarde.")
                .arg(status);
        return result;
    }
    if (error != QNetworkReply::NoError) {
        result.message = QStringLiteral(
            "Não foi possível consultar o CEP: o serviço de CEP não pôde ser alcançado. "
            "Verifique a conexão com a internet e tente novamente.");
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        result.message =
            QStringLiteral("O serviço de CEP enviou uma resposta que não pôde ser lida.");
        return result;
    }
    const QJsonObject o = doc.object();
    if (notFound(o)) {
        result.outcome = Result::Outcome::NotFound;
        result.message = QStringLiteral("CEP não encontrado");
        return result;
    }
    // A missing or non-string key yields an empty string.
    auto text = [&o](const char* key) { return o.value(QLatin1String(key)).toString().trimmed(); };
    CepAddress& a = result.address;
    const QString found = digitsOf(text("cep"));
    // The service's own code is used when it has eight digits; otherwise the typed digits are
    // used. Either way "01310100" becomes "01310-100".
    const QString code = found.size() == 8 ? found : digits;
    a.cep = code.left(5) + QLatin1Char('-') + code.mid(5);
    a.logradouro = text("logradouro");
    a.complemento = text("complemento");
    a.bairro = text("bairro");
    a.localidade = text("localidade");
    a.uf = text("uf").toUpper();
    a.ibge = text("ibge");
    // An answer with neither city nor state is treated as unreadable, not as found.
    if (a.localidade.isEmpty() && a.uf.isEmpty()) {
        result.message =
            QStringLiteral("O serviço de CEP enviou uma resposta que não pôde ser lida.");
        return result;
    }
    result.outcome = Result::Outcome::Found;
    return result;
}

bool TdtmCep::BuscarPeloCep(Dataset& clientes) {
    Dialogs& dialogs = m_sistema.dialogs();
    // No customer to write into (a new one being typed counts).
    if (m_busy || !clientes.isActive() ||
        (clientes.state() == Dataset::State::Browse && clientes.isEmpty()))
        return false;
    const std::optional<QString> typed =
        dialogs.input(QStringLiteral("Busca de CEP"),
                      QStringLiteral("Informe o CEP (somente números)"), QString());
    // No value means the user cancelled; nothing is shown.
    if (!typed) return false;
    // Checked here so the user gets a warning without a request; BuscarPorCep would refuse it too.
    if (digitsOf(*typed).size() != 8) {
        dialogs.message(QStringLiteral("CEP inválido"), Dialogs::Kind::Warning);
        return false;
    }
    const Result r = BuscarPorCep(*typed);
    if (!r.found()) {
        // A CEP that is not found is a warning; time-outs, HTTP errors and unreadable answers are
        // errors.
        dialogs.message(r.message, r.outcome == Result::Outcome::NotFound ? Dialogs::Kind::Warning
                                                                          : Dialogs::Kind::Error);
        return false;
    }
    // Remembers whether this method put the row into edit, so that only that edit is cancelled on
    // failure.
    const bool started = clientes.state() == Dataset::State::Browse;
    if (started && !clientes.edit()) return false;
    const CepAddress& a = r.address;
    // The && chain stops at the first setValue that fails.
    const bool written = clientes.setValue(QStringLiteral("TX_CEP"), a.cep) &&
                         clientes.setValue(QStringLiteral("TX_ENDERECO"), a.logradouro) &&
                         clientes.setValue(QStringLiteral("TX_COMPLEMENTO"), a.complemento) &&
                         clientes.setValue(QStringLiteral("TX_BAIRRO"), a.bairro) &&
                         clientes.setValue(QStringLiteral("TX_CIDADE"), a.localidade) &&
                         clientes.setValue(QStringLiteral("TX_ESTADO"), a.uf) &&
                         clientes.setValue(QStringLiteral("CD_CIDADE"), a.ibge);
    if (!written) {
        if (started) clientes.cancel();
        return false;
    }
    // The row stays in edit or insert mode; posting it is left to the caller.
    return true;
}
