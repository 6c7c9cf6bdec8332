/*
 * Lists import plug-ins and runs one import that adds the films a plug-in delivers to a base as
 * new records. Scanning loads each library only long enough to read its name, file mask and
 * whether it needs a file. RunImport opens the plug-in with CreatePluginFile, then calls
 * ReadPluginFile once per announced film while a per-film arena is current, and checks and copies
 * each record. Every exit after an accepted open closes the plug-in. Films that pass join the
 * base's list, its disk-number index and, through ShowJoinedFilms, the tree. ImportOutcomeMessage
 * turns the outcome into the text the user sees.
 */
#include "ext/PluginImport.h"

#include "base/DiskIndex.h"
#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/FilmTexts.h"
#include "base/FilmTypes.h"
#include "base/JoinedFilms.h"
#include "base/Win1251.h"
#include "ext/PluginTypes.h"
#include "ext/PluginView.h"

#include <QFileInfo>
#include <QLibrary>
#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_set>

// ---- Listing and running

namespace {

// Makes an arena current for the plug-in's callbacks while it lives.
struct TCurrentArena {
    // Construction makes the arena current. Destruction sets none current, and this happens on
    // every return path of RunImport.
    explicit TCurrentArena(TImportArena* arena) { SetCurrentImportArena(arena); }
    ~TCurrentArena() { SetCurrentImportArena(nullptr); }
    // Changes the current arena without restoring the old one. RunImport moves between the run
    // arena and the film arena with it.
    void Switch(TImportArena* arena) { SetCurrentImportArena(arena); }
};

} // namespace

// Every library found gets an entry. An unusable one has Error set and a name that says why, so
// the list still shows it. Each TPluginLibrary lives for one iteration only.
std::vector<TPlugins> ScanImportPlugins(const QStringList& folders, bool* textCut) {
    std::vector<TPlugins> plugins;
    for (const QString& path : PluginLibraries(folders)) {
        TPlugins entry;
        entry.FileName = path;
        TPluginLibrary library(path);
        const QString fileName = QFileInfo(path).fileName();
        if (!library.Load()) {
            entry.Error = true;
            entry.Name = fileName + QStringLiteral(" (не загружается: ") + library.ErrorString() +
                         QLatin1Char(')');
            plugins.push_back(entry);
            continue;
        }
        const auto name = library.Resolve<kv_get_plugin_name_fn>("GetPluginName");
        const auto ext = library.Resolve<kv_get_file_ext_fn>("GetFileExt");
        const auto needed = library.Resolve<kv_needed_file_fn>("NeededFile");
        // Only the first missing routine in this order is named. A library lacking both GetFileExt
        // and NeededFile is reported as lacking GetFileExt.
        const char* missing = !name     ? "GetPluginName"
                              : !ext    ? "GetFileExt"
                              : !needed ? "NeededFile"
                                        : nullptr;
        if (missing) {
            entry.Error = true;
            entry.Name = fileName + QStringLiteral(" (нет функции ") + QLatin1String(missing) +
                         QLatin1Char(')');
        } else {
            // textCut is shared by all plug-ins, so once set it means at least one text was cut. A
            // null textCut is allowed.
            entry.Name = PluginText(name(), textCut);
            entry.Mask = PluginPath(ext(), textCut);
            // Any nonzero value counts as needing a file.
            entry.NeededFile = needed() != 0;
        }
        plugins.push_back(entry);
    }
    return plugins;
}

