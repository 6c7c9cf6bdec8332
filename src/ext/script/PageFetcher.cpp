/*
 * Runs one blocking HTTP GET by spinning a local QEventLoop until the reply finishes, so other
 * events keep being handled during the wait. Get creates the reply and keeps it in m_reply, where
 * Abort and Busy can see it. It connects the reply's signals to lambdas that restart an idle
 * timer, append body bytes and report progress through Status. After the loop, the outcome is
 * judged in a fixed order: Abort first, then the size or idle limit, then a failure with no HTTP
 * status, then any answer.
 */
#include "PageFetcher.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

TPageFetcher::TPageFetcher() = default;

TPageFetcher::~TPageFetcher() {
    Abort();
}

// OnStatus is optional, so status texts are dropped when no handler is set.
void TPageFetcher::Status(const QString& text) const {
    if (OnStatus)
        OnStatus(text);
}

bool TPageFetcher::IsUtf8(const QByteArray& contentType) {
    // Matches a charset parameter of utf-8 or utf8, optionally quoted, in any case: 'text/html;
    // Charset="UTF-8"' matches, while 'charset=utf-80' fails because \b needs a word end after the
    // 8. Header bytes are read as Latin-1, so every byte decodes.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?utf-?8\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return charset.match(QString::fromLatin1(contentType)).hasMatch();
}

void TPageFetcher::Abort() {
    // The flag is set before aborting because abort() finishes the reply, which quits Get's loop,
    // and Get checks m_abort first so it reports Stopped instead of an error.
    m_abort = true;
    if (m_reply)
        m_reply->abort();
}

TFetchResult TPageFetcher::Get(const QUrl& url, qint64 maxBytes) {
    TFetchResult result;
    // m_reply is non-null only while a Get waits, so a Get called from a handler during a fetch is
    // refused instead of nesting a second loop.
    if (m_reply) {
        result.Error = QStringLiteral("Get Failed: another fetch is running");
        return result;
    }
    if (!m_manager)
        m_manager = std::make_unique<QNetworkAccessManager>();
    // Clears a stop left by an earlier Abort, including one made while no fetch ran.
    m_abort = false;

    QNetworkRequest request(url);
    // With manual redirects, a 3xx answer ends the fetch with its own status and body. Cookies are
    // neither sent nor stored, and the cache is bypassed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Kinolent"));

    QNetworkReply* reply = m_manager->get(request);
    m_reply = reply;
    // Set by the handlers so that after the loop an abort caused by the size or idle limit can be
    // told apart from an Abort call.
    bool tooLong = false, timedOut = false;
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(IdleTimeoutMs);
    // Restarted on requestSent and on every readyRead, so the timer measures time without data,
    // not the total time of the fetch.
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, &loop,
                     [this] { Status(QStringLiteral("Host Resolved")); });
    QObject::connect(reply, &QNetworkReply::requestSent, &loop, [this, &idle] {
        idle.start();
        Status(QStringLiteral("Connected"));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        idle.start();
        // Reads at most one byte past the limit: with maxBytes 100 and 60 bytes held, read(41) can
        // bring the body to 101, which marks it as too long while keeping little extra.
        result.Body += reply->read(maxBytes + 1 - result.Body.size());
        if (result.Body.size() > maxBytes) {
            tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64, qint64 total) {
        if (tooLong)
            return;
        Status(QStringLiteral("%1 of %2 retrieved")
                   .arg(result.Body.size())
                   .arg(total < 0 ? 0 : total));
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start();
    // A reply that has already finished emits no further finished signal, so the loop would never
    // quit; it is skipped in that case.
    if (!reply->isFinished())
        loop.exec(QEventLoop::AllEvents);

    // Collects bytes still buffered when finished fired, unless the reply was aborted on purpose.
    if (!tooLong && !timedOut && !m_abort)
        result.Body += reply->read(maxBytes + 1 - result.Body.size());
    if (result.Body.size() > maxBytes) {
        tooLong = true;
        result.Body.truncate(maxBytes);
    }
    result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.ContentType = reply->rawHeader("Content-Type");
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    // m_reply is cleared before any return so Busy turns false and a later Get may run;
    // deleteLater frees the reply once control is back in an event loop.
    m_reply = nullptr;
    reply->deleteLater();

    if (m_abort) {
        result.Stopped = true;
        return result;
    }
    if (tooLong || timedOut) {
        Status(QStringLiteral("Get Failed"));
        result.Error =
            tooLong
                ? QStringLiteral("Get Failed: more than %1 bytes").arg(maxBytes)
                : QStringLiteral("Get Failed: no data for %1 seconds").arg(IdleTimeoutMs / 1000.0);
        return result;
    }
    // Status 0 together with an error means no HTTP answer came; a failed host lookup gets its own
    // text, apart from other connection errors.
    if (result.Status == 0 && error != QNetworkReply::NoError) {
        if (error == QNetworkReply::HostNotFoundError) {
            Status(QStringLiteral("Invalid Host"));
            result.Error = QStringLiteral("Invalid Host: ") + url.host();
        } else {
            Status(QStringLiteral("Connection Failed"));
            result.Error = QStringLiteral("Connection Failed: ") + errorText;
        }
        return result;
    }
    // An error status or a connection cut mid-body: the page is what came.
    const bool failed = result.Status >= 400 || error != QNetworkReply::NoError;
    // These cases set no Error text, so the caller still receives the Body and Status.
    Status(failed ? QStringLiteral("Get Failed") : QStringLiteral("Get Succeeded"));
    return result;
}
