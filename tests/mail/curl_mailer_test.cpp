#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "base/system_clock.h"
#include "mail/curl_mailer.h"
#include "mail/mail_check.h"
#include "mail_servers.h"
#include "support/manual_clock.h"
#include "support/qstring_printer.h"
#include "support/temp_folder.h"
#include "text/cp932.h"

namespace vel {
namespace {

const QString kTab = QStringLiteral("\t");

// Limits short enough that a dead server costs the test about a second.
const MailTimeouts kShort{1'000, 4'000, 1};

class CurlMailerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::haveAiosmtpd()) GTEST_SKIP() << "/usr/bin/python3 has no aiosmtpd";
        ASSERT_TRUE(inbox.isValid());
        smtp = std::make_unique<test::PythonServer>(QStringLiteral("smtp_sink.py"), QStringList{inbox.path()});
        ASSERT_GT(smtp->port(), 0) << "the SMTP sink did not start";
    }

    QString hostPort() const { return QStringLiteral("127.0.0.1:") + QString::number(smtp->port()); }

    QString send(QString server, QString destinations, QString sender, QString subject, QString body) {
        QString logFile = tmp.folder.logFile(QStringLiteral("MailLog.log"));
        QString last;
        return mailer.SendMailEx(logFile, server, destinations, sender, subject, body, last);
    }

    QList<QJsonObject> received() const {
        QList<QJsonObject> out;
        const QStringList files = QDir(inbox.path()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        for (const QString& f : files) {
            QFile file(inbox.filePath(f));
            if (file.open(QIODevice::ReadOnly)) out.append(QJsonDocument::fromJson(file.readAll()).object());
        }
        return out;
    }

    QStringList mailLog() const {
        QString text = cp932::decode(tmp.read(QStringLiteral("Log/MailLog.log")));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }

    static QStringList strings(const QJsonValue& v) {
        QStringList s;
        for (const QJsonValue& e : v.toArray()) s.append(e.toString());
        return s;
    }

    QTemporaryDir inbox;
    test::TempProgramFolder tmp;
    SystemClock clock;
    CurlMailer mailer{clock, kShort};
    std::unique_ptr<test::PythonServer> smtp;
};

TEST_F(CurlMailerTest, JapaneseMailArrivesDecodedWithCopiesAndHiddenBlindCopies) {
    const QString subject = QStringLiteral("[12] ①温度～ｱﾗｰﾑ㎜ 第一工場の計測系統で異常が発生しました");
    const QString body = QStringLiteral("定時報告\r\n※[001] 温度①= 105.2㎜～\r\n  [002] ｱﾗｰﾑ= OK\r\n");
    const QString result =
        send(hostPort(), "a@example.jp" + kTab + "b@example.jp" + kTab + "cc" + kTab + "c@example.jp" + kTab + "bcc" +
                             kTab + "hidden@example.jp",
             QStringLiteral("me@example.jp"), subject, body);
    EXPECT_EQ(result, QString());

    const QList<QJsonObject> mails = received();
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject m = mails[0];
    EXPECT_EQ(m["mail_from"].toString(), "me@example.jp");
    EXPECT_EQ(strings(m["rcpt_tos"]),
              QStringList({"a@example.jp", "b@example.jp", "c@example.jp", "hidden@example.jp"}));
    const QJsonObject h = m["headers"].toObject();
    EXPECT_EQ(h["To"].toString(), "a@example.jp, b@example.jp");
    EXPECT_EQ(h["Cc"].toString(), "c@example.jp");
    EXPECT_EQ(h["From"].toString(), "me@example.jp");
    EXPECT_EQ(h["MIME-Version"].toString(), "1.0");
    for (const char* name : {"Date", "Message-ID"}) EXPECT_FALSE(h[name].toString().isEmpty()) << name;
    EXPECT_FALSE(m["raw_headers"].toString().contains("hidden", Qt::CaseInsensitive));
    EXPECT_FALSE(m["raw_headers"].toString().contains("Bcc", Qt::CaseInsensitive));
    EXPECT_EQ(m["subject"].toString(), subject);
    EXPECT_EQ(m["charset"].toString(), "utf-8");
    EXPECT_EQ(m["transfer_encoding"].toString(), "base64");
    EXPECT_EQ(m["body"].toString().replace("\r\n", "\n"), QString(body).replace("\r\n", "\n"));

    const QStringList log = mailLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].endsWith(", smtp://" + hostPort() +
                                ", to:a@example.jp,b@example.jp cc:c@example.jp bcc:hidden@example.jp, OK (暗号化なし)"))
        << log[0].toStdString();
}

