/*
 * Moves a base's settings between TBaseSettings and an INI file held in memory by TProfileIni, one
 * Save and one Load method per section. Each writer only sets the keys of its section, and
 * SaveAllSettings writes the file to disk once at the end through UpdateFile. Each reader returns
 * at once when its section is absent, so those settings keep the values they had. Lists store
 * their highest index under "Count", except the PQ lists, which store a count, and ItemIndices
 * keeps a damaged count from reading far more items than the file holds. LoadAllSettings reads
 * into a copy and hands it back only when every reader has returned.
 */
#include "base/CFGWorks.h"

#include "base/FilmClass.h"
#include "base/GenresWork.h"
#include "base/MyUtils.h"
#include "base/SetupLists.h"
#include "base/ViewModesCfg.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>

namespace {

// The eleven section names; HasSettings looks for exactly these.
const QString HotKeysSection = QStringLiteral("HotKeys");
const QString BoxesSection = QStringLiteral("Boxes");
const QString GenreSection = QStringLiteral("Genre");
const QString FindSection = QStringLiteral("Find");
const QString ViewSection = QStringLiteral("View");
const QString PQSection = QStringLiteral("PQ");
const QString ColorSection = QStringLiteral("Color");
const QString CommentSection = QStringLiteral("Color_Comment");
const QString OthersSection = QStringLiteral("Others");
const QString RemarkSection = QStringLiteral("Remark");
const QString PersonalSection = QStringLiteral("PersonalInfo");

const QString CountKey = QStringLiteral("Count");
// Text read for a Box, Genre, Name or Mask key that is missing at an index the list reads.
const QString ErrorName = QStringLiteral("ошибка");
// Default font name for every font-name key that is missing.
const QString DefaultFont = QStringLiteral("MS Sans Serif");

// A key name with its index ("Name12"), built on the stack: a large list
// looks up tens of thousands of them.
class Key {
public:
    // The name is cut to 36 characters so that the 12 bytes left always hold any int32 in decimal,
    // at most 11 characters; "Box" with 7 gives "Box7", m_size 4, with no terminating zero.
    Key(const char* name, int index) {
        const size_t n = std::min(std::strlen(name), sizeof(m_text) - 12);
        std::memcpy(m_text, name, n);
        m_size =
            qsizetype(n + size_t(std::to_chars(m_text + n, m_text + sizeof(m_text), index).ptr -
                                 (m_text + n)));
    }
    // The view points into m_text, so a Key may only be passed as a temporary argument within the
    // call that uses it.
    operator QAnyStringView() const { return QLatin1StringView(m_text, m_size); }

private:
    char m_text[48];
    qsizetype m_size = 0;
};

// The hot-key keys in file order with their slots; -1 for the two keys that
// carry slot 12 when written and are not read.
const struct {
    // Key name in the HotKeys section; Slot is the index into HotKeys, where -1 means written from
    // slot 12 and skipped on load.
    const char* Key;
    int Slot;
} HotKeyKeys[19] = {
    {"FilmFormSelect", 0},  {"FilmFormDel", 1},  {"FilmFormAdd", 2},       {"FilmFormView", 3},
    {"FilmFormNew", 4},     {"MenuOpenBase", 5}, {"MenuSaveBase", 6},      {"MenuCloseBase", 7},
    {"MenuCalc", 8},        {"MenuFindBase", 9}, {"MenuFindTextBase", 10}, {"MenuShowNew", 11},
    {"MenuShowViewed", 12}, {"MenuSaveCfg", -1}, {"MenuLoadCfg", -1},      {"MenuWindow1", 13},
    {"FilmSendBegin", 14},  {"FilmSendEnd", 15}, {"FilmSendCopy", 16},
};

// Prefixes of every per-column key; LoadView uses them only so that a column holding any one of
// them counts toward the highest index.
const char* const ViewKeys[18] = {
    "ViewBef",   "ViewAft",    "CharLen",    "PixLen",      "Visible",   "ID",
    "SelFore",   "SelBack",    "NoSelFore",  "NoSelBack",   "SelFName",  "SelFSize",
    "SelFStyle", "NoSelFName", "NoSelFSize", "NoSelFStyle", "SelCursor", "NoSelCursor",
};

// Order in which SaveColorComment writes the keys of each comment colour; every name must match a
// branch of WriteCommColor.
const char* const CommentKeys[6] = {"F_Name",  "F_Color", "B_Color",
                                    "F_Style", "F_Size",  "F_Height"};
// Per-row keys of the Remark section and the prefixes ListCount checks; "ID" is written from
// RemarkOrder, the rest through WriteCommColor.
const char* const RemarkKeys[7] = {"ID",     "F_Color",  "B_Color", "F_Style",
                                   "F_Size", "F_Height", "F_Name"};

// The owner card's keys and fields, in file order.
QString TOneFriend::*const OwnerFields[9] = {
    &TOneFriend::Name,      &TOneFriend::HomeAddress, &TOneFriend::HomePhone,
    &TOneFriend::WorkPhone, &TOneFriend::MobilePhone, &TOneFriend::Fax,
    &TOneFriend::EMail,     &TOneFriend::WebAddress,  &TOneFriend::ICQ,
};
// Parallel to OwnerFields: entry i of each array pairs one key with one member, so the two arrays
// must stay in the same order.
const char* const OwnerKeys[9] = {"Name",     "Home",  "HomePhone", "WorkPhone", "SotPhone",
                                  "FaxPhone", "Email", "WEB",       "ICQ"};

// Latin-1 names turned into the QStringList of prefixes that TProfileIni matches; PrefixesOf does
// the same for a fixed array.
QStringList Prefixes(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* n : names)
        list << QString::fromLatin1(n);
    return list;
}
template <size_t N> QStringList PrefixesOf(const char* const (&names)[N]) {
    QStringList list;
    for (const char* n : names)
        list << QString::fromLatin1(n);
    return list;
}

