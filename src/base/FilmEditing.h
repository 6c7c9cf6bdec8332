#pragma once
// What the film edit dialog decides without its widgets: the file masks of a
// base, the actor-language filter, captions and hints, the change flags of
// each kind of edit, the year field, disks added, removed and renumbered in
// step with the base's disk-number index, video files probed onto a disk, and
// the folder walk of a disk scan.
#include "base/DiskIndex.h"
#include "base/FilmTypes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TFilmClass;

// A mask setting ("*.avi, *.dat,,*.srt") as one mask an item: the text is
// trimmed, each comma ends a piece (trimmed, kept even when empty), and the
// text after the last comma is kept when it is not empty.
QStringList SplitMasks(const QString& text);

// The items of the actor-language filter.
enum TActorLanguage { alAll = 0, alEnglish = 1, alRussian = 2 };
// With a "/" in the text, Russian drops every "/" and Latin letter, English
// every "/" and Cyrillic letter (ё and Ё included); then double blanks
// shrink to one. All leaves the text alone.
QString FilterActors(const QString& text, int language);

// "Создание нового фильма" for a film without titles, else "Редактирование: "
// + the first second title + " / " + the first original title.
QString EditDialogCaption(const TFilmType& film);
// A long text cut into pieces of 80 characters, one a line.
QString LongTextHint(const QString& text);
// A switch caption with "* " in front while it is checked.
QString SwitchCaption(const QString& caption, bool checked);
// The title stored for a film whose title list is empty.
inline constexpr char NoNameTitle[] = " !!!_NO_NAME_!!! ";

// The year field: up to four digits, empty is 0; nothing for any other text.
// A minus in front is taken too, so a negative year read from a base comes
// back as it was.
std::optional<int16_t> YearFromText(const QString& text);

// What an edit in the dialog means for its two flags: InfoChanged (Cancel
// asks before closing) and RecordModified (the stored record gets a new
// version instead of having its fixed part merged).
enum class TEditChange {
    TextField,         // a text field, a list choice, the year or the rating
    Actors,            // the actors or the actor-language filter
    TitleEntered,      // a title entered with "Ввести"
    TitleDeletedMoved, // a title deleted, moved up or down
    EmptyTitleOnOK,    // OK with an empty title list
    DescriptionOpened, // the description editor opened (InfoChanged when it reports a change)
    FilesChanged,      // files added, a file removed, a disk or folder scanned
    DiskCount,         // the number of disks
    DiskNumberNoTab,   // a disk number changed with no disk tab selected
    DiskNumber,        // a disk number changed on a selected disk
    DamagedMark,       // the damaged switch of a disk
    LentTo,            // the lent-to friend
    MediaType,         // the media type
    Switch,            // new, marked, viewed or subtitles
    FriendsList,       // the friends list edited with ">>>"
};
struct TEditFlags {
    bool Info = false;
    bool Record = false;
};
TEditFlags EditChangeFlags(TEditChange change);

// The film's disk count becomes Count (1 or more). New disks have no label,
// no files and number -1, or, when the base numbers disks automatically,
// each a free number of the base's index, the film entered there so that
// the next gets another. Removed disks go from the end with their files, the
// film leaving the index under their numbers. Base may be null (no index).
void SetDiskCount(TFilmType& film, int count, TFilmClass* base);
// Disk Disk of the film gets Number; the film moves in the base's index.
void SetDiskNumber(TFilmType& film, int disk, int32_t number, TDiskIndex* index);

// The name a file is stored under: its path below the root of its volume,
// beginning with "\" and with "\" between folders, as names stored by the
// program on other systems.
QString StoredFileName(const QString& path, const QString& volumeRoot);
// Probes Path and appends it to the disk with its size and streams; the
// disk takes the label, file system and serial of the file's volume. False,
// and nothing changes, when the file cannot be probed.
bool AddFileToDisk(TDiskInfo& disk, const QString& path);

// Every file below Folder (its sub-folders first where they stand in the
// listing, by name) whose extension, without regard to case, is the
// extension of Mask (its text from the last "." on; a mask without one finds
// nothing). Links to folders are not followed and unreadable folders are
// skipped. Appends to List.
void FindFilesByExt(const QString& folder, const QString& mask, QStringList& list);
// The same for several masks in one walk: the files of the first mask, then
// those of the second, and so on. KeepGoing is asked between entries; false
// stops the walk with what was found so far.
QStringList FindFilesByExt(const QString& folder, const QStringList& masks,
                           const std::function<bool()>& keepGoing = {});
