/*
 * Moves a base's settings between the TBaseSettings part of TFilmClass and a TConfig key store,
 * and between that store and the settings block in the base file. Reading parses the whole store
 * into a copy through ParseBlock and CommitBlock, and swaps it in only when parsing succeeds.
 * ReadBaseSettings then drives the host: it places windows, sorts and filters the tree, applies
 * shortcuts and boxes, expires new marks and loads the codec descriptions. Writing lets the host
 * capture its view, fills a fresh TConfig with StoreBaseSettings, adds the placements, keyboard
 * layout and setup page from the host, saves the codec file, then the block. A block whose version
 * field equals Version305d goes to a separately installed reader.
 */
#include "base/Config.h"

#include "base/CodecInfo.h"
#include "base/CommView.h"
#include "base/ConfigClass.h"
#include "base/DateTime.h"
#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/FilmModel.h"
#include "base/FilmTexts.h"
#include "base/FriendsWork.h"
#include "base/GenresWork.h"
#include "base/MasksType.h"
#include "base/MyUtils.h"
#include "base/PQ.h"
#include "base/SettingsKeys.h"
#include "base/Shortcuts.h"
#include "base/Stream.h"
#include "base/ViewModesCfg.h"
#include "base/WindowPlace.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString FriendSection = QStringLiteral("Friend");
const QString OwnerSection = QStringLiteral("OWNER");
const QString WindowsSection = QStringLiteral("Windows");
const QString RemarkSection = QStringLiteral("Remark");
const QString FilmsSection = QStringLiteral("Films");
const QString SetupSection = QStringLiteral("Setup");
const QString ViewModesSection = QStringLiteral("ViewModes");

const QString SearchItemText = QStringLiteral("Поиск");
constexpr int32_t DefaultCommentHeight = 124;
constexpr TColorValue ButtonFaceColor = TColorValue(0x8000000F);
constexpr int32_t Version305d = 0x305D;

// A function-local static, so the reader exists on first use; it stays empty until
// SetSettings305dReader installs one, which HasSettings305dReader tests.
TSettings305dReader& Reader305d() {
    static TSettings305dReader reader;
    return reader;
}

// What the block holds besides the fields of the base: the keyboard layout.
// The placements of the windows and the page of the settings dialog are kept
// in the base (StoredWindows), for the windows that are not there to store
// theirs.
struct TBlockWindows {
    // ReadBaseSettings activates this only after the block is committed, and only when it is not
    // empty.
    QString Lang;
};

// ---- Friends and the owner card

// Keys of a friend, without the index; the owner card has no birthday.
void WriteFriend(TConfig& c, const QString& section, const TOneFriend& f, const QString& index,
                 bool withBirthday) {
    // A key is a short name plus the index: friend 3's name is "nm3", while the owner, with an
    // empty index, uses plain "nm".
    auto key = [&](const char* name) { return QString::fromLatin1(name) + index; };
    c.WriteString(section, key("nm"), f.Name);
    if (withBirthday)
        c.WriteFloat(section, key("br"), f.Birthday);
    c.WriteByte(section, key("sx"), f.Sex);
    c.WriteString(section, key("hm"), f.HomeAddress);
    c.WriteString(section, key("hp"), f.HomePhone);
    c.WriteString(section, key("wp"), f.WorkPhone);
    c.WriteString(section, key("sp"), f.MobilePhone);
    c.WriteString(section, key("fp"), f.Fax);
    c.WriteString(section, key("em"), f.EMail);
    c.WriteString(section, key("wb"), f.WebAddress);
    c.WriteString(section, key("ic"), f.ICQ);
    c.WriteInteger(section, key("id"), f.Id);
}

