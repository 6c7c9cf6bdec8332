/*
 * Reads a fixed-order settings block from a stream and applies it to an open base.
 * ParseSettings305d copies the current settings and lets TParser run its 26 part readers in stored
 * order, counting each part read whole in Parts. From what was read it then builds the filter box,
 * selection, focus column and sort column. ReadSettings305d moves the parsed settings into the
 * base and pushes windows, keyboard layout, columns, shortcuts and tree position to the host.
 * Parts is the state they share: every step after the parse compares it with a TPart305d value
 * before it uses that part's values.
 */
#include "Settings305d.h"

#include "BaseReader.h"
#include "Config.h"
#include "FilmClass.h"
#include "FilmTexts.h"
#include "FriendsWork.h"
#include "GenresWork.h"
#include "MyUtils.h"
#include "Stream.h"
#include "ViewModesCfg.h"

#include <QDateTime>

namespace {

constexpr int32_t DefaultCommentHeight = 124;
const QString SearchItemText = QStringLiteral("Поиск");

// Smallest stored sizes, to check counts before anything is read.
constexpr qint64 MinFriend = 4 + 8 + 1 + 8 * 4 + 4;
constexpr qint64 MinStr = 4;

// Reads the block part by part; each Read* is false when the part did not
// come whole (the stream ran out or a count does not fit).
class TParser {
public:
    // m_set refers to out.Settings, so the part readers write straight into the block's copy of
    // the settings.
    TParser(TStream& s, TSettings305d& out) : m_s(s), m_out(out), m_set(out.Settings) {}

    void Run() {
        using Step = bool (TParser::*)();
        static const Step steps[] = {
            &TParser::Friends,  &TParser::Windows,   &TParser::Unused1, &TParser::BackColor,
            &TParser::Unused2,  &TParser::Remarks,   &TParser::Lang,    &TParser::Switches,
            &TParser::Page,     &TParser::HotKeys,   &TParser::Masks,   &TParser::Search,
            &TParser::Columns,  &TParser::Genres,    &TParser::Boxes,   &TParser::Filter,
            &TParser::Nodes,    &TParser::Selected,  &TParser::Texture, &TParser::NewDays,
            &TParser::Comments, &TParser::CommentHt, &TParser::Lists,   &TParser::ScanMasks,
            &TParser::Options,  &TParser::Sort,
        };
        for (Step step : steps) {
            // A part is counted only when bytes were left before it, its reader returned true and
            // the stream did not run out during it. The first failure ends the run, so Parts is
            // also the number of the last whole part.
            if (m_s.Left() == 0 || !(this->*step)() || m_s.EndReached())
                return;
            ++m_out.Parts;
        }
    }

private:
    bool Int(int32_t& v) { return m_s.ReadInt32(v); }
    bool Byte(uint8_t& v) { return m_s.ReadByte(v); }
    // ReadStr hands back only the string, so success is judged by whether the stream reached its
    // end.
    bool Str(QString& v) {
        v = ReadStr(m_s);
        return !m_s.EndReached();
    }