// Integers of a smaller type: a value outside it reads as the default.
int32_t ReadRanged(const TProfileIni& ini, const QString& section, QAnyStringView key, int32_t def,
                   int32_t low, int32_t high) {
    // A value outside low..high reads as def; for example CharLen 70000 with high 0xFFFF reads 0
    // rather than being truncated to 16 bits.
    const int32_t v = ini.ReadInteger(section, key, def);
    return v < low || v > high ? def : v;
}

uint8_t ReadByte(const TProfileIni& ini, const QString& section, QAnyStringView key, uint8_t def) {
    // -1 or 256 reads as def, never wrapped into a byte.
    return uint8_t(ReadRanged(ini, section, key, def, 0, 255));
}

uint8_t ReadFontStyle(const TProfileIni& ini, const QString& section, QAnyStringView key) {
    // The byte goes through ByteToFontStyle and back, the same round trip SaveView applies before
    // writing.
    return FontStyleToByte(ByteToFontStyle(ReadByte(ini, section, key, 0)));
}

void WriteCommColor(TProfileIni& ini, const QString& section, const TCommColor& c, int i,
                    const char* key) {
    // Dispatch on the key name, so callers write the fields in the order of their key array; a
    // name with no branch, such as "ID", writes nothing.
    const QByteArray k(key);
    if (k == "F_Name")
        ini.WriteString(section, Key(key, i), c.F_Name);
    else if (k == "F_Color")
        ini.WriteInteger(section, Key(key, i), c.F_Color);
    else if (k == "B_Color")
        ini.WriteInteger(section, Key(key, i), c.B_Color);
    else if (k == "F_Style")
        ini.WriteInteger(section, Key(key, i), c.F_Style);
    else if (k == "F_Size")
        ini.WriteInteger(section, Key(key, i), c.F_Size);
    else if (k == "F_Height")
        ini.WriteInteger(section, Key(key, i), c.F_Height);
}

// False for an ID above 12 or one seen twice; IDs 0, 1, 1 fail at the second 1.
bool IsPermutation(const TViewModes& modes) {
    std::array<bool, 13> seen{};
    for (const TViewPole& c : modes) {
        if (c.ID > 12 || seen[c.ID])
            return false;
        seen[c.ID] = true;
    }
    return true;
}

} // namespace

TCFGWork::TCFGWork(const QString& FileName, TBaseSettings& Settings)
    : m_ini(FileName), m_settings(Settings) {}

