#include "ReportsFixture.h"
#include "SmtpTestServer.h"

#include "reports/SendMail.h"
#include "reports/SmtpClient.h"

namespace {

class MailTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        setAttachmentProbe([this] { return clientTakesAttachments; });
        existing = path(QStringLiteral("fatura.pdf"));
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 conteúdo de teste\n");
    }
    void TearDown() override {
        setAttachmentProbe({});
        ReportsTest::TearDown();
    }
    void companyAccount(const QString& host, int port) {
        ASSERT_TRUE(sistema->connection().execute(
            QStringLiteral(
                "UPDATE SIS_EMPRESA SET TX_NOME = 'Oficina Ação Ltda', TX_EMAIL_CONTA = "
                "'oficina@example.com', "
                "TX_EMAIL_USUARIO = 'oficina', TX_EMAIL_SENHA = 's3nha', TX_EMAIL_SMTP = :H, "
                "TX_EMAIL_SMTP_PORTA = :P"),
            {{"H", host}, {"P", port}}));
    }
    bool clientTakesAttachments = true;
    QString existing;
};

TEST_F(MailTest, HandOverDropsMissingAttachmentsAndMapsTheClientsAnswer) {
    const QString missing = path(QStringLiteral("nao-existe.pdf"));
    EXPECT_TRUE(SendMailMAPI(*sistema, QStringLiteral("cliente@example.com"),
                             QStringLiteral("Fatura"), QStringLiteral("Segue a fatura."), true,
                             {missing, existing}));
    ASSERT_EQ(dialogs.mails.size(), 1);
    const Dialogs::MailHandOver& m = dialogs.mails[0];
    EXPECT_EQ(m.recipientAddress, QStringLiteral("cliente@example.com"));
    EXPECT_EQ(m.recipientName, QStringLiteral("cliente@example.com"));
    EXPECT_EQ(m.subject, QStringLiteral("Fatura"));
    EXPECT_EQ(m.body, QStringLiteral("Segue a fatura."));
    EXPECT_EQ(m.attachments, QStringList{existing});
    EXPECT_TRUE(dialogs.shown.isEmpty());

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
        dialogs.shown.clear();
        dialogs.mailResult = c.result;
        EXPECT_EQ(SendMailMAPI(*sistema, QStringLiteral("a@b.c"), {}, {}, true, {existing}),
                  c.expected);
        EXPECT_EQ(dialogs.lastText(), c.message);
    }

    // A client that would lose the attachment is not given the message at all.
    dialogs.mailResult = Dialogs::MailResult::Sent;
    dialogs.mails.clear();
    clientTakesAttachments = false;
    EXPECT_FALSE(SendMailMAPI(*sistema, QStringLiteral("a@b.c"), {}, {}, true, {existing}));
    EXPECT_TRUE(dialogs.mails.isEmpty());
    EXPECT_TRUE(SendMailMAPI(*sistema, QStringLiteral("a@b.c"), {}, {}, true, {missing}));
    EXPECT_EQ(dialogs.mails.size(), 1);
}

TEST_F(MailTest, CompanyAccountSendsOverSmtpWithTheAttachment) {
    SmtpTestServer server;
    companyAccount(QStringLiteral("127.0.0.1"), server.port());
    EXPECT_TRUE(SendMailMAPI(*sistema, QStringLiteral("cliente@example.com"),
                             QStringLiteral("Ordem de Serviço 00012"),
                             QStringLiteral("Olá,\nsegue a ordem.\n.\nAtenciosamente"), true,
                             {path(QStringLiteral("nao-existe.pdf")), existing}));
    EXPECT_TRUE(dialogs.mails.isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.lastText().toStdString();
    const auto got = server.messages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].from, "<oficina@example.com>");
    EXPECT_EQ(got[0].to, "<cliente@example.com>");
    EXPECT_EQ(got[0].auth, QByteArray("\0oficina\0s3nha", 14));
    EXPECT_TRUE(got[0].data.contains("Subject: =?UTF-8?B?" +
                                     QStringLiteral("Ordem de Serviço 00012").toUtf8().toBase64() +
                                     "?="));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(attachmentOf(got[0].data, "fatura.pdf"), f.readAll());
    EXPECT_FALSE(got[0].data.contains("nao-existe"));

    // directSend off: the desktop client (with its compose window) gets the message.
    EXPECT_TRUE(
        SendMailMAPI(*sistema, QStringLiteral("cliente@example.com"), {}, {}, false, {existing}));
    EXPECT_EQ(dialogs.mails.size(), 1);
    EXPECT_EQ(server.messages().size(), 1);
}

TEST_F(MailTest, SmtpFailureShowsTheCodeAndIsNoSuccess) {
    int closedPort = 0;
    {
        SmtpTestServer gone;
        closedPort = gone.port();
    }
    companyAccount(QStringLiteral("127.0.0.1"), closedPort);
    EXPECT_FALSE(SendMailMAPI(*sistema, QStringLiteral("cliente@example.com"), QStringLiteral("x"),
                              {}, true, {existing}));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Ocorreu um erro inesperado!\rCódigo: 7")});
    EXPECT_TRUE(dialogs.mails.isEmpty());
}

TEST(SmtpTls, OnlyThisMachineMayTalkPlain) {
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