    // The lists read item by item while the bytes last: a count larger than
    // what is left (a block cut inside the list) keeps the items read whole,
    // and costs no more than one pass over the bytes.
    bool Friends() {
        int32_t count = -1;
        if (!Int(count) || count < 0)
            return false;
        std::vector<TOneFriend> friends;
        for (int32_t i = 0; i < count && m_s.Left() >= MinFriend; ++i) {
            TOneFriend f;
            Str(f.Name);
            m_s.ReadDouble(f.Birthday);
            Byte(f.Sex);
            for (QString* text : {&f.HomeAddress, &f.HomePhone, &f.WorkPhone, &f.MobilePhone,
                                  &f.Fax, &f.EMail, &f.WebAddress, &f.ICQ})
                Str(*text);
            // Only the id read decides whether this friend is kept; the earlier reads are judged
            // together by EndReached at the end of the part and in Run.
            if (!Int(f.Id))
                break;
            friends.push_back(std::move(f));
        }
        m_set.Friends = std::move(friends);
        // A list cut short stays in Settings, but the part fails, so Parts stays 0 and the run
        // ends.
        return int32_t(m_set.Friends.size()) == count && !m_s.EndReached();
    }
    bool Windows() {
        // Each of the three places is WindowPlaceSize bytes decoded by DecodeWindowPlace. A short
        // read fails the part after the earlier places have already been replaced.
        for (TWindowPlace& place : m_out.Windows) {
            QByteArray bytes(WindowPlaceSize, '\0');
            if (m_s.Read(bytes.data(), WindowPlaceSize) != WindowPlaceSize)
                return false;
            place = DecodeWindowPlace(bytes);
        }
        return true;
    }
    bool Unused1() {
        int32_t n = 0;
        // Four 32-bit values are read and dropped only to move past them.
        return Int(n) && Int(n) && Int(n) && Int(n);
    }
    bool BackColor() { return Int(m_set.BackColor); }
    bool Unused2() {
        QString skipped;
        int32_t n = 0;
        // A string, two integers, a string and two integers, read and dropped.
        return Str(skipped) && Int(n) && Int(n) && Str(skipped) && Int(n) && Int(n);
    }
    bool Remarks() {
        for (uint8_t& r : m_set.RemarkOrder)
            if (!Byte(r))
                return false;
        // Validation runs only once every byte of the order has come in.
        ValidateRemarkOrder(m_set.RemarkOrder);
        return true;
    }
    bool Lang() { return Str(m_out.Lang); }
    bool Switches() { return Byte(m_set.View) && Byte(m_set.New); }
    bool Page() { return Byte(m_out.Page); }
    bool HotKeys() {
        // The keys are read into a copy, so a key list cut short leaves the base's hot keys as
        // they were.
        THotKeys keys = m_set.HotKeys;
        for (uint16_t& key : keys)
            if (!m_s.ReadUInt16(key))
                return false;
        m_set.HotKeys = keys;
        return true;
    }
    bool Masks() {
        int32_t count = -1;
        if (!Int(count) || count < 0)
            return false;
        TSearchMasks masks;
        // Each name and expression pair needs at least two 4-byte lengths, so 8 bytes.
        for (int32_t i = 0; i < count && m_s.Left() >= 2 * MinStr; ++i) {
            QString name, expr;
            if (!Str(name) || !Str(expr))
                break;
            masks.Names.append(name);
            masks.Exprs.append(expr);
        }
        m_set.SearchMasks = std::move(masks);
        return m_set.SearchMasks.Names.size() == count && !m_s.EndReached();
    }
    // The search entry of the filter box exists only with its text.
    bool Search() {
        uint8_t flag = 0;
        if (!Byte(flag))
            return false;
        // A zero flag means no search entry and no text follows; the part still counts as whole.
        if (flag == 0)
            return true;
        QString text;
        if (!Str(text))
            return false;
        m_out.Search = true;
        m_out.SearchText = std::move(text);
        return true;
    }
    bool Columns() {
        // Each column is a before text, an after text, a 16-bit character length, a pixel length,
        // a visibility byte and an id. Only the id read is checked here; the others are caught by
        // EndReached in Run.
        for (TViewPole& column : m_set.ViewModes) {
            Str(column.BefText);
            Str(column.AftText);
            m_s.ReadUInt16(column.CharLen);
            Int(column.PixelLen);
            Byte(column.Visible);
            uint8_t id = 0;
            if (!Byte(id))
                return false;
            // Ids run 0..12. A larger one replaces every column through DefaultViewModes and ends
            // the part as read, and the stream stays just after that id byte.
            if (id > 12) {
                // The parts after the columns follow from here.
                DefaultViewModes(m_set.ViewModes);
                return true;
            }
            column.ID = id;
        }
        return true;
    }
    // H, then H + 1 strings; H = -1 is an empty list.
    bool List(QStringList& list, bool sorted) {
        int32_t high = -2;
        // A value below -1 fails the part; -1 reads no strings, and 2 reads three.
        if (!Int(high) || high < -1)
            return false;
        QStringList read;
        int32_t items = 0;
        for (; items <= high && m_s.Left() >= MinStr; ++items) {
            QString text;
            if (!Str(text))
                break;
            if (sorted)
                AddGenre(read, text);
            else
                read.append(text);
        }
        list = std::move(read);
        // high + 1 is taken in 64 bits so an H of 2147483647 does not overflow. A short list is
        // kept but fails the part.
        return items == int64_t(high) + 1 && !m_s.EndReached();
    }
    bool Genres() { return List(m_set.Genres, true); }
    bool Boxes() { return List(m_set.Boxes, false); }
    bool Filter() { return Int(m_out.FilterIndex); }
    bool Nodes() { return Int(m_set.ViewState.TopNode) && Int(m_set.ViewState.FocusNode); }
    bool Selected() { return Str(m_out.Selected); }
    bool Texture() {
        int32_t present = 0;
        if (!Int(present))
            return false;
        if (present == 0) {
            m_set.Texture.reset();
            return true;
        }
        TTexture t;
        int32_t size = -1;
        // CountFits checks the size against the stream before a buffer of that size is made.
        if (!Int(t.Width) || !Int(t.Height) || !Int(t.Bpp) || !Int(size) ||
            !CountFits(m_s, size, 1))
            return false;
        QByteArray stored(size, Qt::Uninitialized);
        if (m_s.Read(stored.data(), size) != size)
            return false;
        // The pixels fill the bitmap's buffer, no more than it holds.
        const qint64 buffer = t.BufferBytes();
        // A bitmap whose buffer size is zero or negative drops the background, yet the part counts
        // as read because its bytes were consumed.
        if (buffer <= 0) {
            m_set.Texture.reset();
            return true;
        }
        t.Pix = QByteArray(buffer, '\0');
        // With a 1200-byte buffer and 1000 stored bytes, the last 200 bytes stay zero; with 1500
        // stored bytes, the last 300 are dropped.
        std::copy_n(stored.constData(), std::min<qint64>(buffer, size), t.Pix.data());
        m_set.Texture = std::move(t);
        return true;
    }
    bool NewDays() { return Int(m_set.NewDays); }
    bool Comments() {
        for (TCommColor& c : m_set.CommColors) {
            TCommColor read;
            Str(read.F_Name);
            Int(read.F_Color);
            Int(read.B_Color);
            Byte(read.F_Style);
            Int(read.F_Size);
            // Only the height read is checked; a height outside 0..40 becomes 14.
            if (!Int(read.F_Height))
                return false;
            if (read.F_Height < 0 || read.F_Height > 40)
                read.F_Height = 14;
            c = std::move(read);
        }
        return true;
    }
    bool CommentHt() { return Int(m_set.CommentHeight); }
    // Appended to what the base holds, as the names of a settings block are.
    bool Lists() {
        // Unlike List, a negative count here just skips the list. A string that does not come
        // whole fails the part, and the strings before it stay appended.
        for (QStringList* list : {&m_set.Translations, &m_set.Qualities}) {
            int32_t high = -2;
            if (!Int(high))
                return false;
            if (high < 0)
                continue;
            for (int32_t i = 0; i <= high; ++i) {
                QString text;
                if (m_s.Left() < MinStr || !Str(text))
                    return false;
                list->append(text);
            }
        }
        return true;
    }
    bool ScanMasks() { return Str(m_set.ScanExt) && Str(m_set.SubExt); }
    bool Options() {
        return Byte(m_set.UseScanExt) && Byte(m_set.UseSubExt) && Byte(m_set.Fragment) &&
               Byte(m_set.UseBackup) && Int(m_set.FElemCount);
    }
    bool Sort() {
        int32_t direction = 0;
        if (!Int(m_out.SortCol) || !Int(direction))
            return false;
        // A column outside 0..12 falls back to 0, and any direction but 1 becomes 0, so the later
        // lookup into ViewModes gets an index of 0..12.
        if (m_out.SortCol < 0 || m_out.SortCol > 12)
            m_out.SortCol = 0;
        m_set.ViewState.SortDirection = direction == 1 ? 1 : 0;
        return true;
    }
    TStream& m_s;
    TSettings305d& m_out;
    TBaseSettings& m_set;
};

// Film ids of the selection; a piece that is no number is passed over.
std::vector<int32_t> SelectedIds(const QString& text) {
    // "3, x,5" gives 3 and 5: the split drops empty pieces and each piece is trimmed.
    std::vector<int32_t> ids;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int32_t id = piece.trimmed().toInt(&ok);
        if (ok)
            ids.push_back(id);
    }
    return ids;
}