TEST_F(CurlMailerTest, EveryServerFormReachesTheServer) {
    const QString port = QString::number(smtp->port());
    const QStringList forms = {"127.0.0.1:" + port, "smtp://127.0.0.1:" + port, "SMTP://127.0.0.1:" + port + "/",
                               " localhost:" + port + " "};
    for (const QString& server : forms)
        EXPECT_EQ(send(server, "x@example.jp", "me@example.jp", server, "b"), QString()) << server.toStdString();
    const QList<QJsonObject> mails = received();
    ASSERT_EQ(mails.size(), forms.size());
}

TEST_F(CurlMailerTest, RefusedRecipientIsReportedWhileTheOthersGetTheMail) {
    const QString result = send(hostPort(), "ok@example.jp" + kTab + "refuse@example.jp", "me@example.jp", "s", "b");
    EXPECT_TRUE(result.contains("refuse@example.jp")) << result.toStdString();
    EXPECT_TRUE(result.contains("550"));
    const QList<QJsonObject> mails = received();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(strings(mails[0]["rcpt_tos"]), QStringList({"ok@example.jp"}));
}

TEST_F(CurlMailerTest, PopLoginComesBeforeTheMailAndItsPasswordIsNeverLogged) {
    QTemporaryDir popDir;
    const QString popLog = popDir.filePath("pop.log");
    test::PythonServer pop(QStringLiteral("pop3_stub.py"), {popLog, "meter", "s3cret:pw"});
    ASSERT_GT(pop.port(), 0);
    const QString popPart = "127.0.0.1:meter:s3cret:pw:" + QString::number(pop.port());

    EXPECT_EQ(send(hostPort(), "a@example.jp", "me@example.jp" + kTab + popPart + kTab + "pop", "s", "b"), QString());
    QFile f(popLog);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString commands = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(commands.contains("USER meter\nPASS s3cret:pw\n")) << commands.toStdString();
    EXPECT_TRUE(commands.contains("NOOP"));
    EXPECT_EQ(received().size(), 1);

    const QString wrong = "127.0.0.1:meter:wrong-pass:" + QString::number(pop.port());
    const QString result = send(hostPort(), "a@example.jp", "me@example.jp" + kTab + wrong + kTab + "pop", "s", "b");
    EXPECT_FALSE(result.isEmpty());
    EXPECT_EQ(received().size(), 1);  // no mail after a refused login
    const QStringList log = mailLog();
    ASSERT_EQ(log.size(), 2);
    for (const QString& line : log) {
        EXPECT_FALSE(line.contains("s3cret")) << line.toStdString();
        EXPECT_FALSE(line.contains("wrong-pass")) << line.toStdString();
    }
    EXPECT_FALSE(result.contains("wrong-pass"));
}

