#pragma once
// The settings INI file: the settings of a base kept apart from any base, in
// eleven sections that are written from one base and read into another.
//
// The transfer works on the file in memory (TProfileIni): writers change
// their keys, UpdateFile writes the file once; readers set the settings
// they are given, so a caller can read into a copy and keep it only when
// the whole file was read.
#include "base/BaseSettings.h"
#include "base/ProfileIni.h"

class TFilmClass;

class TCFGWork {
public:
    // Reads the file (a missing one reads as empty). Raises ENotIniFile and
    // the stream errors of TProfileIni.
    TCFGWork(const QString& FileName, TBaseSettings& Settings);
    // The friends file also reaches the base's films.
    TCFGWork(const QString& FileName, TFilmClass& Base);

    void SaveHotKeys();
    void SaveBoxes();
    void SaveGenres();
    void SaveFind();
    void SaveView();
    void SavePQ();
    void SaveColorComment(); // "Color", then "Color_Comment"
    void SaveOthers();
    void SaveRemark();
    void SavePersonalInfo();

    // A missing section leaves its settings as they are; in a present one a
    // missing key reads as its default.
    void LoadHotKeys();
    void LoadBoxes();
    void LoadGenres();
    void LoadFind();
    void LoadView();
    void LoadPQ();
    void LoadColorComment();
    void LoadOthers();
    void LoadRemark();
    void LoadPersonalInfo();

    // The friends file (UsersWork.cpp): the friends with their cards, and
    // per friend the films lent to it. LoadUsers reads the whole file before
    // it changes anything: a file without "Users" raises ENoBaseSettings, a
    // value that is no date EConvertError naming its place.
    void SaveUsers();
    void LoadUsers();

    // Whether the file holds any of the eleven sections.
    bool HasSettings() const;
    // Writes the file once; raises EStreamError, leaving the old file.
    void UpdateFile() { m_ini.UpdateFile(); }
    TProfileIni& Ini() { return m_ini; }

private:
    // A list count read from the file, cut at Highest and at the highest
    // index that holds one of the entry's keys; -1 for a missing "Count".
    int32_t ListCount(const QString& section, const QString& key, const QStringList& prefixes,
                      int32_t highest) const;
    // The indices to read of a list whose length the file decides, its last
    // index given by its count: 0 .. Last, missing keys reading their
    // default, no further than the highest index present. Such a list reads
    // no more items than its section has keys: when a damaged count and a
    // key far out would make it longer, only the indices present are read.
    std::vector<int32_t> ItemIndices(const QString& section, int32_t last,
                                     const QStringList& prefixes) const;
    TProfileIni m_ini;
    TBaseSettings& m_settings;
    TFilmClass* m_base = nullptr;
};

// "В файле ... нет настроек базы."
class ENoBaseSettings : public Exception {
    using Exception::Exception;
};

// Save all: the ten writers into the file, then one write.
void SaveAllSettings(const QString& FileName, TBaseSettings& Settings);
// Load all: the ten readers into Settings. Raises ENoBaseSettings for a file
// without any of the sections (Settings unchanged), ENotIniFile and stream
// errors.
void LoadAllSettings(const QString& FileName, TBaseSettings& Settings);

// Takes the settings the file carries from Loaded into the base and rebuilds
// its filter box from the masks. Returns whether the expression of the
// selected filter item changed, so the film tree must be filtered again.
bool CommitIniSettings(TFilmClass& Base, const TBaseSettings& Loaded);

// A file name without an extension gets ".ini".
QString WithIniExtension(const QString& FileName);