// True at the first of the eleven sections found; a file holding only foreign sections counts as
// having no settings.
bool TCFGWork::HasSettings() const {
    for (const QString* s :
         {&HotKeysSection, &BoxesSection, &GenreSection, &FindSection, &ViewSection, &PQSection,
          &ColorSection, &CommentSection, &OthersSection, &RemarkSection, &PersonalSection})
        if (m_ini.SectionExists(*s))
            return true;
    return false;
}

int32_t TCFGWork::ListCount(const QString& section, const QString& key, const QStringList& prefixes,
                            int32_t highest) const {
    // A missing Count reads -1 and stays -1; Count 20 with highest 12, where the column keys go up
    // only to index 5, gives 5.
    int32_t count = m_ini.ReadInteger(section, key, -1);
    count = std::clamp(count, -1, highest);
    return std::min(count, m_ini.HighestIndex(section, prefixes));
}

std::vector<int32_t> TCFGWork::ItemIndices(const QString& section, int32_t last,
                                           const QStringList& prefixes) const {
    // back() and upper_bound both rely on Indices returning the present indices in ascending
    // order.
    std::vector<int32_t> indices = m_ini.Indices(section, prefixes);
    if (indices.empty() || last < 0)
        return {};
    last = std::min(last, indices.back());
    // When last is below the key count, every index 0..last is read and missing keys take their
    // default: last 2 with present {0,2,5} and 3 keys gives {0,1,2}. Otherwise only present
    // indices up to last are read: a damaged count of 1000000 with present {0,1,2,999999} reads 4
    // items, not a million.
    if (last < m_ini.KeyCount(section)) {
        indices.resize(size_t(last) + 1);
        std::iota(indices.begin(), indices.end(), 0);
    } else {
        indices.erase(std::upper_bound(indices.begin(), indices.end(), last), indices.end());
    }
    return indices;
}

// ------------------------------------------------------------ hot keys

void TCFGWork::SaveHotKeys() {
    // The two keys with slot -1 are written with slot 12's value, so the file carries all nineteen
    // keys.
    for (const auto& k : HotKeyKeys)
        m_ini.WriteInteger(HotKeysSection, QLatin1StringView(k.Key),
                           m_settings.HotKeys[size_t(k.Slot < 0 ? 12 : k.Slot)]);
}

void TCFGWork::LoadHotKeys() {
    // A value outside 0..65535 reads 0; the two slot -1 keys are never read back.
    if (!m_ini.SectionExists(HotKeysSection))
        return;
    for (const auto& k : HotKeyKeys)
        if (k.Slot >= 0)
            m_settings.HotKeys[size_t(k.Slot)] =
                uint16_t(ReadRanged(m_ini, HotKeysSection, QLatin1StringView(k.Key), 0, 0, 0xFFFF));
}

// ------------------------------------------------------ boxes and genres

void TCFGWork::SaveBoxes() {
    // Count holds the highest index, size minus 1, so an empty list writes -1 and loads no items.
    m_ini.WriteInteger(BoxesSection, CountKey, int32_t(m_settings.Boxes.size()) - 1);
    for (int i = 0; i < m_settings.Boxes.size(); ++i)
        m_ini.WriteString(BoxesSection, Key("Box", i), m_settings.Boxes[i]);
}

void TCFGWork::LoadBoxes() {
    if (!m_ini.SectionExists(BoxesSection))
        return;
    const int32_t last = m_ini.ReadInteger(BoxesSection, CountKey, -1);
    // The list is rebuilt only once the section is known to exist, so a file without Boxes leaves
    // the boxes untouched.
    InitBoxes(m_settings.Boxes);
    for (const int32_t i : ItemIndices(BoxesSection, last, Prefixes({"Box"})))
        m_settings.Boxes.append(m_ini.ReadString(BoxesSection, Key("Box", i), ErrorName));
}

void TCFGWork::SaveGenres() {
    m_ini.WriteInteger(GenreSection, CountKey, int32_t(m_settings.Genres.size()) - 1);
    for (int i = 0; i < m_settings.Genres.size(); ++i)
        m_ini.WriteString(GenreSection, Key("Genre", i), m_settings.Genres[i]);
}

