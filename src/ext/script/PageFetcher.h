#pragma once
// One HTTP GET for the look-up scripts, waited on in a local event loop so
// that the windows repaint and a stop button answers meanwhile. Redirects
// are not followed (the answer's own body is the page); requests carry no
// cookies, mail address or referrer. Progress and failures are reported as
// the short texts the script runner shows in its status bar.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

struct TFetchResult {
    QByteArray Body;        // what arrived, also with an error status or a cut connection
    QByteArray ContentType; // the answer's Content-Type header
    int Status = 0;         // the HTTP status, 0 without an answer
    bool Stopped = false;   // Abort was called
    QString Error;          // not empty: the fetch is a run-time error of the script
};

class TPageFetcher {
public:
    TPageFetcher();
    ~TPageFetcher();
    TPageFetcher(const TPageFetcher&) = delete;
    TPageFetcher& operator=(const TPageFetcher&) = delete;

    // Texts: "Host Resolved", "Connected", "N of M retrieved", "Invalid Host",
    // "Connection Failed", "Get Failed", "Get Succeeded".
    std::function<void(const QString&)> OnStatus;
    // The fetch ends with "Get Failed" and an error after this long without
    // data.
    int IdleTimeoutMs = 30000;

    // Fetches Url; a body longer than MaxBytes ends the fetch with an error.
    TFetchResult Get(const QUrl& url, qint64 maxBytes);
    // Ends a running Get at once (from a handler run during the fetch).
    void Abort();
    bool Busy() const { return m_reply != nullptr; }

    // True when the Content-Type names UTF-8 as the charset.
    static bool IsUtf8(const QByteArray& contentType);

private:
    void Status(const QString& text) const;

    std::unique_ptr<QNetworkAccessManager> m_manager;
    QNetworkReply* m_reply = nullptr;
    bool m_abort = false;
};
