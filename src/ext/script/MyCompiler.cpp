/*
 * Binds the script engine to the program. DoCompile, run on the engine's compile event, registers
 * one integer constant per film field and the host functions, then lets the owner add its own in
 * OnCompile. GetPage resolves a name to a file in ScriptFolders or an http(s) address and reads or
 * fetches it under kMaxPage. ParsePage then tokenizes the page with THTMLParser and joins rebuilt
 * pieces into lines through AddPageLine and the PendingLine and LastPieceKind state. Failures
 * reach the script as a thrown ScriptHostError.
 */
#include "MyCompiler.h"

#include "HTMLPars.h"
#include "HostText.h"
#include "base/PlatformUtils.h"
#include "base/Win1251.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

using kscript::ScriptHostError;
using kscript::TScriptCall;

std::array<QString, kFieldCount + 1> FieldValues;

namespace {

// In TScriptField order, so entry i is registered with the value i+1 that the enum gives it.
const char* const kFieldNames[kFieldCount] = {
    "fieldNumber",      "fieldMedia",         "fieldMediaType",
    "fieldSource",      "fieldDate",          "fieldBorrower",
    "fieldRating",      "fieldOriginalTitle", "fieldTranslatedTitle",
    "fieldDirector",    "fieldProducer",      "fieldCountry",
    "fieldCategory",    "fieldYear",          "fieldLength",
    "fieldActors",      "fieldURL",           "fieldDescription",
    "fieldComments",    "fieldVideoFormat",   "fieldVideoBitrate",
    "fieldAudioFormat", "fieldAudioBitrate",  "fieldResolution",
    "fieldFrameRate",   "fieldLanguages",     "fieldSubtitles",
    "fieldSize",        "fieldDisks"};

[[noreturn]] void Fail(const QString& text) {
    throw ScriptHostError(text.toStdString());
}

bool IsWebAddress(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The "/" after the root keeps a folder such as "scripts2" from passing as inside "scripts".
// Folders that do not resolve are skipped.
bool Inside(const QString& path, const QStringList& folders) {
    for (const QString& folder : folders) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (!root.isEmpty() && path.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace

TCompiler::TCompiler(QObject* owner) : Owner(owner) {
    // Each forwarder reads its hook when the event fires, so hooks may be set or changed after
    // construction.
    CodeExec.OnCompile = [this] { DoCompile(); };
    CodeExec.OnExecute = [this] {
        if (OnExecute)
            OnExecute();
    };
    CodeExec.OnAfterExecute = [this] {
        if (OnAfterExecute)
            OnAfterExecute();
    };
    CodeExec.OnIdle = [this] {
        if (OnIdle)
            OnIdle();
    };
    CodeExec.OnLineInfo = [this](int row, int col) {
        if (OnLineInfo)
            OnLineInfo(row, col);
    };
    CodeExec.OnBreakpoint = [this](int row, int col) {
        if (OnBreakpoint)
            OnBreakpoint(row, col);
    };
    m_fetcher.OnStatus = [this](const QString& text) {
        if (OnStatus)
            OnStatus(text);
    };
}

TCompiler::~TCompiler() = default;

void TCompiler::Stop() {
    CodeExec.Stop();
    m_fetcher.Abort();
}

void TCompiler::DoCompile() {
    for (int i = 0; i < kFieldCount; ++i)
        CodeExec.AddConstant(kFieldNames[i], "Longint", i + 1);

    CodeExec.AddFunction("function GetPage(URL: string): TStringList", [this](TScriptCall& c) {
        auto list = std::make_unique<kscript::TScriptStringList>();
        // The lines take at least the page's bytes: a page that cannot fit
        // under the data limit is refused before it is parsed.
        list->Lines = GetPage(Win1251::Decode(c.Str(0)), [&c](qint64 bytes) { c.Reserve(bytes); });
        c.ReturnObject(std::move(list));
    });
    CodeExec.AddFunction("procedure SetField(field: Integer; value: string)", [](TScriptCall& c) {
        const int64_t field = c.Int(0);
        // Numbers outside 1..29 are ignored here, and GetField answers them with an empty string.
        if (field >= 1 && field <= kFieldCount)
            FieldValues[size_t(field)] = Win1251::Decode(c.Str(1));
    });
    CodeExec.AddFunction("function GetField(field: Integer): string", [](TScriptCall& c) {
        const int64_t field = c.Int(0);
        c.ReturnStr(field >= 1 && field <= kFieldCount ? Win1251::Encode(FieldValues[size_t(field)])
                                                       : QByteArray());
    });
    CodeExec.AddFunction("procedure HTMLDecode(var Value: string)",
                         [](TScriptCall& c) { c.SetVarStr(0, HostText::HTMLDecode(c.Str(0))); });
    CodeExec.AddFunction(
        "function  StringReplace(S, Old, New: String): String", [](TScriptCall& c) {
            c.ReturnStr(HostText::StringReplace(c.Str(0), c.Str(1), c.Str(2),
                                                [&c](qint64 bytes) { c.Reserve(bytes); }));
        });
    CodeExec.AddFunction("function DisplayResults: Boolean", [this](TScriptCall& c) {
        c.ReturnBool(OnDisplayResults && OnDisplayResults());
    });
    CodeExec.AddFunction("procedure ProcessMessages;", [this](TScriptCall&) {
        if (OnIdle)
            OnIdle();
    });
    CodeExec.AddFunction("procedure InsertPicture(URL: String);", [this](TScriptCall& c) {
        const QImage picture = FetchPicture(Win1251::Decode(c.Str(0)));
        if (!picture.isNull() && OnPicture)
            OnPicture(picture);
    });
    CodeExec.AddFunction("function CodingURL(URL: String): String;", [](TScriptCall& c) {
        const QByteArray url = c.Str(0);
        // Each byte grows to at most three ("%" and two digits), so three times the input bounds
        // the result.
        c.Reserve(qint64(url.size()) * 3);
        c.ReturnStr(HostText::CodingURL(url));
    });

    if (OnCompile)
        OnCompile();
}

// ------------------------------------------------------------------ fetching

TFetchResult TCompiler::Fetch(const QString& url, qint64 maxBytes) {
    if (!IsWebAddress(url))
        Fail(QStringLiteral("Not a web address: ") + url);
    // HttpClient points at the fetcher only while Get runs.
    HttpClient = &m_fetcher;
    TFetchResult result = m_fetcher.Get(QUrl(url), maxBytes);
    HttpClient = nullptr;
    if (!result.Error.isEmpty())
        Fail(result.Error);
    return result;
}

QByteArray TCompiler::ReadLocal(const QString& name) const {
    const QFileInfo info(name);
    const QString path = info.canonicalFilePath();
    // A missing file in a scripts folder is an empty page, as is a file that
    // cannot be opened.
    const QString where =
        path.isEmpty() ? QFileInfo(info.absolutePath()).canonicalFilePath() + QLatin1Char('/')
                       : path;
    // For a missing file the canonical path is empty, so its parent folder with a trailing "/" is
    // checked instead. A missing name directly in a scripts folder passes and gives an empty page.
    if (!Inside(where, ScriptFolders))
        Fail(QStringLiteral("Local files are read only from the scripts folder: ") + name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    // A file over kMaxPage fails rather than being cut.
    if (file.size() > kMaxPage)
        Fail(QStringLiteral("Get Failed: more than %1 bytes").arg(kMaxPage));
    return file.read(kMaxPage);
}

QString TCompiler::LocalName(const QString& url) const {
    QString local = url;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes become "/" first, so "pages\a.htm" is looked up as "pages/a.htm".
    if (IsWebAddress(url) || !QDir::isRelativePath(local) || ScriptFolders.isEmpty())
        return local;
    // A bare name means a page beside the scripts, never one in whatever
    // folder the program was started from.
    for (const QString& folder : ScriptFolders) {
        const QString path = QDir(folder).filePath(local);
        if (QFileInfo::exists(path))
            return path;
    }
    // No folder holds the file, so it is placed in the first folder, where ReadLocal gives an
    // empty page.
    return QDir(ScriptFolders.first()).filePath(local);
}

QList<QByteArray> TCompiler::GetPage(const QString& url,
                                     const std::function<void(qint64)>& reserve) {
    QByteArray text;
    const QString local = LocalName(url);
    if (!IsRemoteName(local)) {
        text = ReadLocal(local);
    } else {
        TFetchResult fetched = Fetch(url, kMaxPage);
        text = std::move(fetched.Body);
        if (TPageFetcher::IsUtf8(fetched.ContentType))
            text = Win1251::Encode(QString::fromUtf8(text));
    }
    // Removing line ends joins the page into one line, so words split across source lines run
    // together. The reserve below is told the size after removal.
    text.removeIf([](char c) { return c == '\r' || c == '\n'; });
    if (reserve)
        reserve(text.size());
    return ParsePage(text);
}

QImage TCompiler::FetchPicture(const QString& url) {
    TFetchResult fetched = Fetch(url, kMaxPicture);
    // A stopped fetch gives a null picture, which InsertPicture skips without failing.
    if (fetched.Stopped)
        return {};
    QBuffer buffer(&fetched.Body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The header size lets an oversized picture fail before it is decoded. The check after reading
    // covers formats whose header gives no size. kMaxPicturePixels is 64 << 20, that is 67,108,864
    // pixels.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPicturePixels)
        Fail(QStringLiteral("The picture has more than %1 pixels: ").arg(kMaxPicturePixels) + url);
    QImage picture = reader.read();
    if (picture.isNull())
        Fail(QStringLiteral("Not a picture: ") + url);
    if (qint64(picture.width()) * picture.height() > kMaxPicturePixels)
        Fail(QStringLiteral("The picture has more than %1 pixels: ").arg(kMaxPicturePixels) + url);
    return picture;
}

// ------------------------------------------------------------------ page lines

QList<QByteArray> TCompiler::ParsePage(const QByteArray& text) {
    // A fresh tokenizer per page, since Execute appends to its buffer and token list.
    Parser = std::make_unique<THTMLParser>();
    Parser->Lines = {text};
    Parser->Execute();
    PageLines.clear();
    PendingLine.clear();
    LastPieceKind = -1;
    QByteArray piece;
    for (qsizetype i = 0; i < Parser->Count(); ++i) {
        if (!Parser->IsTag(i)) {
            AddPageLine(Parser->Text(i).Text, 2);
            continue;
        }
        const THTMLTag tag = Parser->Tag(i);
        piece.clear();
        // Tags are rebuilt from the parsed name and parameters, not copied: "<a href=x target>"
        // becomes '<A HREF="x" TARGET>'. A parameter with an empty value loses its "=".
        piece += '<';
        piece += tag.Name;
        for (const THTMLParam& param : tag.Params) {
            piece += ' ';
            piece += param.Key;
            if (!param.Value.isEmpty()) {
                piece += "=\"";
                piece += param.Value;
                piece += '"';
            }
        }
        piece += '>';
        // A name starting with "/" marks a closing tag (kind 1); texts were given kind 2 above.
        AddPageLine(piece, piece.size() > 1 && piece[1] == '/' ? 1 : 0);
    }
    if (!PendingLine.isEmpty())
        PageLines.append(PendingLine);
    PendingLine.clear();
    // exchange hands back the lines and leaves PageLines empty.
    return std::exchange(PageLines, {});
}

void TCompiler::AddPageLine(const QByteArray& piece, int kind) {
    // Only an opening tag after a non-opening piece starts a new line, so runs of opening tags
    // share a line and texts and closing tags join the current one. "<p><b>x</b></p><p>y" gives
    // "<P><B>x</B></P>" and "<P>y".
    if (kind == 0 && LastPieceKind != 0) {
        if (!PendingLine.isEmpty())
            PageLines.append(PendingLine);
        PendingLine = piece;
    } else {
        PendingLine += piece;
    }
    LastPieceKind = kind;
}