void ReadFriend(const TConfig& c, const QString& section, TOneFriend& f, const QString& index,
                bool withBirthday) {
    auto key = [&](const char* name) { return QString::fromLatin1(name) + index; };
    f.Name = CfgReadString(c, section, key("nm"), QString());
    if (withBirthday)
        f.Birthday = CfgReadFloat(c, section, key("br"), Now());
    f.Sex = CfgReadByte(c, section, key("sx"), 0);
    f.HomeAddress = CfgReadString(c, section, key("hm"), QString());
    f.HomePhone = CfgReadString(c, section, key("hp"), QString());
    f.WorkPhone = CfgReadString(c, section, key("wp"), QString());
    f.MobilePhone = CfgReadString(c, section, key("sp"), QString());
    f.Fax = CfgReadString(c, section, key("fp"), QString());
    f.EMail = CfgReadString(c, section, key("em"), QString());
    f.WebAddress = CfgReadString(c, section, key("wb"), QString());
    f.ICQ = CfgReadString(c, section, key("ic"), QString());
    f.Id = CfgReadInteger(c, section, key("id"), 0);
}

// ---- The seven highlight switches, in their stored order

struct TSwitch {
    const char* Key;
    // A member pointer, so one table drives both the reading in ParseBlock and the writing in
    // StoreBaseSettings in the same order.
    uint8_t TBaseSettings::*Field;
};
const TSwitch Switches[] = {
    {"View", &TBaseSettings::View},
    {"New", &TBaseSettings::New},
    {"Sended", &TBaseSettings::Sended},
    {"ReqFilms", &TBaseSettings::ReqFilms},
    {"FromFilms", &TBaseSettings::FromFilms},
    {"ShowDVD", &TBaseSettings::ShowDVD},
    {"ShowSubtitles", &TBaseSettings::ShowSubtitles},
};

