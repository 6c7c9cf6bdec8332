/*
 * Converts between the stored column settings, one TViewPole per column, and the editable rows of
 * the column grid, and builds the preview from those settings. ViewRowsOf turns each column into
 * cell texts and carries the exact stored lengths alongside. ViewModesOfRows writes edited rows
 * back over a copy of the current settings, and keeps a stored length while its cell is unchanged.
 * ChangedTextKinds tells which kinds need their texts fitted again. BuildSampleFilm and
 * BuildSamplePreview lay out a fixed film per column, and PreviewCellAfterMove moves the preview's
 * current cell past hidden columns.
 */
#include "base/SetupColumns.h"

#include "base/DateTime.h"
#include "base/MyUtils.h"

#include <algorithm>

// Gathers a column's colour, font and cursor fields into one value, so a grid row can carry and
// compare them as a unit.
TColumnColors ColumnColorsOf(const TViewPole& pole) {
    TColumnColors c;
    c.SelFore = pole.SelFore;
    c.SelBack = pole.SelBack;
    c.NoSelFore = pole.NoSelFore;
    c.NoSelBack = pole.NoSelBack;
    c.SelFont = {pole.SelFName, pole.SelFSize, pole.SelFStyle};
    c.NoSelFont = {pole.NoSelFName, pole.NoSelFSize, pole.NoSelFStyle};
    c.SelCursor = pole.SelCursor;
    c.NoSelCursor = pole.NoSelCursor;
    return c;
}

// Writes back every field ColumnColorsOf reads, so putting ColumnColorsOf(pole) into the same pole
// leaves it unchanged.
void PutColumnColors(const TColumnColors& c, TViewPole& pole) {
    pole.SelFore = c.SelFore;
    pole.SelBack = c.SelBack;
    pole.NoSelFore = c.NoSelFore;
    pole.NoSelBack = c.NoSelBack;
    pole.SelFName = c.SelFont.Name;
    pole.SelFSize = c.SelFont.Size;
    pole.SelFStyle = c.SelFont.Style;
    pole.NoSelFName = c.NoSelFont.Name;
    pole.NoSelFSize = c.NoSelFont.Size;
    pole.NoSelFStyle = c.NoSelFont.Style;
    pole.SelCursor = c.SelCursor;
    pole.NoSelCursor = c.NoSelCursor;
}

namespace {

// A length as its cell shows it: the cell holds at most MaxCharLen.
QString CharLenText(uint16_t charLen) {
    // ViewModesOfRows builds this same text from the stored length to decide whether a cell is
    // still untouched, so both places must format it identically.
    return QString::number(std::min<int>(charLen, MaxCharLen));
}

} // namespace

// The row keeps visibility as a bool, and only the cell shows it as one of these two texts.
QString VisibleText(bool visible) {
    return visible ? QStringLiteral("ДА") : QStringLiteral("НЕТ");
}

TViewRows ViewRowsOf(const TViewModes& modes) {
    TViewRows rows;
    rows.reserve(modes.size());
    for (const TViewPole& pole : modes) {
        TViewRow row;
        row.Name = ColumnKindName(pole.ID);
        // The cells show clamped text, while the exact stored values travel alongside; a stored
        // length above MaxCharLen can then survive a round trip through an untouched cell.
        row.CharLen = CharLenText(pole.CharLen);
        row.PixelLen = QString::number(pole.PixelLen);
        row.StoredCharLen = pole.CharLen;
        row.StoredPixelLen = pole.PixelLen;
        row.BefText = pole.BefText;
        row.AftText = pole.AftText;
        // Any nonzero Visible counts as visible, and writing the row back stores it as 1.
        row.Visible = pole.Visible != 0;
        row.Colors = ColumnColorsOf(pole);
        rows.push_back(row);
    }
    return rows;
}

namespace {

// The digits of a cell as a number within 0..Limit; Empty for a cell
// without digits.
int CellNumber(const QString& text, int empty, int limit) {
    // Surrounding spaces are ignored, so " 42 " reads as 42, and "" or blanks give Empty.
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return empty;
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    // Text that is not a whole number, overflows or is negative counts as empty; "-5" or "12a"
    // give Empty, and "123456" with a limit of 9999 gives 9999.
    if (!ok || value < 0)
        return empty;
    return int(std::min<qlonglong>(value, limit));
}

} // namespace

// Starting from a copy of Current keeps every field the grid does not show. Only the first
// min(rows, columns) entries are overwritten; extra rows are ignored and extra columns keep their
// values.
TViewModes ViewModesOfRows(const TViewRows& rows, const TViewModes& current) {
    TViewModes modes = current;
    for (size_t i = 0; i < modes.size() && i < rows.size(); ++i) {
        const TViewRow& row = rows[i];
        TViewPole& pole = modes[i];
        // The first kind whose name matches wins, and a name matching no kind leaves the column's
        // existing ID.
        for (int kind = 0; kind < ColumnKindCount; ++kind)
            if (ColumnKindName(kind) == row.Name) {
                pole.ID = uint8_t(kind);
                break;
            }
        // The stored length is kept only while the cell shows exactly the text CharLenText made of
        // it. An edited cell is parsed and clamped, and an empty one gives 0.
        if (row.StoredCharLen && row.CharLen == CharLenText(*row.StoredCharLen))
            pole.CharLen = *row.StoredCharLen;
        else
            pole.CharLen = uint16_t(CellNumber(row.CharLen, 0, MaxCharLen));
        // Same rule for the width, except that an empty or unreadable width cell gives
        // EmptyPixelLen rather than 0.
        if (row.StoredPixelLen && row.PixelLen == QString::number(*row.StoredPixelLen))
            pole.PixelLen = *row.StoredPixelLen;
        else
            pole.PixelLen = CellNumber(row.PixelLen, EmptyPixelLen, MaxPixelLen);
        pole.BefText = row.BefText;
        pole.AftText = row.AftText;
        pole.Visible = row.Visible ? 1 : 0;
        PutColumnColors(row.Colors, pole);
    }
    return modes;
}

