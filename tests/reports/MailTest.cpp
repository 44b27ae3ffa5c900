/*
 * Tests the mail path in three ways: handing a message to the desktop mail client through the
 * recording dialogs stub, sending it over SMTP to a local test server with the company's account,
 * and turning each failure into a message the user can act on. The fixture points the attachment
 * probe at a flag the tests can flip and writes a small attachment into the test folder. Its
 * TearDown resets the probe and the SMTP timeout, so one test's settings never reach the next.
 * companyAccount writes the host and port under test into the company record, where SendMailMAPI
 * and SendMail find them. SmtpClient is also called directly to check TLS modes, timeouts and the
 * default TLS choice.
 */
#include "ReportsFixture.h"
#include "SmtpTestServer.h"

#include "reports/SendMail.h"
#include "reports/SmtpClient.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

namespace {

class MailTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        // The probe reads the member at call time, so a test can change clientTakesAttachments
        // between two sends.
        setAttachmentProbe([this] { return clientTakesAttachments; });
        // The existing attachment: a PDF header line and non-ASCII text. Its bytes are later
        // compared with what the SMTP server received.
        existing = path(QStringLiteral("fatura.pdf"));
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 conteúdo de teste\n");
    }
    void TearDown() override {
        // These are reset here because SmtpFailuresNameTheirCause lowers the timeout to 1 s, and
        // each test installs its own probe.
        setAttachmentProbe({});
        setSmtpTimeout(60);
        ReportsTest::TearDown();
    }
    void companyAccount(const QString& host, int port) {
        // The statement has no WHERE clause, so every company row gets this account, host and
        // port.
        ASSERT_TRUE(sistema->connection().execute(
            QStringLiteral(
                "UPDATE SIS_EMPRESA SET TX_NOME = 'Oficina Ação Ltda', TX_EMAIL_CONTA = "
                "'oficina@example.com', "
                "TX_EMAIL_USUARIO = 'oficina', TX_EMAIL_SENHA = 's3nha', TX_EMAIL_SMTP = :H, "
                "TX_EMAIL_SMTP_PORTA = :P"),
            {{"H", host}, {"P", port}}));
    }
    // Read by the probe. It starts true, so the client is taken to accept attachments.
    bool clientTakesAttachments = true;
    QString existing;
};

TEST_F(MailTest, HandOverDropsMissingAttachmentsAndMapsTheClientsAnswer) {
    // This file is never created, so the send must drop it rather than fail.
    const QString missing = path(QStringLiteral("nao-existe.pdf"));
    EXPECT_TRUE(SendMailMAPI(*sistema, QStringLiteral("cliente@example.com"),
                             QStringLiteral("Fatura"), QStringLiteral("Segue a fatura."), true,
                             {missing, existing}));
    // The dialogs stub records one handover, with the missing path removed and the existing one
    // kept.
    ASSERT_EQ(dialogs.mails.size(), 1);
    const Dialogs::MailHandOver& m = dialogs.mails[0];
    EXPECT_EQ(m.recipientAddress, QStringLiteral("cliente@example.com"));
    // When only an address is given, the recipient's display name is the address itself.
    EXPECT_EQ(m.recipientName, QStringLiteral("cliente@example.com"));
    EXPECT_EQ(m.subject, QStringLiteral("Fatura"));
    EXPECT_EQ(m.body, QStringLiteral("Segue a fatura."));
    EXPECT_EQ(m.attachments, QStringList{existing});
    // No warning is shown for the dropped attachment.
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // The client opens the message for the user to send: it has not been sent yet.
    EXPECT_EQ(SendMail(*sistema, QStringLiteral("a@b.c"), {}, {}, true, {existing}),
              MailOutcome::OpenedInClient);

    // Each case pairs a client answer with the boolean SendMailMAPI returns and the text shown to
    // the user. A cancel or a missing client shows nothing; a failure shows a generic error with
    // code 1.
    struct Case {
        Dialogs::MailResult result;
        bool expected;
        QString message;
    };
    const Case cases[] = {
        {Dialogs::MailResult::Cancelled, false, {}},
        {Dialogs::MailResult::NoClient, false, {}},
        {Dialogs::MailResult::Failed, false,
         QStringLiteral("Ocorreu um erro inesperado!\rCódigo: 1")},
    };
    for (const Case& c : cases) {
        // Cleared each round, so lastText() reflects only the current case.
        dialogs.shown.clear();
        dialogs.mailResult = c.result;
        EXPECT_EQ(SendMailMAPI(*sistema, QStringLiteral("a@b.c"), {}, {}, true, {existing}),
                  c.expected);
        EXPECT_EQ(dialogs.lastText(), c.message);
    }

    // A client that would lose the attachment is not given the message at all.
    dialogs.mailResult = Dialogs::MailResult::Sent;
    dialogs.mails.clear();
    // With the probe false and a real attachment, nothing reaches the client and the call fails.
    // With only a missing attachment there is nothing left to lose, so the handover goes ahead and
    // succeeds.
    clientTakesAttachments = false;
    EXPECT_FALSE(SendMailMAPI(*sistema, QStringLiteral("a@b.c"), {}, {}, true, {existing}));
    EXPECT_TRUE(dialogs.mails.isEmpty());
    EXPECT_TRUE(SendMailMAPI(*sistema, QStringLiteral("a@b.c"), {}, {}, true, {missing}));
    EXPECT_EQ(dialogs.mails.size(), 1);
}

