#pragma once
// The binding of the script language to the film organizer: look-up scripts
// fetch pages, read them as tag and text lines and fill 29 film field values
// that the search-result window offers to the film edit dialog. Two owners
// make a TCompiler: the film edit dialog for each run of a script, and the
// script editor once; both drive the engine (CodeExec) directly and add their
// own routines in OnCompile. The windows are reached through the hooks
// below, so the binding runs without widgets.
#include "PageFetcher.h"
#include "ScriptEngine.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class THTMLParser;
class QObject;

// The field numbers scripts pass to SetField and GetField.
enum TScriptField : int {
    fieldNumber = 1,
    fieldMedia,
    fieldMediaType,
    fieldSource,
    fieldDate,
    fieldBorrower,
    fieldRating,
    fieldOriginalTitle,
    fieldTranslatedTitle,
    fieldDirector,
    fieldProducer,
    fieldCountry,
    fieldCategory,
    fieldYear,
    fieldLength,
    fieldActors,
    fieldURL,
    fieldDescription,
    fieldComments,
    fieldVideoFormat,
    fieldVideoBitrate,
    fieldAudioFormat,
    fieldAudioBitrate,
    fieldResolution,
    fieldFrameRate,
    fieldLanguages,
    fieldSubtitles,
    fieldSize,
    fieldDisks,
};
constexpr int kFieldCount = 29;

// The field values, one store for the whole program run: a value stays from
// one run (and one TCompiler) to the next until a script sets it again.
// Indexed 1..29; entry 0 is unused.
extern std::array<QString, kFieldCount + 1> FieldValues;

class TCompiler {
public:
    // Limits of what a script may fetch.
    static constexpr qint64 kMaxPage = 16 << 20;
    static constexpr qint64 kMaxPicture = 16 << 20;
    static constexpr qint64 kMaxPicturePixels = 64ll << 20;

    explicit TCompiler(QObject* owner = nullptr);
    ~TCompiler();
    TCompiler(const TCompiler&) = delete;
    TCompiler& operator=(const TCompiler&) = delete;

    kscript::TScriptEngine CodeExec;
    // The fetch under way (GetPage, InsertPicture); null otherwise.
    TPageFetcher* HttpClient = nullptr;
    QObject* Owner = nullptr;
    // Kind of the previous page piece: -1 none, 0 opening tag, 1 closing
    // tag, 2 text.
    int32_t LastPieceKind = -1;
    QByteArray PendingLine;
    // The lines the current page is rendered into.
    QList<QByteArray> PageLines;
    // The tokenizer of the current page.
    std::unique_ptr<THTMLParser> Parser;

    // ---- Events of the engine, forwarded as they come.
    std::function<void()> OnAfterExecute;
    std::function<void(int row, int col)> OnBreakpoint;
    // At each compilation, after the constants and host functions: the
    // owner registers its own routines here.
    std::function<void()> OnCompile;
    std::function<void()> OnExecute;
    // The engine's idle event and ProcessMessages: let the message loop run.
    std::function<void()> OnIdle;
    std::function<void(int row, int col)> OnLineInfo;

    // ---- Hooks to the windows.
    // DisplayResults: show the search-result window filled from FieldValues;
    // True when it closed with OK. Unset: False.
    std::function<bool()> OnDisplayResults;
    // InsertPicture: the downloaded picture for the search-result window.
    std::function<void(const QImage&)> OnPicture;
    // Progress and failure texts of a fetch (the edit dialog's status bar).
    std::function<void(const QString&)> OnStatus;

    // Folders whose files GetPage may read when given a local name (saved
    // pages next to the scripts); any other local file is refused.
    QStringList ScriptFolders;

    // Registers the field constants and host functions, then fires OnCompile.
    void DoCompile();
    // Stops the running script and any fetch at once.
    void Stop();
    // The HTTP client of this binding (its time-out, say).
    TPageFetcher& Fetcher() { return m_fetcher; }

    // ---- The host functions, callable from the owner's tests and tools.
    // The page at Url as page lines. Throws kscript::ScriptHostError for an
    // address that is not http(s), a local name outside ScriptFolders, an
    // unknown host, a failed connection or a limit. A relative name is one
    // in the scripts folders. Reserve, when set, is told the page's size
    // before it is parsed and may throw to refuse it.
    QList<QByteArray> GetPage(const QString& url, const std::function<void(qint64)>& reserve = {});
    // The picture at Url, decoded in memory. Throws like GetPage, and when
    // the answer is not a picture or is too large.
    QImage FetchPicture(const QString& url);
    // Renders page text (line ends removed) into page lines.
    QList<QByteArray> ParsePage(const QByteArray& text);
    // Adds one rendered piece of the given kind to the page lines.
    void AddPageLine(const QByteArray& piece, int kind);

private:
    TFetchResult Fetch(const QString& url, qint64 maxBytes);
    QByteArray ReadLocal(const QString& name) const;
    QString LocalName(const QString& url) const;
    TPageFetcher m_fetcher;
};