void TCFGWork::LoadGenres() {
    if (!m_ini.SectionExists(GenreSection))
        return;
    const int32_t last = m_ini.ReadInteger(GenreSection, CountKey, -1);
    InitGenres(m_settings.Genres);
    for (const int32_t i : ItemIndices(GenreSection, last, Prefixes({"Genre"})))
        AddGenre(m_settings.Genres, m_ini.ReadString(GenreSection, Key("Genre", i), ErrorName));
}

// ----------------------------------------------------------------- masks

void TCFGWork::SaveFind() {
    const TSearchMasks& m = m_settings.SearchMasks;
    m_ini.WriteInteger(FindSection, CountKey, int32_t(m.Names.size()) - 1);
    for (int i = 0; i < m.Names.size(); ++i) {
        m_ini.WriteString(FindSection, Key("Name", i), m.Names[i]);
        // value(i) yields an empty string when Exprs is shorter than Names, so every name still
        // gets a Mask key.
        m_ini.WriteString(FindSection, Key("Mask", i), m.Exprs.value(i));
    }
}

void TCFGWork::LoadFind() {
    if (!m_ini.SectionExists(FindSection))
        return;
    TSearchMasks& m = m_settings.SearchMasks;
    InitMasks(m);
    const int32_t last = m_ini.ReadInteger(FindSection, CountKey, -1);
    // Both prefixes count, so an index holding only a Name or only a Mask is still read, with
    // ErrorName for the missing half.
    for (const int32_t i : ItemIndices(FindSection, last, Prefixes({"Name", "Mask"})))
        AddMask(m, m_ini.ReadString(FindSection, Key("Name", i), ErrorName),
                m_ini.ReadString(FindSection, Key("Mask", i), ErrorName));
}

// --------------------------------------------------------------- columns

void TCFGWork::SaveView() {
    const QString& s = ViewSection;
    // Always all 13 columns, so Count is written as 12.
    m_ini.WriteInteger(s, CountKey, 12);
    for (int i = 0; i < 13; ++i) {
        const TViewPole& c = m_settings.ViewModes[size_t(i)];
        m_ini.WriteString(s, Key("ViewBef", i), c.BefText);
        m_ini.WriteString(s, Key("ViewAft", i), c.AftText);
        m_ini.WriteInteger(s, Key("CharLen", i), c.CharLen);
        m_ini.WriteInteger(s, Key("PixLen", i), c.PixelLen);
        m_ini.WriteBool(s, Key("Visible", i), c.Visible != 0);
        m_ini.WriteInteger(s, Key("ID", i), c.ID);
        m_ini.WriteInteger(s, Key("SelFore", i), c.SelFore);
        m_ini.WriteInteger(s, Key("SelBack", i), c.SelBack);
        m_ini.WriteInteger(s, Key("NoSelFore", i), c.NoSelFore);
        m_ini.WriteInteger(s, Key("NoSelBack", i), c.NoSelBack);
        m_ini.WriteString(s, Key("SelFName", i), c.SelFName);
        m_ini.WriteInteger(s, Key("SelFSize", i), c.SelFSize);
        // The style goes through the same round trip LoadView uses when reading it.
        m_ini.WriteInteger(s, Key("SelFStyle", i), FontStyleToByte(ByteToFontStyle(c.SelFStyle)));
        m_ini.WriteString(s, Key("NoSelFName", i), c.NoSelFName);
        m_ini.WriteInteger(s, Key("NoSelFSize", i), c.NoSelFSize);
        m_ini.WriteInteger(s, Key("NoSelFStyle", i),
                           FontStyleToByte(ByteToFontStyle(c.NoSelFStyle)));
        m_ini.WriteInteger(s, Key("SelCursor", i), c.SelCursor);
        m_ini.WriteInteger(s, Key("NoSelCursor", i), c.NoSelCursor);
    }
}