// The outcome starts as NotRun. A library that does not load, or lacks one of the three routines,
// returns NotRun with the base untouched.
TImportOutcome RunImport(TFilmClass& base, const QString& path, const QString& fileName,
                         const std::function<void(int, int)>& progress) {
    TImportOutcome outcome;
    TPluginLibrary library(path);
    if (!library.Load())
        return outcome;
    const auto create = library.Resolve<kv_create_plugin_file_fn>("CreatePluginFile");
    const auto read = library.Resolve<kv_read_plugin_file_fn>("ReadPluginFile");
    const auto close = library.Resolve<kv_close_plugin_file_fn>("ClosePluginFile");
    if (!create || !read || !close)
        return outcome;
    // Blocks the plug-in takes while opening are its own for the whole run;
    // those taken while a film is read belong to that film.
    TImportArena runArena;
    TImportArena filmArena;
    TCurrentArena current(&runArena);
    int32_t count = 0;
    // A path is bytes in the file system's encoding, not a film text.
    const QByteArray name = QFile::encodeName(fileName);
    // An empty file name reaches the plug-in as a null pointer.
    const int32_t code = create(name.isEmpty() ? nullptr : name.constData(), &count, ImportGetMem,
                                ImportSetStrLength);
    // A nonzero code is reported as Refused. The plug-in is not closed because the open was not
    // accepted, and the base is not changed.
    if (code != 0) {
        outcome.Result = TImportOutcome::Refused;
        outcome.Code = code;
        return outcome;
    }
    // Whatever happens below, an accepted open is closed.
    struct TCloser {
        // The closer is declared after current, so it is destroyed first. ClosePluginFile
        // therefore runs while the run arena is still current.
        kv_close_plugin_file_fn Close;
        ~TCloser() { Close(); }
    } closer{close};
    // A run cut short keeps the films that joined before the failure.
    TJoinedFilmsGuard keep(base);
    std::vector<TFilmType*> added;
    // A count of -1 or 1000001 gives BadCount with Code set to that count. No film is read, but
    // the plug-in is still closed.
    if (count < 0 || count > MaxImportCount) {
        outcome.Result = TImportOutcome::BadCount;
        outcome.Code = count;
    } else {
        outcome.Result = TImportOutcome::Done;
        current.Switch(&filmArena);
        for (int i = 1; i <= count; ++i) {
            if (progress)
                progress(i, count);
            // Clearing before each read frees the previous film's blocks. That is only safe
            // because the previous film was already copied into its own record.
            filmArena.Clear();
            kv_film* given = filmArena.NewFilm();
            kv_film* film = given;
            // The plug-in may replace the pointer. The film is accepted only if the pointer is
            // unchanged or points at a block of this film's arena that is large enough for a
            // kv_film.
            read(&film);
            auto record = std::make_unique<TFilmType>();
            // The checks run in order: misuse first, then the pointer, then the copy. A failure at
            // film i stops the run with Code i, and films 1 to i-1 stay in the base.
            const bool sound = !filmArena.Misused &&
                               (film == given || filmArena.IsBlock(film, sizeof(kv_film))) &&
                               CopyImportedFilm(film, filmArena, *record);
            if (!sound) {
                outcome.Result = TImportOutcome::Damaged;
                outcome.Code = i;
                break;
            }
            record->Status = FilmStatusNormal;
            record->FixedDirty = 0;
            record->RecordDirty = 1;
            record->RecordOffset = -1;
            record->RecordEnd = -1;
            // Ids continue from LastFilmId. With LastFilmId 40, three films get ids 41, 42 and 43,
            // and LastFilmId ends at 43.
            record->FilmId = ++base.LastFilmId;
            TFilmType* joined = record.get();
            // The base now owns the record. The raw pointer in added stays valid only as long as
            // the base keeps it.
            base.Films.push_back(std::move(record));
            added.push_back(joined);
            ++outcome.Added;
        }
        // The index is updated once for the whole batch, and also after a Damaged break.
        AddFilmsToDiskIndex(&base.DiskIndex, added);
        filmArena.Clear();
        current.Switch(&runArena);
    }

    // The films are judged once all have joined: the list is the one the
    // filter gives applied afresh (a duplicate title among them included).
    if (!added.empty()) {
        base.ShowJoinedFilms(added);
        base.UpdateSelectionStatus();
    }
    // A Done run with a count of 0 still marks the base modified.
    if (outcome.Added > 0 || outcome.Result == TImportOutcome::Done)
        base.SetModified(true);
    return outcome;
}

// Done gives an empty text. The Damaged text does not say "nothing added", because the films
// before the damaged one were kept.
QString ImportOutcomeMessage(const TImportOutcome& outcome) {
    switch (outcome.Result) {
    case TImportOutcome::NotRun:
        return QStringLiteral("Плугин импорта не загружается или в нём нет нужных функций.");
    case TImportOutcome::Refused:
        return QStringLiteral("Плугин не смог открыть данные для импорта (код %1). Ничего не "
                              "добавлено.")
            .arg(outcome.Code);
    case TImportOutcome::BadCount:
        return QStringLiteral("Плугин сообщил неверное число фильмов (%1). Ничего не добавлено.")
            .arg(outcome.Code);
    case TImportOutcome::Damaged:
        return QStringLiteral("Плугин вернул повреждённую запись фильма (%1).").arg(outcome.Code);
    case TImportOutcome::Done:
        break;
    }
    return {};
}
