#pragma once
// One open film base: its film records in file order, the recycle bin, the
// bookkeeping of its file, and the reading and writing of that file. The
// base's window lives in the GUI; this class knows it only through the host.
#include "base/BaseSettings.h"
#include "base/DiskIndex.h"
#include "base/FileLayer.h"
#include "base/FilmTree.h"
#include "base/FilmTypes.h"
#include "base/Finder.h"
#include "base/Host.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class TStream;

// The format version this program writes.
inline constexpr int32_t CurrentBaseVersion = 0x306C;

// The readers of older base versions. Convert fills Base.Films from the file;
// false when the user chose to leave the file as it is. The other steps show
// the conversion window around the save that follows: the copy of the
// original that was kept, the writing, the end.
class TOldBaseConverter {
public:
    virtual ~TOldBaseConverter() = default;
    virtual bool Handles(int32_t version) const = 0;
    virtual bool Convert(int32_t version, const QString& fileName, TFilmClass& base) = 0;
    virtual void ShowCopy(const QString& copyName) { (void)copyName; }
    virtual void ShowWriting() {}
    virtual void ShowWritten() {}
};

// The filter engine of a base, its keyword handlers reading the base's lists.
std::unique_ptr<TFinder> MakeBaseFinder(TFilmClass& base);

class TFilmClass : public TBaseSettings {
public:
    // An empty FileName makes a new base; otherwise the file is read (its
    // settings too when ReadSettings is set). Raises the file errors of
    // TMyFileStream when the file cannot be opened. Host and Prompts are not
    // owned and must outlive the base; null gives silent ones.
    TFilmClass(const QString& FileName, bool ReadSettings, const QString& Caption,
               THost* Host = nullptr, TPrompts* Prompts = nullptr);
    ~TFilmClass();
    TFilmClass(const TFilmClass&) = delete;
    TFilmClass& operator=(const TFilmClass&) = delete;

    THost& Host() const { return *m_host; }
    TPrompts& Prompts() const { return *m_prompts; }

    // The base's name as its window shows it (the full file name once saved).
    QString Caption;

    // Every film record in file order, recycled and superseded ones included.
    TFilmList Films;
    // The films of Films whose Status is not 0 (not owned).
    std::vector<TFilmType*> RecycleBin;
    int32_t DeletedCount = 0;
    // Disk numbers of the films in the collection.
    TDiskIndex DiskIndex;

    // Folder of the base file with a trailing "/", and the file; both empty
    // for a base never saved.
    QString BaseDir;
    QString FileName;

    // The next save writes the whole file anew.
    uint8_t FullRewrite = 0;
    // End of the film records: where the settings block and the next
    // appended record go. 0 when no record was ever written.
    int32_t SettingsOffset = 0;
    int32_t LastFilmId = -1;

    // What reading the file left behind. Only a base read Whole writes its
    // file without being asked: its settings at closing.
    enum class TReadState : uint8_t {
        Whole,
        // An older version the user did not convert, or a 3.05d base whose
        // settings block nothing reads yet: the file holds what this base
        // cannot write back, so it is saved only under another name.
        NotConverted,
        Settings305d,
        // Read errors, a header that does not match its records or a
        // settings block that could not be read: the file is written only
        // by the user's save, as a whole new file after a backup copy.
        Damaged,
    };
    TReadState ReadState = TReadState::Whole;
    // The older format version of the file the base was read from whose
    // original is copied aside before the first write over it; 0 none.
    int32_t VersionToKeep = 0;
    // Copies the base file to a free name beside it (file name + "." +
    // version text + ".bak") and returns that name; raises the file errors.
    QString KeepVersionCopy(int32_t Version);

    // Events; each is fired only when set.
    std::function<void(TFilmClass*)> OnActivate;
    std::function<bool(TFilmClass*)> OnCloseQuery;
    // The window's close ended with the base still open: refused, or cut
    // short after the query agreed.
    std::function<void(TFilmClass*)> OnStaysOpen;
    std::function<void(TFilmType*, const QString&)> OnShowFilm;
    std::function<void(TFilmClass*, const QString&)> OnEditFilm;
    std::function<void(TFilmClass*, const QString&)> OnNewFilm;
    std::function<void()> OnRepaintHost;
    std::function<void(bool)> OnModified;
    std::function<void(int, bool)> OnHighlight;

    bool GetModified() const { return m_modified; }
    // Fires OnModified every time, also when the value does not change.
    void SetModified(bool Value);

    // Writing (BaseWriter.cpp). SaveBase returns false when the user's answer
    // ended the save before anything was written; file errors raise.
    bool SaveBase(const QString& FileName);
    bool SaveSettingsOnly();
    // False, after saying why, when a save must not write the base's own
    // file: it holds what this base could not read, another program changed
    // it since this base last read or wrote it, or it is read-only.
    bool OwnFileWritable();
    void PatchVersion();
    void LoadAllDescriptions();