// A stored file name keeps its stored form; it is used with "/".
QString UsableName(QString stored) {
    // The argument is taken by value, so the caller's string stays as stored; "C:\Films\codec.lmp"
    // comes back as "C:/Films/codec.lmp".
    return stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

uint8_t Flag(bool value) {
    return value ? 1 : 0;
}

bool ValidColumn(int32_t column) {
    // Positions 0..12 are accepted; ParseBlock reads any other "SortCol" or "FocusColumn" as
    // position 0.
    return column >= 0 && column <= 12;
}

// "SortCol" and "FocusColumn" are positions in the header; in the base they
// are column kinds. Position i of the header is the column of kind
// ViewModes[i].ID.
int32_t KindAtPosition(const TViewModes& modes, int32_t position) {
    // Precondition: modes has an entry at position; ParseBlock passes only positions already
    // checked by ValidColumn.
    return modes[size_t(position)].ID;
}

// The position of a kind, or Missing when no column has it.
int32_t PositionOfKind(const TViewModes& modes, int32_t kind, int32_t missing) {
    // The first match wins. Both callers pass 0 as missing, so a kind that no column has is stored
    // as position 0.
    for (size_t i = 0; i < modes.size(); ++i)
        if (int32_t(modes[i].ID) == kind)
            return int32_t(i);
    return missing;
}

// ---- Reading the store into a copy of the settings

void ParseBlock(const TConfig& c, TBaseSettings& s, TBlockWindows& w) {
    // Friends and owner.
    s.Friends.clear();
    // The friend list is rebuilt from "Count": a count of 2 reads the keys with index 0 and 1 and
    // discards the friends the copy had before.
    const int32_t friends = CfgReadCount(c, FriendSection, QStringLiteral("Count"));
    for (int32_t i = 0; i < friends; ++i) {
        TOneFriend f;
        ReadFriend(c, FriendSection, f, QString::number(i), true);
        s.Friends.push_back(std::move(f));
    }
    ReadFriend(c, OwnerSection, s.Owner, QString(), false);

    // Keys W1..W7 fill Places 0..6, which are indexed by window value, as PlaceWindows reads
    // places[THost::swBase].
    for (int i = 0; i < 7; ++i)
        s.StoredWindows.Places[size_t(i)] =
            DecodeWindowPlace(CfgReadBinary(c, WindowsSection, IndexedKey("W", i + 1)));

    for (int i = 0; i < 7; ++i)
        s.RemarkOrder[i] = CfgReadByte(c, RemarkSection, IndexedKey("R", i), 0);
    // Runs once all seven bytes are read, so it sees the whole order at once.
    ValidateRemarkOrder(s.RemarkOrder);

    w.Lang = CfgReadString(c, FilmsSection, QStringLiteral("Lang"), QString());
    for (const TSwitch& sw : Switches)
        s.*sw.Field = Flag(CfgReadBool(c, FilmsSection, QString::fromLatin1(sw.Key), false));

    // Filter box: the saved masks, then the search entry.
    LoadMasks(c, s.SearchMasks);
    TBaseViewState& v = s.ViewState;
    // The items are each saved mask with its own index, then, when "FindFlag" is set, one search
    // item carrying "FindStr". Two masks plus a search give three items, with the search at index
    // 2.
    v.FilterItems.clear();
    for (int i = 0; i < s.SearchMasks.Names.size(); ++i)
        v.FilterItems.push_back({s.SearchMasks.Names[i], i, std::nullopt});
    if (CfgReadBool(c, FilmsSection, QStringLiteral("FindFlag"), false))
        v.FilterItems.push_back(
            {SearchItemText, 0,
             TSearchSave{CfgReadString(c, FilmsSection, QStringLiteral("FindStr"), QString())}});
    v.FilterIndex = CfgReadInteger(c, FilmsSection, QStringLiteral("ComboBox"), 0);
    // An index outside the list falls back to the first item, or to -1 when the list is empty: 5
    // with three items becomes 0.
    if (v.FilterIndex < 0 || v.FilterIndex >= int32_t(v.FilterItems.size()))
        v.FilterIndex = v.FilterItems.empty() ? -1 : 0;

    v.Selected =
        ParseSelected(CfgReadString(c, FilmsSection, QStringLiteral("Selected"), QString()));

    s.NewDays = CfgReadInteger(c, FilmsSection, QStringLiteral("NewDays"), 0);
    s.CommentHeight =
        CfgReadInteger(c, FilmsSection, QStringLiteral("CommentHeight"), DefaultCommentHeight);
    s.ScanExt = CfgReadString(c, FilmsSection, QStringLiteral("ScanExt"),
                              QStringLiteral("*.avi, *divx, *.mpeg"));
    s.SubExt =
        CfgReadString(c, FilmsSection, QStringLiteral("SubExt"), QStringLiteral("*.srt, *.sst"));
    s.UseScanExt = Flag(CfgReadBool(c, FilmsSection, QStringLiteral("UseScanExt"), false));
    s.UseSubExt = Flag(CfgReadBool(c, FilmsSection, QStringLiteral("UseSubExt"), false));
    s.Fragment = CfgReadByte(c, FilmsSection, QStringLiteral("Fragment"), 25);
    s.UseBackup = Flag(CfgReadBool(c, FilmsSection, QStringLiteral("UseBackup"), false));
    s.FElemCount = CfgReadInteger(c, FilmsSection, QStringLiteral("FElemCount"), 1000);
    s.VertLines = Flag(CfgReadBool(c, FilmsSection, QStringLiteral("VertLines"), false));
    s.HorzLines = Flag(CfgReadBool(c, FilmsSection, QStringLiteral("HorzLines"), false));
    s.LineStyle = CfgReadInteger(c, FilmsSection, QStringLiteral("LineStyle"), 1);
    s.LineColor = CfgReadInteger(c, FilmsSection, QStringLiteral("LineColor"), 0);
    s.UseGradient = Flag(CfgReadBool(c, FilmsSection, QStringLiteral("UseGradient"), true));

    // The position is read here but turned into a column kind only after ReadViewModes, because
    // the mapping needs the modes.
    int32_t sortCol = CfgReadInteger(c, FilmsSection, QStringLiteral("SortCol"), 0);
    if (!ValidColumn(sortCol))
        sortCol = 0;
    // Stored as a boolean and held as 255 or 0.
    s.AutoNum = CfgReadBool(c, FilmsSection, QStringLiteral("AutoNum"), true) ? 255 : 0;

    ReadViewModes(c, s.ViewModes);
    v.SortCol = KindAtPosition(s.ViewModes, sortCol);
    ReadGenres(c, s.Genres);
    ReadBoxes(c, s.Boxes);
    v.SortDirection = CfgReadInteger(c, FilmsSection, QStringLiteral("SortDirection"), 0);
    // Only 0 and 1 are kept; ReadBaseSettings sorts descending for any nonzero direction.
    if (v.SortDirection != 0 && v.SortDirection != 1)
        v.SortDirection = 0;

    s.StoredWindows.SetupTab = CfgReadByte(c, SetupSection, QStringLiteral("Tab"), 0);

    s.HotKeys = LoadShortcuts(c);
    s.BackColor = CfgReadInteger(c, ViewModesSection, QStringLiteral("bckg"), ButtonFaceColor);
    s.Texture = ReadTexture(c);
    ReadCommColors(c, s.CommColors);
    // Appended: the base starts with empty lists, and a block without "PQ"
    // leaves them as they are.
    ReadTranslationQualityLists(c, s.Translations, s.Qualities);

    v.TopNode = CfgReadInteger(c, FilmsSection, QStringLiteral("TopNode"), 0);
    v.FocusNode = CfgReadInteger(c, FilmsSection, QStringLiteral("FocusNode"), 0);
    int32_t focusColumn = CfgReadInteger(c, FilmsSection, QStringLiteral("FocusColumn"), 0);
    if (!ValidColumn(focusColumn))
        focusColumn = 0;
    v.FocusColumn = KindAtPosition(s.ViewModes, focusColumn);

    // When the key is absent the name is "codec.lmp"; LoadCodecInfo later resolves it against the
    // base folder.
    s.CodecFileName = CfgReadString(c, FilmsSection, QStringLiteral("CodecFileName"),
                                    QStringLiteral("codec.lmp"));
}

// Reads the whole store into a copy first, so a block that raises halfway
// leaves the base as it was.
TBlockWindows CommitBlock(TFilmClass& base, const TConfig& config) {
    // Copies only the settings part of the base. Assigning through the TBaseSettings reference
    // below replaces those members alone, and leaves films and the rest of TFilmClass untouched.
    TBaseSettings settings = base;
    TBlockWindows windows;
    ParseBlock(config, settings, windows);
    // Runs on the copy before the commit, with the base's current films.
    RepairFriendIds(settings.Friends, &base.Films);
    static_cast<TBaseSettings&>(base) = std::move(settings);
    return windows;
}

// ---- Windows

THost::TSettingsWindow WindowOf(int index) {
    // The loop index is taken as the window value, so key W(i+1) belongs to window i in the enum's
    // order.
    return THost::TSettingsWindow(index);
}

void PlaceWindows(TFilmClass& base) {
    THost& host = base.Host();
    const std::array<TWindowPlace, 7>& places = base.StoredWindows.Places;
    const TWindowPlace& own = places[THost::swBase];
    // Every opened base shows, places and docks its own window; shared windows follow only for the
    // first base.
    if (own.Visible)
        host.ShowSettingsWindow(THost::swBase, &base);
    host.SetWindowPlacement(THost::swBase, &base, own);
    host.DockSettingsWindow(THost::swBase, &base);

    if (!host.OpenBases().empty())
        return;
    // The first base opened places the main window and the panes. A window is
    // shown before it is moved.
    static const THost::TSettingsWindow Shared[] = {THost::swMain,    THost::swComment,
                                                    THost::swTrash,   THost::swRecycled,
                                                    THost::swDetails, THost::swSendFilms};
    for (THost::TSettingsWindow win : Shared)
        if (places[win].Visible)
            host.ShowSettingsWindow(win, &base);
    for (THost::TSettingsWindow win : Shared)
        host.SetWindowPlacement(win, &base, places[win]);
    static const THost::TSettingsWindow Menu[] = {
        THost::swComment, THost::swTrash, THost::swRecycled, THost::swDetails, THost::swSendFilms};
    // Only these five panes get their window-menu check from the stored visibility; the main
    // window has no check set here.
    for (THost::TSettingsWindow win : Menu)
        host.SetWindowMenuChecked(win, places[win].Visible != 0);
    static const THost::TSettingsWindow Docked[] = {THost::swComment, THost::swTrash,
                                                    THost::swDetails, THost::swSendFilms};
    // swRecycled is shown and placed above but is not docked here.
    for (THost::TSettingsWindow win : Docked)
        host.DockSettingsWindow(win, &base);
}

} // namespace