TEST_F(MailTest, CompanyAccountSendsOverSmtpWithTheAttachment) {
    SmtpTestServer server;
    // The company account now points at the local server. With directSend true, the message goes
    // out over SMTP.
    companyAccount(QStringLiteral("127.0.0.1"), server.port());
    // The body holds a line with a lone ".". In SMTP's DATA phase that marks the end of a message
    // unless escaped, and the server must still receive exactly one whole message.
    EXPECT_TRUE(SendMailMAPI(*sistema, QStringLiteral("cliente@example.com"),
                             QStringLiteral("Ordem de Serviço 00012"),
                             QStringLiteral("Olá,\nsegue a ordem.\n.\nAtenciosamente"), true,
                             {path(QStringLiteral("nao-existe.pdf")), existing}));
    // A direct send does not also hand the message to the desktop client.
    EXPECT_TRUE(dialogs.mails.isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.lastText().toStdString();
    const auto got = server.messages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].from, "<oficina@example.com>");
    EXPECT_EQ(got[0].to, "<cliente@example.com>");
    // This is the AUTH PLAIN payload: an empty authorization identity, NUL, user, NUL, password,
    // which comes to 1 + 7 + 1 + 5 = 14 bytes. The explicit length keeps the leading NUL; the
    // const char* constructor alone would stop at it.
    EXPECT_EQ(got[0].auth, QByteArray("\0oficina\0s3nha", 14));
    // The subject contains "ç", so it must travel as a UTF-8, base64 encoded word.
    EXPECT_TRUE(got[0].data.contains("Subject: =?UTF-8?B?" +
                                     QStringLiteral("Ordem de Serviço 00012").toUtf8().toBase64() +
                                     "?="));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // attachmentOf pulls the part named fatura.pdf out of the raw message, and its bytes must
    // equal the file on disk.
    EXPECT_EQ(attachmentOf(got[0].data, "fatura.pdf"), f.readAll());
    EXPECT_FALSE(got[0].data.contains("nao-existe"));

    // directSend off: the desktop client (with its compose window) gets the message.
    EXPECT_TRUE(
        SendMailMAPI(*sistema, QStringLiteral("cliente@example.com"), {}, {}, false, {existing}));
    EXPECT_EQ(dialogs.mails.size(), 1);
    EXPECT_EQ(server.messages().size(), 1);
}