    // Reading (BaseReader.cpp).
    void LoadBase(bool ReadSettings);
    bool ConvertOldBase(int32_t Version);
    void LoadSettings();
    TReadErrorChoice ReportReadError(uint32_t Tag, TFilmType* Film, const QString& FileName,
                                     int32_t HeaderCount, int32_t PrevRecord, int32_t RecordEnd);

    // ---- The base window's side (FilmTreeBase.cpp): the film tree, its
    // filter, the recycle bin and copying into the partner base.
    std::unique_ptr<TFinder> Finder = MakeBaseFinder(*this);
    std::unique_ptr<TFilmTree> Tree = std::make_unique<TFilmTree>(&ViewModes);
    // The tree's font size: the largest font size of the column records.
    int32_t TreeFontSize = 0;
    // The partner bases of the film transfer mode (not owned).
    TFilmClass* SendTo = nullptr;
    TFilmClass* SendFrom = nullptr;
    // Films went into the recycle bin (its window and badge refresh).
    std::function<void()> OnRecycleBinChanged;

    // The expression of filter box item Item ("" for every film).
    QString FilterExpression(int Item) const;
    // Fills the tree through the selected item. A mask value that does not
    // convert raises; the selected item then goes back to the one whose films
    // the tree shows (before any was shown, the first item, applied now; -1
    // and an empty tree when that fails too), so no later command evaluates
    // the failing item.
    void FilterComboChange();
    // Refills the tree with the films that match; raises EConvertError for a
    // mask value that does not convert, leaving the tree as it was.
    void ApplyFilter(const QString& Expression);
    // Whether the film belongs in the tree under the selected item (never
    // raises). A film the item cannot judge any more (a value it reads that
    // does not convert) does: a film just saved or added stays in sight.
    bool MatchesFilter(const TFilmType& Film);
    void AddFilmNode(TFilmType* Film);
    // Films that joined the base's list or changed get and lose nodes as
    // the selected item applied afresh would give them; so do the films
    // whose verdict they change (a duplicate title), and Peers, films whose
    // verdict the change may have altered (those that shared a title the
    // changed films had before). Costs a pass over all films only when the
    // item compares titles.
    void ShowJoinedFilms(const std::vector<TFilmType*>& Joined, std::vector<TFilmType*> Peers = {});
    // The films other than Films whose verdict depends on them (a duplicate
    // title under the selected item); taken before their titles change.
    std::vector<TFilmType*> FilterPeers(const std::vector<TFilmType*>& Films);
    void UpdateSelectionStatus();
    void ForEachSelected(void (*Action)(TFilmType&));
    void CopyFilmsFrom();
    void DeleteSelected();
    void RecycleFilm(int Node);
    void RecycleFilm(TFilmType* Film);
    // Takes the film out of every list and frees it. Films about to be freed
    // are announced (TFilmRelease) first, so that nothing keeps them.
    void FreeFilmRecord(TFilmType* Film);
    // The same for many films, each list passed once.
    void FreeFilmRecords(const std::vector<TFilmType*>& Films);
    void CloseBase();
    void FreeAll();
    // The transfer partners forget this base (it is going).
    void DetachPartners();
    // Opened without its settings and not saved since: the settings block in
    // the file is not this base's, so closing leaves it alone.
    bool KeepFileSettings = false;

private:
    bool OtherCopiesAllowSave(const QString& fileName);
    // Puts a stored film of normal status into the bin.
    // Now: the moment of the command (one reading of the clock for all the
    // films it deletes); none reads the clock.
    void RecycleStoredFilm(TFilmType* Film, std::optional<TDateTime> Now = std::nullopt);
    // The size and header of the file as this base last read or wrote them.
    void RememberFileStamp();
    bool FileChangedElsewhere() const;
    void ShowState(const QString& text);
    int FilterItemShown(int failed);
    // The selected item's verdict on the film; none when it cannot judge it.
    std::optional<bool> FilterVerdict(const TFilmType& Film);
    void AddFilmNodes(const std::vector<TFilmType*>& Films);
    void RemoveFilmNodes(const std::vector<const TFilmType*>& Films);
    void ShowNoFilms();

    THost* m_host;
    TPrompts* m_prompts;
    // The films DeleteSelected announced together before freeing them.
    const class TFreedFilms* m_announced = nullptr;
    bool m_modified = false;
    FileLayer::TFileStamp m_fileStamp;
    // The expression whose films the tree shows and the item it came from.
    std::optional<QString> m_shownFilter;
    int m_shownItem = -1;
};

// Texts of the base file: the four-byte block tags.
namespace BaseTag {
inline constexpr uint32_t Make(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
           uint32_t(uint8_t(t[3])) << 24;
}
inline constexpr uint32_t Record = Make("_RId");
inline constexpr uint32_t Disk = Make("_DId");
inline constexpr uint32_t File = Make("_FId");
inline constexpr uint32_t Video = Make("_VId");
inline constexpr uint32_t Audio = Make("_AId");
inline constexpr uint32_t Translated = Make("_SId");
inline constexpr uint32_t Original = Make("_OId");
inline constexpr uint32_t Details = Make("_UId");
inline constexpr uint32_t Description = Make("_CId");
} // namespace BaseTag
