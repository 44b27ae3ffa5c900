/*
 * Tests the postal-code lookup module against a local HTTP server that returns one canned answer
 * per request path. Before creating the module, the fixture appends that server's address and a
 * one-second limit to sistema.ini. It then creates a customer with a known address, so each test
 * can compare the address fields before and after a lookup. Each test queues the input-box reply
 * first, then calls the lookup and checks the dialogs shown, the paths the server received, the
 * dataset state and the resulting field values.
 */
#include "customers/dtmCep.h"
#include "finance/QuennetFixture.h"

#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A small HTTP server on 127.0.0.1 that answers like the postal-code service: one canned
// answer per path, and a path it never answers.
class CepServer : public QObject {
public:
    // status and body are what the server writes back; hang makes it read the request and never
    // reply, so only the client's time limit ends the wait.
    struct Answer {
        int status = 200;
        QByteArray body;
        bool hang = false;
    };
    // Keyed by the exact request path, e.g. "/ws/01001000/json/"; any path not present gets a 404
    // answer with the body "Not found".
    QHash<QByteArray, Answer> answers;
    // Every path whose full header block arrived is appended in order, hanging ones included, so a
    // test can tell whether the module asked the server at all.
    QList<QByteArray> requested;

    CepServer() {
        // Port 0 lets the system pick a free port, which base() reads back through serverPort().
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several queued connections, so all pending
            // ones are taken.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QUrl base() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/ws").arg(server.serverPort()));
    }

private:
    // Data may arrive in pieces, so bytes are gathered per socket until the blank line that ends
    // the headers. The path is the second space-separated token of the request line, e.g. "GET
    // /ws/01001000/json/ HTTP/1.1" gives "/ws/01001000/json/"; any request body is ignored.
    void serve(QTcpSocket* s) {
        QByteArray& buffer = pending[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        const QByteArray path = buffer.split(' ').value(1);
        // The buffer entry is dropped once the headers are complete, so a later readyRead on the
        // same socket starts a new buffer.
        pending.remove(s);
        requested << path;
        const Answer a = answers.value(path, Answer{404, "Not found", false});
        if (a.hang) return; // keeps the connection open, says nothing
        const QByteArray reason = a.status == 200 ? "OK" : "Error";
        // Content-Length and Connection: close tell the client where the body ends.
        s->write("HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason +
                 "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                 QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body);
        s->disconnectFromHost();
    }
    QTcpServer server;
    QHash<QTcpSocket*, QByteArray> pending;
};

// Full answer for 01001000; the test below expects cep, logradouro, complemento, bairro,
// localidade, uf and ibge in the customer.
const QByteArray kSe = R"({
  "cep": "01001-000",
  "logradouro": "Praça da Sé",
  "complemento": "lado ímpar",
  "unidade": "",
  "bairro": "Sé",
  "localidade": "São Paulo",
  "uf": "SP",
  "ibge": "3550308",
  "gia": "1004",
  "ddd": "11",
  "siafi": "7107"
})";