// ---- The new mark of films lapses after NewDays

void ExpireNewMarks(TFilmClass& base) {
    // A zero or negative NewDays turns expiry off.
    if (base.NewDays <= 0)
        return;
    const TDateTime now = Now();
    bool changed = false;
    for (const auto& film : base.Films) {
        // now - Modified is compared with NewDays directly: with NewDays 7, a difference of 10
        // clears the mark and a difference of 3 keeps it.
        if (film->IsNew == 0 || now - film->Modified < base.NewDays)
            continue;
        film->IsNew = 0;
        // The flag lives in the fixed part; a stored record must have it
        // rewritten by the next save.
        if (film->IsStored() && film->RecordDirty == 0)
            film->FixedDirty = 1;
        changed = true;
    }
    // The base is marked modified only when a mark was cleared, so an unchanged base opens
    // unmodified.
    if (changed)
        base.SetModified(true);
}

namespace {

void LoadCodecInfo(TFilmClass& base) {
    // A bare name gets the base folder in front and is stored back: "codec.lmp" with base folder
    // "/b" becomes "/b/codec.lmp".
    base.CodecFileName = CodecFilePath(base.CodecFileName, base.BaseDir);
    bool found = false;
    const QString file = FindCodecFile(base.CodecFileName, base.BaseDir, found);
    // Status panel 3 is this message's alone; a base that finds its file
    // clears what an earlier one left there.
    QString missing;
    // An empty name gets no message, but found stays false, so nothing is loaded.
    if (!found && !base.CodecFileName.isEmpty())
        missing = QStringLiteral("Не найден файл описаний кодеков ") + CodecFileNamePart(file);
    base.Host().SetStatusText(3, missing);
    if (!found)
        return; // the base keeps the descriptions it has
    try {
        LoadCodecFile(file, base.CodecInfos, base.CodecPictures);
    } catch (const EStreamError& e) {
        // A damaged codec file is not a damaged settings block: the base
        // opens with its settings and without codec descriptions.
        base.Prompts().MessageDlg(QStringLiteral("Не удалось прочитать файл описаний кодеков ") +
                                      base.CodecFileName + QStringLiteral(":\r") + e.Message(),
                                  TMsgDlgType::Error, mbOK);
    }
}

struct TTreeUpdate {
    // A scope guard: EndTreeUpdate runs on every exit from ReadBaseSettings, including the early
    // return for a Version305d block and any exception.
    explicit TTreeUpdate(TFilmClass& base) : Base(base) { Base.Host().BeginTreeUpdate(Base); }
    ~TTreeUpdate() { Base.Host().EndTreeUpdate(Base); }
    TFilmClass& Base;
};

} // namespace