void TCFGWork::LoadView() {
    const QString& s = ViewSection;
    if (!m_ini.SectionExists(s))
        return;
    // count is at most 12, which keeps modes[i] within the 13 columns SaveView writes; -1 reads no
    // column.
    const int32_t count = ListCount(s, CountKey, PrefixesOf(ViewKeys), 12);
    TViewModes& modes = m_settings.ViewModes;
    // Columns above count are not read and keep the values Settings held before the load.
    for (int i = 0; i <= count; ++i) {
        TViewPole& c = modes[size_t(i)];
        c.BefText = m_ini.ReadString(s, Key("ViewBef", i), QString());
        c.AftText = m_ini.ReadString(s, Key("ViewAft", i), QString());
        c.CharLen = uint16_t(ReadRanged(m_ini, s, Key("CharLen", i), 0, 0, 0xFFFF));
        c.PixelLen = m_ini.ReadInteger(s, Key("PixLen", i), 160);
        c.Visible = m_ini.ReadBool(s, Key("Visible", i), false) ? 1 : 0;
        // The default ID is the column's own index, so a section without ID keys yields IDs 0..12
        // in order.
        c.ID = ReadByte(m_ini, s, Key("ID", i), uint8_t(i));
        c.SelFore = m_ini.ReadInteger(s, Key("SelFore", i), 0xFFFFFF);
        c.SelBack = m_ini.ReadInteger(s, Key("SelBack", i), 0x808040);
        c.NoSelFore = m_ini.ReadInteger(s, Key("NoSelFore", i), 0xFFFF00);
        c.NoSelBack = m_ini.ReadInteger(s, Key("NoSelBack", i), 0x808040);
        c.SelFName = m_ini.ReadString(s, Key("SelFName", i), DefaultFont);
        c.SelFSize = m_ini.ReadInteger(s, Key("SelFSize", i), 8);
        c.SelFStyle = ReadFontStyle(m_ini, s, Key("SelFStyle", i));
        c.NoSelFName = m_ini.ReadString(s, Key("NoSelFName", i), DefaultFont);
        c.NoSelFSize = m_ini.ReadInteger(s, Key("NoSelFSize", i), 8);
        c.NoSelFStyle = ReadFontStyle(m_ini, s, Key("NoSelFStyle", i));
        c.SelCursor = m_ini.ReadInteger(s, Key("SelCursor", i), 0xFF0000);
        c.NoSelCursor = m_ini.ReadInteger(s, Key("NoSelCursor", i), 0xFF0000);
    }
    // Every kind must have one column, as the settings block demands.
    if (!IsPermutation(modes))
        DefaultViewModes(modes);
}

// ------------------------------------------------ translation and quality

void TCFGWork::SavePQ() {
    // PCount and QCount hold the number of names, not the highest index as the Count keys do.
    m_ini.WriteInteger(PQSection, QStringLiteral("PCount"),
                       int32_t(m_settings.Translations.size()));
    for (int i = 0; i < m_settings.Translations.size(); ++i)
        m_ini.WriteString(PQSection, Key("PID", i), m_settings.Translations[i]);
    m_ini.WriteInteger(PQSection, QStringLiteral("QCount"), int32_t(m_settings.Qualities.size()));
    for (int i = 0; i < m_settings.Qualities.size(); ++i)
        m_ini.WriteString(PQSection, Key("QID", i), m_settings.Qualities[i]);
}

void TCFGWork::LoadPQ() {
    if (!m_ini.SectionExists(PQSection))
        return;
    const auto load = [this](const char* countKey, const char* prefix, QStringList& names) {
        names.clear();
        // A count of names, not the highest index; a missing one reads -1.
        const int32_t count = m_ini.ReadInteger(PQSection, QString::fromLatin1(countKey), -1);
        // Count 3 gives last index 2; a count of 0 or a missing count gives -1 and no items, but
        // the list has already been cleared.
        for (const int32_t i : ItemIndices(PQSection, std::max(count, 0) - 1, Prefixes({prefix})))
            names.append(m_ini.ReadString(PQSection, Key(prefix, i), QString()));
    };
    load("PCount", "PID", m_settings.Translations);
    load("QCount", "QID", m_settings.Qualities);
}

// ---------------------------------------------------------------- colours

void TCFGWork::SaveColorComment() {
    // BackColor lives in its own Color section; the seven comment colours follow, with all six
    // keys of index 0 before those of index 1.
    m_ini.WriteInteger(ColorSection, QStringLiteral("Background"), m_settings.BackColor);
    for (int i = 0; i < 7; ++i)
        for (const char* key : CommentKeys)
            WriteCommColor(m_ini, CommentSection, m_settings.CommColors[size_t(i)], i, key);
}