class CepTest : public QuennetFixture {
protected:
    void SetUp() override {
        QuennetFixture::SetUp();
        // Five cases: a found address, an answer with the erro flag, HTTP 500, a body that is not
        // JSON, and a request that is never answered.
        server.answers.insert("/ws/01001000/json/", {200, kSe, false});
        server.answers.insert("/ws/99999999/json/", {200, R"({"erro": true})", false});
        server.answers.insert("/ws/12345678/json/", {500, "falha interna", false});
        server.answers.insert("/ws/22222222/json/", {200, "<html>manutenção</html>", false});
        server.answers.insert("/ws/33333333/json/", {200, {}, true});
        // The service's address and time-out come from sistema.ini.
        QFile ini(folder.path() + QStringLiteral("/sistema.ini"));
        // Append keeps whatever sistema.ini already holds and adds the [CEP] section after it.
        ASSERT_TRUE(ini.open(QIODevice::Append));
        // TempoLimite=1 ends up as 1000 ms, as DefaultsToThePublicServiceOverHttps checks through
        // timeoutMs().
        ini.write(QStringLiteral("[CEP]\nURL=%1\nTempoLimite=1\n")
                      .arg(server.base().toString())
                      .toUtf8());
        ini.close();
        // The module is created only after the ini is written, so DataModuleCreate picks up the
        // local server's address.
        cep = std::make_unique<TdtmCep>(*sistema);
        ASSERT_TRUE(cep->DataModuleCreate());
        // Every address field differs from the canned answers, so an overwrite is visible;
        // NR_NUMERO 42 is the one field a lookup must keep.
        ASSERT_TRUE(newCustomer(QStringLiteral("Cliente"), {{"TX_ENDERECO", "Rua Velha"},
                                                            {"NR_NUMERO", 42},
                                                            {"TX_COMPLEMENTO", "fundos"},
                                                            {"TX_BAIRRO", "Antigo"},
                                                            {"TX_CIDADE", "Campinas"},
                                                            {"TX_ESTADO", "SP"},
                                                            {"TX_CEP", "13000-000"},
                                                            {"CD_CIDADE", "3509502"}}));
        // Dialogs recorded during set-up are dropped, so tests count only their own.
        dialogs.clear();
    }
    void TearDown() override {
        // The module is destroyed before the base fixture tears down the system object it was
        // built from.
        cep.reset();
        QuennetFixture::TearDown();
    }
    // Eight fields in a fixed order, as strings, so a whole address compares in one EXPECT_EQ.
    QStringList address() {
        QStringList out;
        for (const char* f : {"TX_CEP", "TX_ENDERECO", "NR_NUMERO", "TX_COMPLEMENTO", "TX_BAIRRO",
                              "TX_CIDADE", "TX_ESTADO", "CD_CIDADE"})
            out << quennet->tblClientes.value(QLatin1String(f)).toString();
        return out;
    }

    CepServer server;
    std::unique_ptr<TdtmCep> cep;
};

TEST_F(CepTest, DefaultsToThePublicServiceOverHttps) {
    // sistema.ini is removed before this module's DataModuleCreate, so it gets the defaults, an
    // https base and 10000 ms.
    TdtmCep plain(*sistema);
    QFile::remove(folder.path() + QStringLiteral("/sistema.ini"));
    ASSERT_TRUE(plain.DataModuleCreate());
    EXPECT_EQ(plain.baseUrl(), QUrl(QStringLiteral("https://viacep.com.br/ws/")));
    EXPECT_EQ(plain.timeoutMs(), 10000);
    EXPECT_EQ(cep->baseUrl(), server.base());
    EXPECT_EQ(cep->timeoutMs(), 1000);
}

// A found address overwrites the whole address but the house number, in edit mode.
TEST_F(CepTest, FoundAddressIsWrittenIntoTheCustomer) {
    // Typed with a hyphen; the request path carries only the eight digits.
    dialogs.inputs.enqueue(QStringLiteral("01001-000"));
    ASSERT_TRUE(cep->BuscarPeloCep(quennet->tblClientes)) << dialogs.lastText().toStdString();
    EXPECT_EQ(server.requested, QList<QByteArray>{"/ws/01001000/json/"});
    ASSERT_EQ(dialogs.shown.size(), 1); // the input box alone
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Busca de CEP"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Informe o CEP (somente números)"));
    // The lookup leaves the record in Edit without posting; the post below is what writes it to
    // the table.
    EXPECT_EQ(quennet->tblClientes.state(), Dataset::State::Edit);
    EXPECT_EQ(address(), (QStringList{"01001-000", "Praça da Sé", "42", "lado ímpar", "Sé",
                                      "São Paulo", "SP", "3550308"}));
    ASSERT_TRUE(quennet->tblClientes.post());
    EXPECT_EQ(scalar(QStringLiteral("SELECT TX_ENDERECO FROM CTR_CLIENTES")).toString(),
              QStringLiteral("Praça da Sé"));
}