// ---- Public helpers

void SetSettings305dReader(TSettings305dReader reader) {
    Reader305d() = std::move(reader);
}

bool HasSettings305dReader() {
    return bool(Reader305d());
}

QString CodecFileNamePart(const QString& name) {
    QString part = UsableName(name);
    // With no slash, lastIndexOf gives -1 and mid(0) keeps the whole name.
    part = part.mid(part.lastIndexOf(QLatin1Char('/')) + 1);
    // "C:codec.lmp": a drive letter without a folder.
    if (part.size() > 2 && part[1] == QLatin1Char(':') && part[0].isLetter())
        part.remove(0, 2);
    return part;
}

QString FindCodecFile(const QString& name, const QString& baseDir, bool& found) {
    const QString usable = UsableName(name);
    // found is set only when the name is not empty and names an existing regular file.
    found = !usable.isEmpty() && QFileInfo(usable).isFile();
    if (found || usable.isEmpty() || baseDir.isEmpty())
        return usable;
    const QString part = CodecFileNamePart(usable);
    if (part.isEmpty())
        return usable;
    // A stored "D:/old/codec.lmp" that does not exist, with base folder "/b", is tried as
    // "/b/codec.lmp". That name is returned with found set when the file exists there; otherwise
    // the stored name is returned.
    const QString beside = CodecFilePath(part, baseDir);
    if (beside != usable && QFileInfo(beside).isFile()) {
        found = true;
        return beside;
    }
    return usable;
}