// Each way the company's server can fail is told in words the user can act on, never as a
// library's code, and the message is not handed to the desktop client instead.
TEST_F(MailTest, SmtpFailuresNameTheirCause) {
    // A one-second timeout keeps the silent-server case short.
    setSmtpTimeout(1);
    int closedPort = 0;
    {
        // A server opened and destroyed at once leaves a port with no listener, so a connection to
        // it is refused.
        SmtpTestServer gone;
        closedPort = gone.port();
    }
    // RefuseAuth rejects the login. Silent accepts the connection and never answers.
    SmtpTestServer refusing(SmtpTestServer::Mode::RefuseAuth);
    SmtpTestServer silent(SmtpTestServer::Mode::Silent);
    struct Case {
        const char* name;
        QString host;
        int port;
        QString expected;
    };
    // Each text names the host, plus the port or the user where that is what to check, and points
    // to the company record. The unknown host uses the reserved .invalid domain, which never
    // resolves.
    const Case cases[] = {
        {"connection refused", QStringLiteral("127.0.0.1"), closedPort,
         QStringLiteral("O servidor de e-mail \"127.0.0.1\" recusou a conexão na porta %1. "
                        "Confira o servidor e a porta SMTP no cadastro da empresa.")
             .arg(closedPort)},
        {"login refused", QStringLiteral("127.0.0.1"), refusing.port(),
         QStringLiteral("O servidor de e-mail \"127.0.0.1\" recusou a autenticação do usuário "
                        "\"oficina\". Confira o usuário e a senha da conta de e-mail no "
                        "cadastro da empresa.")},
        {"server never answers", QStringLiteral("127.0.0.1"), silent.port(),
         QStringLiteral("O servidor de e-mail \"127.0.0.1\" não respondeu a tempo (tempo "
                        "esgotado). Tente novamente mais tarde.")},
        {"unknown host", QStringLiteral("nohost.invalid"), 587,
         QStringLiteral("Servidor de e-mail \"nohost.invalid\" não encontrado. Confira o nome "
                        "do servidor SMTP no cadastro da empresa e a conexão com a internet.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each round, so texts() holds only the current case's messages.
        dialogs.clear();
        companyAccount(c.host, c.port);
        EXPECT_FALSE(SendMailMAPI(*sistema, QStringLiteral("cliente@example.com"),
                                  QStringLiteral("x"), {}, true, {existing}));
        // Exactly one message, shown as an error, and no fallback to the desktop client.
        EXPECT_EQ(dialogs.texts(), QStringList{c.expected});
        ASSERT_FALSE(dialogs.shown.isEmpty());
        EXPECT_EQ(dialogs.shown[0].kind, Dialogs::Kind::Error);
        EXPECT_TRUE(dialogs.mails.isEmpty());
    }
    // The login was refused, so no message reached that server.
    EXPECT_TRUE(refusing.messages().isEmpty());
}

// While the message goes out the program keeps handling events: the progress window shows,
// and its "Cancelar" stops a transfer that would otherwise wait for the server.
TEST_F(MailTest, CancelarStopsTheTransfer) {
    // This server never replies. Without the cancel, the send would wait until the SMTP timeout.
    SmtpTestServer silent(SmtpTestServer::Mode::Silent);
    companyAccount(QStringLiteral("127.0.0.1"), silent.port());
    bool seen = false;
    QString label;
    // Polls every 20 ms. Its slot can only run if SendMail keeps the event loop turning while it
    // waits on the server.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* p = qobject_cast<QProgressDialog*>(w);
            // Only the visible mail progress window counts, found by its object name among the
            // top-level widgets.
            if (!p || !p->isVisible() || p->objectName() != QLatin1String(kMailProgressWindowName))
                continue;
            seen = true;
            label = p->labelText();
            EXPECT_TRUE(p->isModal());
            auto* cancel = p->findChild<QPushButton*>();
            ASSERT_TRUE(cancel);
            EXPECT_EQ(cancel->text(), QStringLiteral("Cancelar"));
            // The timer is stopped before the click, so the slot cannot fire again on a later
            // tick.
            poll.stop();
            cancel->click();
            return;
        }
    });
    poll.start();
    // Cancelled is a distinct outcome from a failure, which is why no error dialog is expected
    // below.
    EXPECT_EQ(SendMail(*sistema, QStringLiteral("cliente@example.com"), QStringLiteral("x"), {},
                       true, {existing}),
              MailOutcome::Cancelled);
    poll.stop();
    EXPECT_TRUE(seen);
    EXPECT_EQ(label, QStringLiteral("Enviando o e-mail..."));
    // Once SendMail returns, the progress window must no longer be visible.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->objectName() == QLatin1String(kMailProgressWindowName));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_TRUE(dialogs.mails.isEmpty());
}