// Refusals of every kind reach the alarm log through the mail check, each
// within the call's time limit.
TEST_F(CurlMailerTest, EveryFailureGivesAnErrorTextAndAnAlarmLogLine) {
    test::SilentServer silent;
    ASSERT_GT(silent.port(), 0);
    struct Case {
        const char* name;
        QString server;
        QString to;
    };
    const Case cases[] = {
        {"not listening", "127.0.0.1:" + QString::number(test::closedPort()), "a@example.jp"},
        {"never answers", "127.0.0.1:" + QString::number(silent.port()), "a@example.jp"},
        {"every recipient refused", hostPort(), "refuse-1@example.jp" + kTab + "refuse-2@example.jp"},
        {"one recipient refused", hostPort(), "a@example.jp" + kTab + "refuse@example.jp"},
        {"no server name", "", "a@example.jp"},
        {"unknown scheme", "ftp://127.0.0.1", "a@example.jp"},
    };
    for (const Case& c : cases) {
        test::ManualClock manual;
        Timer timer(manual);
        timer.timerInit();
        SettingsRecord settings;
        settings.normalMailOn = true;
        RunState run;
        run.valueCount = 1;
        ScriptTables tables;
        tables.dataItems[0].name = "T";
        RunMonitorModel monitor;
        monitor.records = 1;
        AlarmMailPending pending;
        MailState state;
        startMailRun(state, settings, timer.timerNowMs());
        MailRecords records;
        resetMailRecords(records);
        records[0].server = c.server;
        records[0].recipients = c.to;
        records[0].sender = "me@example.jp";
        struct Log : LogSink {
            void rsLogLine(const QString&) override {}
            void alarmLogLine(const QString& t) override { lines.append(t); }
            QStringList lines;
        } log;
        DirectMailSender sender{mailer};
        MailContext ctx{settings, run, tables, monitor, pending, state, records, timer, sender, log, tmp.folder};
        manual.advanceMs(61'000);

        QElapsedTimer elapsed;
        elapsed.start();
        mailCheck(ctx, true);
        EXPECT_LT(elapsed.elapsed(), 6'000) << c.name;
        ASSERT_EQ(log.lines.size(), 1) << c.name;
        const QString prefix = QStringLiteral("2024/05/01 12:01:01, 通常メールパラメータエラー：");
        EXPECT_TRUE(log.lines[0].startsWith(prefix)) << log.lines[0].toStdString();
        EXPECT_GT(log.lines[0].size(), prefix.size()) << c.name;
        EXPECT_TRUE(mailLog().last().contains(log.lines[0].mid(prefix.size()))) << c.name;
    }
}

// A self-signed certificate for 127.0.0.1 made with openssl; empty paths
// when openssl is not there.
struct TestCertificate {
    QString cert, key;
    explicit TestCertificate(const QTemporaryDir& dir) {
        QProcess p;
        const QString c = dir.filePath("cert.pem"), k = dir.filePath("key.pem");
        p.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", k, "-out", c, "-days", "2",
                            "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
        if (p.waitForFinished(30'000) && p.exitCode() == 0) {
            cert = c;
            key = k;
        }
    }
};

TEST_F(CurlMailerTest, StartTlsIsUsedWhenOfferedAndItsCertificateIsChecked) {
    QTemporaryDir certDir;
    const TestCertificate certificate(certDir);
    if (certificate.cert.isEmpty()) GTEST_SKIP() << "no openssl to make a certificate";
    QTemporaryDir tlsInbox;
    test::PythonServer tlsSink("smtp_sink.py", {tlsInbox.path(), certificate.cert, certificate.key});
    ASSERT_GT(tlsSink.port(), 0);
    const QString server = "127.0.0.1:" + QString::number(tlsSink.port());

    // Not trusted: refused, and never sent in plain text instead.
    EXPECT_FALSE(send(server, "a@example.jp", "me@example.jp", "s", "b").isEmpty());
    EXPECT_TRUE(QDir(tlsInbox.path()).entryList({"*.json"}).isEmpty());

    MailSecurity trusting;
    trusting.caFile = certificate.cert;
    CurlMailer trustingMailer(clock, kShort, trusting);
    QString logFile = tmp.folder.logFile("MailLog.log"), srv = server, to = "a@example.jp", from = "me@example.jp",
            subject = QStringLiteral("暗号化"), body = "b", last;
    EXPECT_EQ(trustingMailer.SendMailEx(logFile, srv, to, from, subject, body, last), QString());
    const QStringList files = QDir(tlsInbox.path()).entryList({"*.json"});
    ASSERT_EQ(files.size(), 1);
    QFile f(tlsInbox.filePath(files[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject m = QJsonDocument::fromJson(f.readAll()).object();
    EXPECT_TRUE(m["tls"].toBool());
    EXPECT_EQ(m["subject"].toString(), subject);
    EXPECT_TRUE(mailLog().last().endsWith(", OK")) << mailLog().last().toStdString();
}

TEST_F(CurlMailerTest, ServerWithoutStartTlsOutsideTheAllowedNetworksGetsNothing) {
    MailSecurity strict;
    strict.plainTextAllowed = [](const QString&) { return false; };
    CurlMailer strictMailer(clock, kShort, strict);
    QString logFile = tmp.folder.logFile("MailLog.log"), srv = hostPort(), to = "a@example.jp", from = "me@example.jp",
            subject = "s", body = "b", last;
    const QString result = strictMailer.SendMailEx(logFile, srv, to, from, subject, body, last);
    EXPECT_TRUE(result.contains("STARTTLS")) << result.toStdString();
    EXPECT_TRUE(received().isEmpty());
    EXPECT_TRUE(mailLog().last().endsWith(result));
}

}  // namespace
}  // namespace vel

namespace vel {
namespace {

// A server key that cannot be used is reported without the login it holds.
TEST(CurlMailerServerKey, AnUnusableServerKeyIsReportedWithoutItsPassword) {
    test::TempProgramFolder tmp;
    SystemClock clock;
    CurlMailer mailer{clock, kShort};
    for (QString server : {QStringLiteral("imap://meter:S3cret-pw@host:143"), QStringLiteral("pop3://meter:S3cret-pw@host:110")}) {
        QString logFile = tmp.folder.logFile(QStringLiteral("MailLog.log"));
        QString to = QStringLiteral("a@example.jp"), from = QStringLiteral("b@example.jp"), subject, body, last;
        const QString result = mailer.SendMailEx(logFile, server, to, from, subject, body, last);
        EXPECT_TRUE(result.startsWith(QStringLiteral("送信サーバー名が正しくありません"))) << result.toStdString();
        EXPECT_FALSE(result.contains(QStringLiteral("S3cret"))) << result.toStdString();
        EXPECT_FALSE(cp932::decode(tmp.read(QStringLiteral("Log/MailLog.log"))).contains(QStringLiteral("S3cret")));
    }
}

}  // namespace
}  // namespace vel