QString CodecFilePath(const QString& stored, const QString& baseDir) {
    // A name holding a separator is already a path and is kept, as is an empty name, or any name
    // when the base folder is empty.
    if (stored.isEmpty() || stored.contains(QLatin1Char('/')) ||
        stored.contains(QLatin1Char('\\')) || baseDir.isEmpty())
        return stored;
    QString dir = baseDir;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + stored;
}

QString JoinSelected(const std::vector<int32_t>& ids) {
    QStringList parts;
    for (int32_t id : ids)
        parts.append(QString::number(id));
    // {3, 17} becomes "3,17"; no ids give an empty string.
    return parts.join(QLatin1Char(','));
}

std::vector<int32_t> ParseSelected(const QString& text) {
    std::vector<int32_t> ids;
    // The empty case returns early, because splitting "" would yield one empty piece.
    if (text.isEmpty())
        return ids;
    for (const QString& piece : text.split(QLatin1Char(',')))
        ids.push_back(StrToInt(piece));
    return ids;
}

void StoreBaseSettings(TFilmClass& Base, TConfig& c) {
    // Writes only the settings part of the base. Window placements, "Lang" and the setup tab come
    // from WriteBaseSettings, which reads them from the host.
    const TBaseSettings& s = Base;
    c.WriteInteger(FriendSection, QStringLiteral("Count"), int32_t(s.Friends.size()));
    for (size_t i = 0; i < s.Friends.size(); ++i)
        WriteFriend(c, FriendSection, s.Friends[i], QString::number(i), true);
    WriteFriend(c, OwnerSection, s.Owner, QString(), false);

    for (int i = 0; i < 7; ++i)
        c.WriteByte(RemarkSection, IndexedKey("R", i), s.RemarkOrder[i]);

    for (const TSwitch& sw : Switches)
        c.WriteBool(FilmsSection, QString::fromLatin1(sw.Key), s.*sw.Field != 0);

    const TBaseViewState& v = s.ViewState;
    const TFilterItem* search = nullptr;
    for (const TFilterItem& item : v.FilterItems)
        if (item.Text == SearchItemText && item.Search)
            search = &item;
    c.WriteBool(FilmsSection, QStringLiteral("FindFlag"), search != nullptr);
    if (search)
        c.WriteString(FilmsSection, QStringLiteral("FindStr"), search->Search->Text);
    c.WriteInteger(FilmsSection, QStringLiteral("ComboBox"), v.FilterIndex);
    c.WriteInteger(FilmsSection, QStringLiteral("TopNode"), v.TopNode);
    c.WriteInteger(FilmsSection, QStringLiteral("FocusNode"), v.FocusNode);
    // Column kinds go back to header positions, the reverse of KindAtPosition in ParseBlock.
    c.WriteInteger(FilmsSection, QStringLiteral("FocusColumn"),
                   PositionOfKind(s.ViewModes, v.FocusColumn, 0));
    c.WriteBool(FilmsSection, QStringLiteral("AutoNum"), s.AutoNum != 0);
    c.WriteString(FilmsSection, QStringLiteral("Selected"), JoinSelected(v.Selected));

    c.WriteInteger(FilmsSection, QStringLiteral("NewDays"), s.NewDays);
    c.WriteInteger(FilmsSection, QStringLiteral("CommentHeight"), s.CommentHeight);
    c.WriteString(FilmsSection, QStringLiteral("ScanExt"), s.ScanExt);
    c.WriteString(FilmsSection, QStringLiteral("SubExt"), s.SubExt);
    c.WriteBool(FilmsSection, QStringLiteral("UseScanExt"), s.UseScanExt != 0);
    c.WriteBool(FilmsSection, QStringLiteral("UseSubExt"), s.UseSubExt != 0);
    c.WriteByte(FilmsSection, QStringLiteral("Fragment"), s.Fragment);
    c.WriteBool(FilmsSection, QStringLiteral("UseBackup"), s.UseBackup != 0);
    c.WriteInteger(FilmsSection, QStringLiteral("FElemCount"), s.FElemCount);
    c.WriteBool(FilmsSection, QStringLiteral("VertLines"), s.VertLines != 0);
    c.WriteBool(FilmsSection, QStringLiteral("HorzLines"), s.HorzLines != 0);
    c.WriteInteger(FilmsSection, QStringLiteral("LineStyle"), s.LineStyle);
    c.WriteInteger(FilmsSection, QStringLiteral("LineColor"), s.LineColor);
    c.WriteBool(FilmsSection, QStringLiteral("UseGradient"), s.UseGradient != 0);
    c.WriteInteger(FilmsSection, QStringLiteral("SortCol"),
                   PositionOfKind(s.ViewModes, v.SortCol, 0));
    c.WriteInteger(FilmsSection, QStringLiteral("SortDirection"), v.SortDirection);

    SaveShortcuts(c, s.HotKeys);
    SaveMasks(c, s.SearchMasks);
    c.WriteInteger(ViewModesSection, QStringLiteral("bckg"), s.BackColor);
    WriteViewModes(c, s.ViewModes);
    WriteGenres(c, s.Genres);
    WriteBoxes(c, s.Boxes);
    WriteTexture(c, s.Texture);
    WriteCommColors(c, s.CommColors);
    WriteTranslationQualityLists(c, s.Translations, s.Qualities);
    c.WriteString(FilmsSection, QStringLiteral("CodecFileName"), s.CodecFileName);
}