// Windows[0], [1] and [2] are the main window, the base window and the description pane. All three
// are stored in the base, but only the base window is shown, placed and docked every time.
void ApplyWindows(TFilmClass& base, const TSettings305d& block) {
    THost& host = base.Host();
    const TWindowPlace& main = block.Windows[0];
    const TWindowPlace& own = block.Windows[1];
    const TWindowPlace& comment = block.Windows[2];
    base.StoredWindows.Places[THost::swMain] = main;
    base.StoredWindows.Places[THost::swBase] = own;
    base.StoredWindows.Places[THost::swComment] = comment;
    if (own.Visible)
        host.ShowSettingsWindow(THost::swBase, &base);
    host.SetWindowPlacement(THost::swBase, &base, own);
    host.DockSettingsWindow(THost::swBase, &base);
    // The main window and the pane are placed by the first base opened.
    if (!host.OpenBases().empty())
        return;
    if (main.Visible)
        host.ShowSettingsWindow(THost::swMain, &base);
    if (comment.Visible)
        host.ShowSettingsWindow(THost::swComment, &base);
    host.SetWindowMenuChecked(THost::swComment, comment.Visible != 0);
    host.SetWindowPlacement(THost::swMain, &base, main);
    host.SetWindowPlacement(THost::swComment, &base, comment);
    host.DockSettingsWindow(THost::swComment, &base);
}

} // namespace

