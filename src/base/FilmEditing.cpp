/*
 * Holds the edit dialog's rules that need no widgets: splitting mask text, filtering actor text by
 * alphabet, captions and hints, parsing the year, and mapping each kind of edit to its two flags.
 * It also changes disks, probes a file onto a disk, and walks folders for files by extension.
 * Where disk numbers change, the film leaves the base's disk-number index first and re-enters it
 * afterwards. The folder walk keeps one result list per mask, so the files come out grouped by
 * mask.
 */
#include "base/FilmEditing.h"

#include "base/FilmClass.h"
#include "base/MediaInfo.h"
#include "base/PlatformUtils.h"
#include "base/Win1251.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <vector>

// Trace: " *.avi, *.dat,,*.srt " gives "*.avi", "*.dat", "" and "*.srt". A trailing comma, as in
// "a,", adds no empty last item.
QStringList SplitMasks(const QString& text) {
    QStringList masks;
    QString rest = text.trimmed();
    int comma;
    while ((comma = rest.indexOf(QLatin1Char(','))) >= 0) {
        masks << rest.left(comma).trimmed();
        rest = rest.mid(comma + 1);
    }
    rest = rest.trimmed();
    if (!rest.isEmpty())
        masks << rest;
    return masks;
}

namespace {

bool IsLatinLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// The letters of the Windows-1251 range 192..255 (А..я), and ё and Ё.
bool IsCyrillicLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451;
}

} // namespace

QString FilterActors(const QString& text, int language) {
    // Any other value, alAll included, returns the text untouched, without even shrinking blanks.
    if (language != alEnglish && language != alRussian)
        return text;
    QString result;
    // Letters are dropped only when the text holds a "/". Without one, only double blanks shrink.
    if (text.contains(QLatin1Char('/'))) {
        result.reserve(text.size());
        for (QChar c : text) {
            if (c == QLatin1Char('/'))
                continue;
            if (language == alRussian ? IsLatinLetter(c) : IsCyrillicLetter(c))
                continue;
            result += c;
        }
    } else {
        result = text;
    }
    int pos;
    // One blank of each pair is removed until no pair is left, so three blanks become one.
    while ((pos = result.indexOf(QStringLiteral("  "))) >= 0)
        result.remove(pos, 1);
    return result;
}

QString EditDialogCaption(const TFilmType& film) {
    if (film.OriginalTitles.Count() == 0 && film.TranslatedTitles.Count() == 0)
        return QStringLiteral("Создание нового фильма");
    return QStringLiteral("Редактирование: ") + film.TranslatedTitles.Get(0) +
           QStringLiteral(" / ") + film.OriginalTitles.Get(0);
}

QString LongTextHint(const QString& text) {
    QStringList pieces;
    // The text is cut by character count, not at word boundaries. An empty text gives an empty
    // hint.
    for (qsizetype i = 0; i < text.size(); i += 80)
        pieces << text.mid(i, 80);
    return pieces.join(QLatin1Char('\n'));
}

QString SwitchCaption(const QString& caption, bool checked) {
    if (checked)
        return QStringLiteral("* ") + caption;
    // Unchecking removes the two characters that the checked branch put in front.
    if (caption.startsWith(QLatin1Char('*')))
        return caption.mid(2);
    return caption;
}

std::optional<int16_t> YearFromText(const QString& text) {
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QString digits = negative ? text.mid(1) : text;
    // More than four digits, or a lone "-", is rejected, while an empty text passes as 0. For
    // example, "-1999" gives -1999 and "12a" gives nothing.
    if (digits.size() > 4 || (negative && digits.isEmpty()))
        return std::nullopt;
    int year = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        // With at most four digits the value stays within 9999, so the int16_t cast cannot
        // overflow.
        year = year * 10 + (c.unicode() - u'0');
    }
    return int16_t(negative ? -year : year);
}

TEditFlags EditChangeFlags(TEditChange change) {
    // Each case returns {Info, Record}. Every enumerator is listed, so the final return only
    // covers a value outside the enum.
    switch (change) {
    case TEditChange::TextField:
    case TEditChange::Actors:
    case TEditChange::TitleEntered:
    case TEditChange::DiskCount:
    case TEditChange::DiskNumber:
        return {true, true};
    case TEditChange::TitleDeletedMoved:
    case TEditChange::EmptyTitleOnOK:
    case TEditChange::DescriptionOpened:
    case TEditChange::FilesChanged:
        return {false, true};
    case TEditChange::DiskNumberNoTab:
    case TEditChange::LentTo:
    case TEditChange::MediaType:
        return {true, false};
    case TEditChange::DamagedMark:
    case TEditChange::Switch:
    case TEditChange::FriendsList:
        return {false, false};
    }
    return {};
}

void SetDiskCount(TFilmType& film, int count, TFilmClass* base) {
    // A count below 1 changes nothing.
    if (count < 1)
        return;
    TDiskIndex* index = base ? &base->DiskIndex : nullptr;
    // When LastDiskIndex() is at most count - 1, disks are only added. Otherwise the list is cut
    // from the end.
    if (film.LastDiskIndex() <= count - 1) {
        while (int(film.Disks.size()) < count) {
            auto disk = std::make_unique<TDiskInfo>();
            const bool autoNumber = base && base->AutoNum;
            if (autoNumber)
                disk->Number = FreeDiskNumber(index);
            film.Disks.push_back(std::move(disk));
            if (autoNumber) {
                // The film is taken out and re-entered so that the index holds the new disk's
                // number before the next FreeDiskNumber call.
                RemoveFilmFromDiskIndex(index, &film);
                AddFilmToDiskIndex(index, &film, true);
            }
        }
        return;
    }
    // Shrinking: the film leaves the index under its old numbers, the cut disks are freed by
    // resize, and the film re-enters under the numbers it keeps.
    RemoveFilmFromDiskIndex(index, &film);
    film.Disks.resize(size_t(count));
    AddFilmToDiskIndex(index, &film, true);
}