void LoadBaseSettings(TFilmClass& Base, const TConfig& Config) {
    CommitBlock(Base, Config);
}

// ---- The block in the base file

void WriteBaseSettings(TFilmClass& Base, TStream& Stream) {
    THost& host = Base.Host();
    // The block starts at the stream's current position; SaveToStream writes it there at the end.
    const qint64 position = Stream.Position();
    // The host first copies its current view into the base, so the state stored below is current.
    host.CaptureBaseView(Base);

    TConfig config;
    StoreBaseSettings(Base, config);
    // A window the program does not have keeps what the block held for it.
    const TStoredWindows& stored = Base.StoredWindows;
    for (int i = 0; i < 7; ++i) {
        // A window the host reports gives its live placement; otherwise the placement read from
        // the block is written back unchanged.
        const std::optional<TWindowPlace> place = host.GetWindowPlacement(WindowOf(i), &Base);
        config.WriteBinary(WindowsSection, IndexedKey("W", i + 1),
                           EncodeWindowPlace(place ? *place : stored.Places[size_t(i)]));
    }
    const QString lang = host.KeyboardLayoutName();
    if (!lang.isEmpty())
        config.WriteString(FilmsSection, QStringLiteral("Lang"), lang);
    const int tab = host.SetupPageTag();
    // A negative tag means no page is known, so the stored tab is written again.
    config.WriteByte(SetupSection, QStringLiteral("Tab"),
                     tab >= 0 ? uint8_t(tab) : stored.SetupTab);

    try {
        bool found = false;
        // The path is resolved the same way as when loading. found is not used, because
        // SaveBaseCodecFile decides on its own whether it may write, and it never creates the
        // file.
        SaveBaseCodecFile(FindCodecFile(Base.CodecFileName, Base.BaseDir, found), Base.BaseDir,
                          Base.CodecInfos, Base.CodecPictures);
    } catch (const EStreamError& e) {
        // The base itself must still be saved.
        Base.Prompts().MessageDlg(QStringLiteral("Не удалось записать файл описаний кодеков ") +
                                      Base.CodecFileName + QStringLiteral(":\r") + e.Message(),
                                  TMsgDlgType::Error, mbOK);
    }

    // The codec file is handled before the block, and a failure there only shows a message. The
    // dock layout follows the block in the stream.
    config.SaveToStream(Stream, position);
    host.WriteDockLayout(Stream);
}