TSettings305d ParseSettings305d(TStream& Stream, const TBaseSettings& Current) {
    TSettings305d block;
    // The parse works on a copy, so a part that is not read keeps its current value. FilterItems
    // is emptied because it is rebuilt below.
    block.Settings = Current;
    block.Settings.ViewState.FilterItems.clear();
    // An end flag left over from earlier reads would stop the parse before its first part.
    Stream.ClearEndReached();
    TParser(Stream, block).Run();
    TBaseSettings& s = block.Settings;
    TBaseViewState& v = s.ViewState;
    // The filter box: every mask, then the search entry.
    for (int i = 0; i < s.SearchMasks.Names.size(); ++i)
        v.FilterItems.push_back({s.SearchMasks.Names[i], i, std::nullopt});
    if (block.Search)
        v.FilterItems.push_back({SearchItemText, 0, TSearchSave{block.SearchText}});
    // Three masks plus a search entry give four items at indices 0..3. A stored FilterIndex of 5
    // then becomes 0, and with no items at all it becomes -1.
    v.FilterIndex = block.FilterIndex;
    if (v.FilterIndex < 0 || v.FilterIndex >= int32_t(v.FilterItems.size()))
        v.FilterIndex = v.FilterItems.empty() ? -1 : 0;
    // Each derived value is taken only when its part came whole; otherwise the copy of Current
    // keeps its own.
    if (block.Parts >= p305Selected)
        v.Selected = SelectedIds(block.Selected);
    if (block.Parts >= p305Nodes)
        v.FocusColumn = s.ViewModes[0].ID;
    if (block.Parts >= p305Sort)
        v.SortCol = s.ViewModes[size_t(block.SortCol)].ID;
    if (block.Parts >= p305BackColor)
        for (TViewPole& column : s.ViewModes)
            column.NoSelBack = s.BackColor;
    // A stored page above 8 is ignored.
    if (block.Parts >= p305Page && block.Page <= 8)
        s.StoredWindows.SetupTab = block.Page;
    return block;
}

void ReadSettings305d(TStream& Stream, TFilmClass& Base) {
    THost& host = Base.Host();
    // Base is passed as its TBaseSettings part, so the parse starts from the base's current
    // settings.
    TSettings305d block = ParseSettings305d(Stream, Base);
    // A block may end after any part: what it held is taken, the rest of
    // the base stays as it was.
    Stream.ClearEndReached();
    // Friend ids go through RepairFriendIds with the base's films before the settings replace the
    // base's.
    RepairFriendIds(block.Settings.Friends, &Base.Films);
    // Only the TBaseSettings part of the base is replaced; block.Settings is moved from and is not
    // read again below.
    static_cast<TBaseSettings&>(Base) = std::move(block.Settings);
    // The scan masks are what the block gives, or nothing.
    if (block.Parts < p305ScanMasks) {
        Base.ScanExt.clear();
        Base.SubExt.clear();
    }
    if (block.Parts < p305Options) {
        Base.UseScanExt = 0;
        Base.UseSubExt = 0;
    }
    // With no more than the friends read, nothing goes to the host: windows, layout, columns and
    // tree stay as they were.
    if (block.Parts <= p305Friends)
        return;
    if (block.Parts >= p305Windows)
        ApplyWindows(Base, block);
    if (Base.Tree->View)
        Base.Tree->View->SetRowHeightOverFont(4);
    if (block.Parts >= p305Lang && !block.Lang.isEmpty())
        host.ActivateKeyboardLayout(block.Lang);
    ApplyOpenedFilter(Base);
    const int mainHeight = host.MainWindowHeight();
    // A comment height of 300 in a main window 250 high falls back to 124. A negative main height
    // leaves the comment height unchanged.
    if (mainHeight >= 0 && mainHeight < Base.CommentHeight)
        Base.CommentHeight = DefaultCommentHeight;
    host.ApplyTreeColumns(Base, false);
    if (block.Parts >= p305Page && block.Page <= 8)
        host.SetSetupPage(block.Page);
    host.ApplyShortcuts(Base.HotKeys);
    host.FillBoxPicker(Base.Boxes);
    ExpireNewMarks(Base);
    host.ApplyTreePosition(Base);
    // Status panel 2 shows the length of the selected films, with one of two labels chosen by
    // whether more than one film is selected.
    host.SetStatusText(2,
                       (Base.Tree->SelectedCount() > 1 ? QStringLiteral("Длительность фильмов - ")
                                                       : QStringLiteral("Длительность фильма - ")) +
                           SecondsToTimeStr(Base.Tree->SelectionLength()));
    host.ResetDockBounds();
}