void SetDiskNumber(TFilmType& film, int disk, int32_t number, TDiskIndex* index) {
    // An out-of-range disk position is ignored.
    if (disk < 0 || disk >= int(film.Disks.size()))
        return;
    RemoveFilmFromDiskIndex(index, &film);
    film.Disks[size_t(disk)]->Number = number;
    AddFilmToDiskIndex(index, &film, true);
}

// For example, "/media/cd/films/a.avi" with root "/media/cd" gives "\films\a.avi". A relative
// "a/b" outside the root gives "\a\b".
QString StoredFileName(const QString& path, const QString& volumeRoot) {
    QString name = path;
    QString root = volumeRoot;
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    if (name.startsWith(root))
        name = name.mid(root.size() - 1);
    else if (!name.startsWith(QLatin1Char('/')))
        name.prepend(QLatin1Char('/'));
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return name;
}

bool AddFileToDisk(TDiskInfo& disk, const QString& path) {
    TMediaInfo info = GetMediaInfo(path);
    // Nothing is touched before the probe succeeds, so a failed probe leaves the disk as it was.
    if (!info.Found)
        return false;
    const QFileInfo fileInfo(path);
    // canonicalFilePath resolves links but is empty for a path that does not exist, so the
    // absolute path serves then.
    QString full = fileInfo.canonicalFilePath();
    if (full.isEmpty())
        full = fileInfo.absoluteFilePath();
    const QString root = QStorageInfo(full).rootPath();

    auto file = std::make_unique<TVideoFile>();
    file->Size = info.Size;
    file->FirstVideo = std::move(info.FirstVideo);
    file->FirstAudio = std::move(info.FirstAudio);
    // An empty volume root is treated as "/", so the stored name is then the whole path.
    file->Name = StoredFileName(full, root.isEmpty() ? QStringLiteral("/") : root);
    disk.Files.push_back(std::move(file));

    // Each added file overwrites the disk's volume data with that of its own volume, so the last
    // file added decides it.
    const TVolumeInfo volume = GetVolumeLabelSerial(root);
    disk.VolumeLabel = volume.Label;
    disk.FileSystem = volume.FileSystem;
    disk.Serial = int32_t(volume.Serial);
    return true;
}

namespace {

// The upper-cased text from the last "." on; empty when there is none.
QString UpperExtension(const QString& name) {
    // For example, "film.avi" gives ".AVI" and "*.Avi" also gives ".AVI". A name without a dot
    // gives an empty text, which matches no mask.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : Win1251::UpCase(name.mid(dot));
}

// One walk's state: Found has one list per mask, aligned by index with Extensions. Stopped unwinds
// the recursion once KeepGoing says no.
struct TWalk {
    QStringList Extensions; // per mask, empty for a mask that finds nothing
    std::vector<QStringList> Found;
    const std::function<bool()>& KeepGoing;
    bool Stopped = false;

    void Folder(const QString& folder) {
        // Entries are sorted by name, with hidden and system entries included. An unreadable
        // folder gives an empty list and is passed over.
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            // KeepGoing is asked before every entry, at every depth of the walk.
            if (KeepGoing && !KeepGoing()) {
                Stopped = true;
                return;
            }
            if (entry.isDir()) {
                // A link to a folder may lead back up the tree.
                if (!entry.isSymLink())
                    Folder(entry.absoluteFilePath());
                // A stop inside a subfolder ends this level too.
                if (Stopped)
                    return;
                continue;
            }
            // Anything that is neither a folder nor a regular file is skipped.
            if (!entry.isFile())
                continue;
            const QString ext = UpperExtension(entry.fileName());
            if (ext.isEmpty())
                continue;
            // A file joins the list of every mask with the same extension, so masks such as
            // "*.avi" and "x.AVI" both list it.
            for (qsizetype i = 0; i < Extensions.size(); ++i)
                if (Extensions[i] == ext)
                    Found[size_t(i)] << entry.absoluteFilePath();
        }
    }
};

} // namespace

QStringList FindFilesByExt(const QString& folder, const QStringList& masks,
                           const std::function<bool()>& keepGoing) {
    TWalk walk{{}, std::vector<QStringList>(size_t(masks.size())), keepGoing};
    bool any = false;
    for (const QString& mask : masks) {
        walk.Extensions << UpperExtension(mask);
        any = any || !walk.Extensions.back().isEmpty();
    }
    // When no mask has an extension, the folder is never read.
    if (any)
        walk.Folder(folder);
    QStringList list;
    // The per-mask lists are joined in mask order.
    for (const QStringList& found : walk.Found)
        list += found;
    return list;
}

void FindFilesByExt(const QString& folder, const QString& mask, QStringList& list) {
    list += FindFilesByExt(folder, QStringList{mask});
}