void ApplyOpenedFilter(TFilmClass& Base) {
    try {
        // A conversion error from the filter box is shown as a message, so opening the base goes
        // on.
        Base.Host().ApplyFilterBox(Base);
    } catch (const EConvertError& e) {
        Base.Prompts().MessageDlg(e.Message(), TMsgDlgType::Error, mbOK);
    }
}

void ReadBaseSettings(TFilmClass& Base, TStream& Stream) {
    THost& host = Base.Host();
    TTreeUpdate update(Base);
    const qint64 position = Stream.Position();
    try {
        int32_t version = 0;
        // The version sits at offset 8 of the stream. The position is restored at once, so the
        // block is read from where it starts.
        Stream.SetPosition(8);
        Stream.ReadInt32(version);
        Stream.SetPosition(position);
        if (version == Version305d) {
            if (Reader305d())
                Reader305d()(Stream, Base);
            else
                Stream.MarkEndReached();
            return;
        }

        TConfig config;
        config.LoadFromStream(Stream, position);
        // The store is committed before any host call. A parse error leaves the base as it was and
        // reaches the outer handler.
        const TBlockWindows windows = CommitBlock(Base, config);

        try {
            // A placing or docking failure shows a message and does not stop the rest of the
            // opening.
            PlaceWindows(Base);
        } catch (const Exception&) {
            Base.Prompts().SystemMessageBox(QStringLiteral("Ошибка докинга..."),
                                            QStringLiteral("Сообщите разработчику"));
        }
        if (!windows.Lang.isEmpty())
            host.ActivateKeyboardLayout(windows.Lang);

        // The filter pass sorts the films it shows by the tree's column: an
        // empty tree takes the stored column first, so the films are not
        // sorted twice by two columns.
        if (Base.Tree->NodeCount() == 0)
            Base.Tree->Model().SortOnce(Base.ViewState.SortCol, Base.ViewState.SortDirection
                                                                    ? Qt::DescendingOrder
                                                                    : Qt::AscendingOrder);
        ApplyOpenedFilter(Base);

        const int mainHeight = host.MainWindowHeight();
        // A stored height that is not below the main window's height is reset: with a main window
        // of 600 and a stored height of 700 it becomes 124. A negative main height skips the
        // check.
        if (mainHeight >= 0 && mainHeight < Base.CommentHeight)
            Base.CommentHeight = DefaultCommentHeight;

        host.ApplyTreeColumns(Base, false);
        // A stored tab above 9 is not applied.
        if (Base.StoredWindows.SetupTab <= 9)
            host.SetSetupPage(Base.StoredWindows.SetupTab);
        host.ApplyShortcuts(Base.HotKeys);
        host.FillBoxPicker(Base.Boxes);

        // Runs after the filter has been applied; clearing marks may set the base modified.
        ExpireNewMarks(Base);
        host.ApplyTreePosition(Base);
        // Runs last; LoadCodecInfo catches its own read errors, and the base keeps its settings
        // when the codec file is damaged.
        LoadCodecInfo(Base);
        host.ResetDockBounds();
    } catch (const Exception&) {
        // Any Exception, including one raised after CommitBlock, ends reading by marking the
        // stream's end; settings already committed stay in the base.
        Stream.MarkEndReached();
    }
}