// What the library reports about TLS and silence, named for the user.
TEST(SmtpClientFailures, TlsAndTimeOut) {
    SmtpTestServer plain;
    SmtpTestServer silent(SmtpTestServer::Mode::Silent);
    // The account is built directly, without the company record. The one-second timeout keeps the
    // silent case short.
    SmtpClient::Account account;
    account.host = QStringLiteral("127.0.0.1");
    account.sender = QStringLiteral("oficina@example.com");
    account.timeoutSeconds = 1;
    const SmtpClient::Message message{
        QStringLiteral("cliente@example.com"), QStringLiteral("x"), QStringLiteral("y"), {}};
    const QString tls = QStringLiteral(
        "Não foi possível estabelecer uma conexão segura (TLS) com o servidor de e-mail "
        "\"127.0.0.1\". Confira a porta SMTP no cadastro da empresa.");
    struct Case {
        const char* name;
        int port;
        SmtpClient::Tls mode;
        SmtpClient::Failure failure;
        QString text;
    };
    // A plain server offers no STARTTLS, so Required fails. Implicit opens with a TLS handshake
    // the plain server cannot answer. IfOffered against a silent server never gets a greeting and
    // times out.
    const Case cases[] = {
        {"STARTTLS required, not offered", plain.port(), SmtpClient::Tls::Required,
         SmtpClient::Failure::Tls, tls},
        {"TLS from the first byte to a plain server", plain.port(), SmtpClient::Tls::Implicit,
         SmtpClient::Failure::Tls, tls},
        {"silent server", silent.port(), SmtpClient::Tls::IfOffered, SmtpClient::Failure::Timeout,
         QStringLiteral("O servidor de e-mail \"127.0.0.1\" não respondeu a tempo (tempo "
                        "esgotado). Tente novamente mais tarde.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        account.port = c.port;
        account.tls = c.mode;
        const SmtpClient::Result r = SmtpClient::send(account, message);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failure, c.failure) << r.error.toStdString();
        // The timeout text is the same one the company-account test expects from SendMailMAPI.
        EXPECT_EQ(SmtpClient::failureText(account, message, r), c.text);
    }
    // No case got as far as sending a message.
    EXPECT_TRUE(plain.messages().isEmpty());
}

TEST(SmtpTls, OnlyThisMachineMayTalkPlain) {
    // In these cases the loopback address and localhost get IfOffered, which allows plain text, on
    // any port. The remote host gets Implicit on 465 and Required on 587 and 25.
    EXPECT_EQ(SmtpClient::defaultTls(QStringLiteral("smtp.example.com"), 465),
              SmtpClient::Tls::Implicit);
    EXPECT_EQ(SmtpClient::defaultTls(QStringLiteral("smtp.example.com"), 587),
              SmtpClient::Tls::Required);
    EXPECT_EQ(SmtpClient::defaultTls(QStringLiteral("smtp.example.com"), 25),
              SmtpClient::Tls::Required);
    EXPECT_EQ(SmtpClient::defaultTls(QStringLiteral("127.0.0.1"), 2525),
              SmtpClient::Tls::IfOffered);
    EXPECT_EQ(SmtpClient::defaultTls(QStringLiteral("localhost"), 25), SmtpClient::Tls::IfOffered);
}

} // namespace