void TCFGWork::LoadColorComment() {
    // The two sections are checked apart, so a file may carry the background without the comment
    // colours or the other way round.
    if (m_ini.SectionExists(ColorSection))
        m_settings.BackColor = m_ini.ReadInteger(ColorSection, QStringLiteral("Background"), 0);
    if (!m_ini.SectionExists(CommentSection))
        return;
    const QString& s = CommentSection;
    // No count key: all seven entries are always read, and each missing key takes its default.
    for (int i = 0; i < 7; ++i) {
        TCommColor& c = m_settings.CommColors[size_t(i)];
        c.F_Name = m_ini.ReadString(s, Key("F_Name", i), DefaultFont);
        c.F_Color = m_ini.ReadInteger(s, Key("F_Color", i), 100);
        c.B_Color = m_ini.ReadInteger(s, Key("B_Color", i), 200);
        c.F_Style = ReadByte(m_ini, s, Key("F_Style", i), 0);
        c.F_Size = m_ini.ReadInteger(s, Key("F_Size", i), 8);
        c.F_Height = m_ini.ReadInteger(s, Key("F_Height", i), -11);
    }
}

// ---------------------------------------------------------- other options

void TCFGWork::SaveOthers() {
    const QString& s = OthersSection;
    m_ini.WriteInteger(s, QStringLiteral("NewDays"), m_settings.NewDays);
    m_ini.WriteString(s, QStringLiteral("ScanExt"), m_settings.ScanExt);
    m_ini.WriteString(s, QStringLiteral("SubExt"), m_settings.SubExt);
    m_ini.WriteBool(s, QStringLiteral("UseSubExt"), m_settings.UseSubExt != 0);
    m_ini.WriteBool(s, QStringLiteral("UseScanExt"), m_settings.UseScanExt != 0);
    m_ini.WriteBool(s, QStringLiteral("UseBackup"), m_settings.UseBackup != 0);
}

void TCFGWork::LoadOthers() {
    const QString& s = OthersSection;
    if (!m_ini.SectionExists(s))
        return;
    m_settings.NewDays = m_ini.ReadInteger(s, QStringLiteral("NewDays"), 0);
    m_settings.ScanExt = m_ini.ReadString(s, QStringLiteral("ScanExt"), QStringLiteral("*.avi"));
    m_settings.SubExt = m_ini.ReadString(s, QStringLiteral("SubExt"), QStringLiteral("*.srt"));
    m_settings.UseScanExt = m_ini.ReadBool(s, QStringLiteral("UseScanExt"), false) ? 1 : 0;
    m_settings.UseSubExt = m_ini.ReadBool(s, QStringLiteral("UseSubExt"), false) ? 1 : 0;
    m_settings.UseBackup = m_ini.ReadBool(s, QStringLiteral("UseBackup"), false) ? 1 : 0;
}

// ------------------------------------------------------- detail-row order

void TCFGWork::SaveRemark() {
    const QString& s = RemarkSection;
    // Count 6 covers the seven rows 0..6.
    m_ini.WriteInteger(s, CountKey, 6);
    for (int i = 0; i < 7; ++i)
        for (const char* key : RemarkKeys) {
            // Row i's ID comes from RemarkOrder and its colours from EditCommColors; both sit in
            // the same section under the same index.
            if (QByteArray(key) == "ID")
                m_ini.WriteInteger(s, Key(key, i), m_settings.RemarkOrder[size_t(i)]);
            else
                WriteCommColor(m_ini, s, m_settings.EditCommColors[size_t(i)], i, key);
        }
}

void TCFGWork::LoadRemark() {
    const QString& s = RemarkSection;
    if (!m_ini.SectionExists(s))
        return;
    // Cut to 6 and to the highest row present; rows above it keep their prior order and colours.
    const int32_t count = ListCount(s, CountKey, PrefixesOf(RemarkKeys), 6);
    for (int i = 0; i <= count; ++i) {
        m_settings.RemarkOrder[size_t(i)] = ReadByte(m_ini, s, Key("ID", i), 0);
        TCommColor& c = m_settings.EditCommColors[size_t(i)];
        c.F_Color = m_ini.ReadInteger(s, Key("F_Color", i), 134217736);
        c.B_Color = m_ini.ReadInteger(s, Key("B_Color", i), 0x404000);
        c.F_Style = ReadByte(m_ini, s, Key("F_Style", i), 0);
        c.F_Size = m_ini.ReadInteger(s, Key("F_Size", i), 8);
        c.F_Height = m_ini.ReadInteger(s, Key("F_Height", i), 14);
        c.F_Name = m_ini.ReadString(s, Key("F_Name", i), DefaultFont);
    }
    // Runs even when no row was read, so the order is always checked once the section exists.
    ValidateRemarkOrder(m_settings.RemarkOrder);
}

