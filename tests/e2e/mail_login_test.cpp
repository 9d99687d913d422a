// The end-of-run alarm mail to a server that requires SMTP AUTH: the login
// goes in the server key (smtp://user:password@host:port). A right login
// delivers, a wrong or missing one is refused and logged; the password
// never appears in the output or in any log.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "e2e/fault_run.h"
#include "mail/mail_servers.h"

namespace vel::test {
namespace {

TEST(MailLogin, ServerThatRequiresAuthGetsTheLoginFromTheServerKey) {
    if (!haveAiosmtpd()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
    struct Case {
        const char* what;
        const char* server;  // %1: the sink's port
        bool delivered;
        const char* logged;  // in the mail log line
    };
    const Case cases[] = {
        {"right login", "smtp://meter:S3cret-pw@127.0.0.1:%1", true, "OK"},
        {"wrong password", "smtp://meter:Wr0ng-pw@127.0.0.1:%1", false, "ログインできません"},
        {"no login", "127.0.0.1:%1", false, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        QTemporaryDir inbox;
        PythonServer sink(QStringLiteral("smtp_sink.py"), {inbox.path(), QStringLiteral("--auth=meter:S3cret-pw")});
        ASSERT_GT(sink.port(), 0);
        FaultRun f;
        const QString mail = f.write(
            "mail_alarm.txt", cp932::encode(QStringLiteral("01.%1\r\n02.operator@example.jp\r\n"
                                                           "05.velloran@example.jp\r\n11.計測器\r\n")
                                                .arg(QString::fromLatin1(c.server).arg(sink.port()))));
        ASSERT_TRUE(f.prepare(kThreeValueScript, 0.03,
                              {"alarmMailOn=1", "alarmMailFile=" + mail, "mailOnAutoEnd=1", "alarmMailMinutes=5"}));
        ASSERT_TRUE(f.startSim({}));
        const CliResult r = f.cli(30000);
        ASSERT_TRUE(r.finished) << c.what;
        EXPECT_EQ(r.exitCode, 0) << c.what << r.err.toStdString();

        const QStringList mails = QDir(inbox.path()).entryList({"*.json"});
        ASSERT_EQ(mails.size(), c.delivered ? 1 : 0) << c.what;
        if (c.delivered) {
            QFile file(inbox.filePath(mails[0]));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value("login").toString(), "meter");
        }
        const CsvRows log = csvRows(f.read("Log/MailLog.log"));
        ASSERT_EQ(log.lines.size(), 1) << c.what;
        EXPECT_TRUE(log.lines[0].contains(QString::fromUtf8(c.logged))) << c.what << log.lines[0].toStdString();
        EXPECT_EQ(log.lines[0].contains(", OK"), c.delivered) << log.lines[0].toStdString();

        // Neither password, in any form, anywhere the program writes.
        QString written = r.out + r.err;
        QDirIterator it(f.path("Log"), QDir::Files);
        while (it.hasNext()) written += cp932::decode(f.read("Log/" + QFileInfo(it.next()).fileName()));
        for (const char* secret : {"S3cret-pw", "Wr0ng-pw"})
            EXPECT_FALSE(written.contains(QLatin1String(secret))) << c.what << ": " << secret;
    }
}

}  // namespace
}  // namespace vel::test
