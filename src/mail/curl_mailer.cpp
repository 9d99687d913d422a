#include "mail/curl_mailer.h"

#include <QUrl>

#include <QFile>

#include <cstring>
#include <memory>
#include <utility>

#include "mail/curl_transfer.h"
#include "mail/mail_address.h"
#include "mail/mail_log.h"
#include "mail/mime_message.h"

namespace vel {
namespace {

struct Upload {
    QByteArray data;
    qsizetype position = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* userp) {
    auto* u = static_cast<Upload*>(userp);
    const size_t room = size * count;
    const size_t left = static_cast<size_t>(u->data.size() - u->position);
    const size_t n = left < room ? left : room;
    std::memcpy(buffer, u->data.constData() + u->position, n);
    u->position += static_cast<qsizetype>(n);
    return n;
}

struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

QByteArray utf8(const QString& s) { return s.toUtf8(); }

QString withDetail(const QString& text, const TransferOutcome& o) {
    QString detail = o.error;
    if (!o.lastReply.isEmpty() && !detail.contains(o.lastReply)) detail += QStringLiteral("; ") + o.lastReply;
    return text + QStringLiteral(" (") + detail + QStringLiteral(")");
}

// The error text of a failed conversation, in the words the user reads in
// the alarm log.
QString failureText(const TransferOutcome& o, const QString& serverName, bool pop) {
    if (o.tlsMissingRemote)
        return serverName + QStringLiteral(" は暗号化(STARTTLS)に対応していないため送信しません");
    switch (o.code) {
    case CURLE_COULDNT_RESOLVE_HOST: return withDetail(QStringLiteral("サーバーが見つかりません: ") + serverName, o);
    case CURLE_COULDNT_CONNECT: return withDetail(QStringLiteral("サーバーに接続できません: ") + serverName, o);
    case CURLE_OPERATION_TIMEDOUT: return withDetail(QStringLiteral("サーバーが応答しません: ") + serverName, o);
    case CURLE_LOGIN_DENIED: return withDetail(QStringLiteral("ログインできません: ") + serverName, o);
    case CURLE_PEER_FAILED_VERIFICATION:
        return withDetail(QStringLiteral("サーバー証明書を確認できません: ") + serverName, o);
    case CURLE_SSL_CONNECT_ERROR: return withDetail(QStringLiteral("暗号化通信を開始できません: ") + serverName, o);
    default: break;
    }
    if (!pop && !o.refused.isEmpty())
        return QStringLiteral("宛先を受け付けられませんでした: ") + o.refused.join(QStringLiteral(", "));
    return withDetail((pop ? QStringLiteral("POP認証に失敗しました: ") : QStringLiteral("送信できません: ")) + serverName,
                      o);
}

// No login ever reaches a text the program writes somewhere.
QString withoutSecret(QString text, const QStringList& secrets) {
    for (const QString& secret : secrets)
        if (secret.size() >= 3) text.replace(secret, QStringLiteral("****"));
    return text;
}

}  // namespace

CurlMailer::CurlMailer(Clock& clock, MailTimeouts timeouts, MailSecurity security)
    : clock_(clock), timeouts_(timeouts), security_(std::move(security)) {
    if (!security_.plainTextAllowed) security_.plainTextAllowed = isLocalNetworkAddress;
}

QString CurlMailer::SendMailEx(QString& logFile, QString& server, QString& destinations, QString& sender,
                               QString& subject, QString& body, QString& /*last*/) {
    const MailDeadline deadline{std::chrono::steady_clock::now() + std::chrono::milliseconds(timeouts_.totalMs)};
    const TransferLimits limits{timeouts_.connectMs, timeouts_.responseSeconds, QFile::encodeName(security_.caFile),
                                security_.plainTextAllowed};
    const MailRecipients recipients = parseDestinations(destinations);
    const MailSender from = parseSender(sender);
    const std::optional<SmtpServer> smtp = parseSmtpServer(server);
    // The POP password, and the SMTP login's (smtp://user:password@host:587)
    // as written and as sent.
    QStringList secrets{from.pop ? from.pop->password : QString()};
    if (smtp) {
        const QUrl url(smtp->url);
        secrets << url.password(QUrl::FullyDecoded) << url.password(QUrl::FullyEncoded);
    }

    auto finish = [&](const QString& logServer, QString result, bool plain) {
        result = withoutSecret(result, secrets);
        QString logged = result;
        if (plain && result.isEmpty()) logged = QStringLiteral("OK (暗号化なし)");
        else if (plain) logged += QStringLiteral(" (暗号化なし)");
        appendMailLog(logFile, mailLogLine(clock_.localNow(), logServer, recipients, logged));
        return result;
    };

    if (server.trimmed().isEmpty()) return finish(server, QStringLiteral("送信サーバー名がありません"), false);
    if (!smtp)
        return finish(server, QStringLiteral("送信サーバー名が正しくありません: ") + urlForLog(server.trimmed()), false);
    if (recipients.isEmpty()) return finish(smtp->url, QStringLiteral("送信先がありません"), false);
    if (from.address.isEmpty()) return finish(smtp->url, QStringLiteral("送信元アドレスがありません"), false);

    bool plain = false;
    if (from.pop) {
        const PopLogin& pop = *from.pop;
        const QString popUrl = QStringLiteral("pop3://") + pop.host + QLatin1Char(':') + QString::number(pop.port) +
                               QLatin1Char('/');
        if (pop.host.isEmpty()) return finish(smtp->url, QStringLiteral("POPサーバー名がありません"), false);
        const TransferOutcome o = runTransfer(
            [&](CURL* h) {
                curl_easy_setopt(h, CURLOPT_URL, utf8(popUrl).constData());
                curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "pop3");
                curl_easy_setopt(h, CURLOPT_USERNAME, utf8(pop.user).constData());
                curl_easy_setopt(h, CURLOPT_PASSWORD, utf8(pop.password).constData());
                curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
                curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "NOOP");
            },
            false, limits, deadline);
        plain = o.plainText;
        if (o.code != CURLE_OK || o.tlsMissingRemote)
            return finish(smtp->url, failureText(o, QStringLiteral("pop3://") + pop.host, true), plain);
    }

    const QDateTime now = clock_.localNow();
    MailMessage message;
    message.from = from.address;
    message.to = recipients.to;
    message.cc = recipients.cc;
    message.subject = subject;
    message.body = body;
    message.date = now;
    message.messageId = makeMessageId(now, from.address);
    Upload upload{buildMimeMessage(message)};

    std::unique_ptr<curl_slist, SlistDeleter> rcpt;
    for (const QString& a : recipients.all()) rcpt.reset(curl_slist_append(rcpt.release(), utf8(a).constData()));
    const QByteArray url = utf8(smtp->url);
    const QByteArray mailFrom = utf8(from.address);

    const TransferOutcome o = runTransfer(
        [&](CURL* h) {
            upload.position = 0;
            curl_easy_setopt(h, CURLOPT_URL, url.constData());
            curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
            curl_easy_setopt(h, CURLOPT_MAIL_FROM, mailFrom.constData());
            curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.get());
            curl_easy_setopt(h, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
            curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(h, CURLOPT_READFUNCTION, readUpload);
            curl_easy_setopt(h, CURLOPT_READDATA, &upload);
            curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.data.size()));
        },
        smtp->implicitTls, limits, deadline);
    plain = plain || o.plainText;
    const QString serverName = urlForLog(smtp->url);
    if (o.code != CURLE_OK || o.tlsMissingRemote) return finish(smtp->url, failureText(o, serverName, false), plain);
    if (!o.refused.isEmpty())
        return finish(smtp->url,
                      QStringLiteral("一部の宛先に送信できません: ") + o.refused.join(QStringLiteral(", ")) +
                          QStringLiteral(" (他の宛先には送信しました)"),
                      plain);
    return finish(smtp->url, QString(), plain);
}

}  // namespace vel