// ------------------------------------------------------------- owner card

void TCFGWork::SavePersonalInfo() {
    // All nine owner fields are written, empty ones included.
    for (int i = 0; i < 9; ++i)
        m_ini.WriteString(PersonalSection, QLatin1StringView(OwnerKeys[i]),
                          m_settings.Owner.*OwnerFields[i]);
}

void TCFGWork::LoadPersonalInfo() {
    if (!m_ini.SectionExists(PersonalSection))
        return;
    for (int i = 0; i < 9; ++i)
        m_settings.Owner.*OwnerFields[i] =
            m_ini.ReadString(PersonalSection, QLatin1StringView(OwnerKeys[i]), QString());
}

// ----------------------------------------------------------- the commands

void SaveAllSettings(const QString& FileName, TBaseSettings& Settings) {
    // The writers only change the file in memory; nothing reaches the disk until UpdateFile, which
    // raises on failure and keeps the old file.
    TCFGWork work(FileName, Settings);
    work.SaveHotKeys();
    work.SaveBoxes();
    work.SaveGenres();
    work.SaveFind();
    work.SaveView();
    work.SavePQ();
    work.SaveColorComment();
    work.SaveOthers();
    work.SaveRemark();
    work.SavePersonalInfo();
    work.UpdateFile();
}

void LoadAllSettings(const QString& FileName, TBaseSettings& Settings) {
    // The readers work on a copy; if any of them throws, Settings keeps its old values.
    TBaseSettings loaded = Settings;
    TCFGWork work(FileName, loaded);
    // Checked before any reader runs, so a file without settings changes nothing and raises at
    // once.
    if (!work.HasSettings())
        throw ENoBaseSettings(QStringLiteral("В файле %1 нет настроек базы.")
                                  .arg(QDir::toNativeSeparators(FileName)));
    work.LoadHotKeys();
    work.LoadBoxes();
    work.LoadGenres();
    work.LoadFind();
    work.LoadView();
    work.LoadPQ();
    work.LoadColorComment();
    work.LoadOthers();
    work.LoadRemark();
    work.LoadPersonalInfo();
    Settings = std::move(loaded);
}

bool CommitIniSettings(TFilmClass& Base, const TBaseSettings& Loaded) {
    Base.HotKeys = Loaded.HotKeys;
    Base.Boxes = Loaded.Boxes;
    Base.Genres = Loaded.Genres;
    Base.ViewModes = Loaded.ViewModes;
    Base.Translations = Loaded.Translations;
    Base.Qualities = Loaded.Qualities;
    Base.BackColor = Loaded.BackColor;
    Base.CommColors = Loaded.CommColors;
    Base.NewDays = Loaded.NewDays;
    Base.ScanExt = Loaded.ScanExt;
    Base.SubExt = Loaded.SubExt;
    Base.UseScanExt = Loaded.UseScanExt;
    Base.UseSubExt = Loaded.UseSubExt;
    Base.UseBackup = Loaded.UseBackup;
    Base.RemarkOrder = Loaded.RemarkOrder;
    Base.EditCommColors = Loaded.EditCommColors;
    Base.Owner = Loaded.Owner;
    // Every field read is copied straight across except SearchMasks, which is rebuilt through
    // MaskRows and StoreSearchMasks; the result of that call is returned.
    return StoreSearchMasks(Base, MaskRows(Loaded.SearchMasks));
}

QString WithIniExtension(const QString& FileName) {
    // "film" becomes "film.ini", and so does "dir.x/film", since the suffix is taken from the file
    // name only; "film.cfg" stays as it is, and so does "film.", which has an empty suffix and is
    // caught by the trailing-dot test.
    if (QFileInfo(FileName).suffix().isEmpty() && !FileName.endsWith(QLatin1Char('.')))
        return FileName + QStringLiteral(".ini");
    return FileName;
}