// For each kind, compares the first column of that kind in both settings. The kind's bit is set
// when the kind appears in only one, or when its texts or clamped lengths differ; two lengths both
// above MaxCharLen count as equal. A change in kind 3 sets bit 1u << 3, which is 8.
uint16_t ChangedTextKinds(const TViewModes& before, const TViewModes& after) {
    // A kind's texts follow the first column of that kind.
    const auto first = [](const TViewModes& modes, int kind) -> const TViewPole* {
        for (const TViewPole& pole : modes)
            if (pole.ID == kind)
                return &pole;
        return nullptr;
    };
    uint16_t changed = 0;
    for (int kind = 0; kind < ColumnKindCount; ++kind) {
        const TViewPole* a = first(before, kind);
        const TViewPole* b = first(after, kind);
        const bool same =
            (!a && !b) ||
            (a && b && a->BefText == b->BefText && a->AftText == b->AftText &&
             std::min<int>(a->CharLen, MaxCharLen) == std::min<int>(b->CharLen, MaxCharLen));
        if (!same)
            changed |= uint16_t(1u << kind);
    }
    return changed;
}

// The first disk is dereferenced, so NewFilm must give a film with at least one disk.
std::unique_ptr<TFilmType> BuildSampleFilm() {
    std::unique_ptr<TFilmType> film = NewFilm();
    TDiskInfo& disk = *film->Disks.front();
    disk.Number = 0;
    auto file = std::make_unique<TVideoFile>();
    file->Name = QStringLiteral("Movie.avi");
    file->FirstVideo = std::make_unique<TVideoStream>();
    // Packs 640 into the high 16 bits and 352 into the low 16 bits, giving 0x02800160.
    file->FirstVideo->Resolution = 640 << 16 | 352;
    file->FirstVideo->BitCount = 24;
    file->FirstVideo->Duration = 14536;
    file->FirstVideo->Codec = QStringLiteral("DIVX");
    file->FirstAudio = std::make_unique<TAudioStream>();
    file->FirstAudio->SampleRate = 44100;
    file->FirstAudio->Channels = 2;
    file->FirstAudio->BitRate = 192;
    file->FirstAudio->Duration = 14536;
    file->FirstAudio->FormatTag = 85;
    disk.Files.push_back(std::move(file));
    film->OriginalTitles.Add(QStringLiteral("The Galaxy Express"));
    film->TranslatedTitles.Add(QStringLiteral("Галактический экспресс"));
    film->Details.Put(dlGenre, QStringLiteral("Фантастика/Комедия"));
    film->Details.Put(dlActors, QStringLiteral("Иван Петров, Мария Сидорова, Олег Смирнов"));
    film->Details.Put(dlCompany, QStringLiteral("Северная студия, 2003"));
    film->Details.Put(dlCountry, QStringLiteral("США"));
    film->Details.Put(dlDirector, QStringLiteral("Павел Кузнецов"));
    // Modified takes the current time, so this one field differs from call to call.
    film->Modified = Now();
    return film;
}

// Cells are indexed by column position. A hidden column keeps a default cell, with width 0 and no
// text, which PreviewCellAfterMove passes over.
TPreviewCells BuildSamplePreview(const TFilmType& film, const TViewModes& modes) {
    TPreviewCells cells;
    for (size_t i = 0; i < modes.size(); ++i) {
        const TViewPole& pole = modes[i];
        if (!pole.Visible)
            continue;
        // A negative width is shown as 0, which makes the column look like a hidden one.
        cells[i].Width = std::max(pole.PixelLen, 0);
        QString text;
        // Disk numbers are built here rather than through ColumnRawText: each is padded to four
        // characters and joined with a space.
        if (pole.ID == ckDiskNumbers) {
            QStringList numbers;
            for (const auto& disk : film.Disks)
                numbers << PadRight(QString::number(disk->Number), 4);
            text = numbers.join(QLatin1Char(' '));
        } else {
            text = ColumnRawText(film, pole.ID);
        }
        cells[i].Text = FitColumnText(text, pole);
    }
    return cells;
}

// Scans from Target away from Current, downwards when Target <= Current and upwards otherwise, and
// takes the first cell with nonzero width. With widths [50,0,0,80], current 0 and target 1, cells
// 1 and 2 are skipped and 3 is returned. A Target outside the cells, or no wide cell in that
// direction, gives Current.
int PreviewCellAfterMove(const TPreviewCells& cells, int current, int target) {
    const int count = int(cells.size());
    if (target < 0 || target >= count)
        return current;
    const int step = target <= current ? -1 : 1;
    for (int i = target; i >= 0 && i < count; i += step)
        if (cells[size_t(i)].Width > 0)
            return i;
    return current;
}