TEST_F(CepTest, FailuresLeaveTheCustomerAsItWas) {
    // typed is the input-box reply, message the expected second dialog, asked whether a request
    // should reach the server.
    struct Case {
        const char* typed;
        const char* message;
        bool asked;
    };
    // Seven or ten digits fail before any request; "99999-999" becomes 99999999, whose answer
    // carries the erro flag.
    const Case cases[] = {
        {"1234567", "CEP inválido", false},
        {"01001-0000", "CEP inválido", false},
        {"99999-999", "CEP não encontrado", true},
        {"12345678", "O serviço de CEP respondeu com erro (HTTP 500). Tente novamente mais tarde.",
         true},
        {"22222222", "O serviço de CEP enviou uma resposta que não pôde ser lida.", true},
        {"33333333", "O serviço de CEP não respondeu em 1 segundo. Tente novamente mais tarde.",
         true},
    };
    const QStringList before = address();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.clear();
        server.requested.clear();
        dialogs.inputs.enqueue(QString::fromUtf8(c.typed));
        EXPECT_FALSE(cep->BuscarPeloCep(quennet->tblClientes));
        EXPECT_EQ(dialogs.texts(),
                  (QStringList{"Informe o CEP (somente números)", QString::fromUtf8(c.message)}));
        EXPECT_EQ(server.requested.size(), c.asked ? 1 : 0);
        // After a failed lookup the record is back in Browse, not left in edit mode.
        EXPECT_EQ(quennet->tblClientes.state(), Dataset::State::Browse);
        EXPECT_EQ(address(), before);
    }
    // Cancelling the input box does nothing at all.
    dialogs.clear();
    // An empty optional is a cancelled input box.
    dialogs.inputs.enqueue(std::nullopt);
    EXPECT_FALSE(cep->BuscarPeloCep(quennet->tblClientes));
    EXPECT_EQ(dialogs.shown.size(), 1); // the input box alone
}

TEST_F(CepTest, NoServiceAtTheAddressIsAClearMessage) {
    // Binding and then closing gives a local port where a connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close(); // nobody listens there any more
    cep->setBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/ws/").arg(port)));
    dialogs.inputs.enqueue(QStringLiteral("01001000"));
    EXPECT_FALSE(cep->BuscarPeloCep(quennet->tblClientes));
    EXPECT_EQ(dialogs.lastText(),
              QStringLiteral("Não foi possível consultar o CEP: o serviço de CEP não pôde ser "
                             "alcançado. Verifique a conexão com a internet e tente novamente."));
    EXPECT_EQ(quennet->tblClientes.state(), Dataset::State::Browse);
}

// While the service is asked, the program goes on handling its events (the windows repaint),
// but no second lookup can start.
TEST_F(CepTest, WaitingKeepsTheEventLoopRunning) {
    // operator[] returns a reference, so this edits the stored answer; with the 300 ms limit
    // below, the lookup ends by time-out.
    server.answers["/ws/01001000/json/"].hang = true;
    cep->setTimeoutMs(300);
    int ticks = 0;
    bool busyMeanwhile = false;
    TdtmCep::Result second;
    QTimer tick;
    // Ticks can only fire if events are handled during the wait; the first tick starts a second
    // lookup, which must be refused at once.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        busyMeanwhile = cep->busy();
        if (ticks == 1) second = cep->BuscarPorCep(QStringLiteral("99999999"));
    });
    tick.start(20);
    const TdtmCep::Result r = cep->BuscarPorCep(QStringLiteral("01001000"));
    tick.stop();
    EXPECT_FALSE(r.found());
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_FALSE(second.found());
    EXPECT_EQ(second.message, QStringLiteral("Uma busca de CEP já está em andamento."));
    // busy is cleared again once the timed-out lookup returns.
    EXPECT_FALSE(cep->busy());
}

} // namespace
