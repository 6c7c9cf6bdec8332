#pragma once
// The column page of the settings dialog without its widgets: the rows of the
// column grid, the working column settings they stand for, the sample film
// of the preview and the cells the preview shows.
#include "base/FilmTexts.h"

#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

// A font as a column stores it: name, size in points and style byte (bit 0
// bold, bit 1 italic).
struct TStoredFont {
    QString Name;
    int32_t Size = 0;
    uint8_t Style = 0;
    bool operator==(const TStoredFont&) const = default;
};

// The colours and fonts of one column while the page edits them.
struct TColumnColors {
    TColorValue SelFore = 0;
    TColorValue SelBack = 0;
    TColorValue NoSelFore = 0;
    TColorValue NoSelBack = 0;
    TStoredFont SelFont;
    TStoredFont NoSelFont;
    TColorValue SelCursor = 0;
    TColorValue NoSelCursor = 0;
    bool operator==(const TColumnColors&) const = default;
};
TColumnColors ColumnColorsOf(const TViewPole& pole);
void PutColumnColors(const TColumnColors& colors, TViewPole& pole);

// One row of the column grid: the texts of its cells and its colours.
struct TViewRow {
    QString Name;     // the kind's name
    QString CharLen;  // "Символов"
    QString PixelLen; // "Точек"
    QString BefText;
    QString AftText;
    bool Visible = false; // "ДА" / "НЕТ"
    TColumnColors Colors;
    // The stored lengths the row was made from: a cell that still shows
    // them gives them back as stored, also where they lie outside the cells'
    // limits.
    std::optional<uint16_t> StoredCharLen;
    std::optional<int32_t> StoredPixelLen;
    bool operator==(const TViewRow&) const = default;
};
using TViewRows = std::vector<TViewRow>;

// The cells' limits: a width has at most four digits, a length three.
inline constexpr int MaxPixelLen = 9999;
inline constexpr int MaxCharLen = MaxColumnCharLen;
// The width a column takes while its width cell is empty.
inline constexpr int EmptyPixelLen = 100;

QString VisibleText(bool visible); // "ДА" / "НЕТ"

// Row i from column i of the settings.
TViewRows ViewRowsOf(const TViewModes& modes);
// The columns the rows stand for, in row order: the kind whose name the row
// shows (the kind of Current's column at that place when none matches), the
// lengths as whole numbers (an empty length 0, an empty width
// EmptyPixelLen, both within their limits; a cell still showing its stored
// length keeps it), texts, visibility, colours and fonts. The preview and OK
// use the same settings.
TViewModes ViewModesOfRows(const TViewRows& rows, const TViewModes& current);
// The kinds whose cell texts differ between the two settings (texts around
// the cell, length), as a bit per kind.
uint16_t ChangedTextKinds(const TViewModes& before, const TViewModes& after);

// The film the preview shows: one disk numbered 0 with "Movie.avi" (video
// 640 x 352 x 24, DIVX, audio 44100 Hz stereo 192 kbit/s, 14536 seconds),
// titles, genre "Фантастика/Комедия", actors, a company with a year,
// country "США", a director; modified now.
std::unique_ptr<TFilmType> BuildSampleFilm();

// One cell of the two preview rows.
struct TPreviewCell {
    int Width = 0; // 0 for a hidden column
    QString Text;
};
using TPreviewCells = std::array<TPreviewCell, 13>;
// The cells as the film tree would show the film, one per column in display
// order; disk numbers are filled to four characters each.
TPreviewCells BuildSamplePreview(const TFilmType& film, const TViewModes& modes);
// The cell a move from Current towards Target lands on: a cell of width 0 is
// passed over in the direction of the move. Current when none is left.
int PreviewCellAfterMove(const TPreviewCells& cells, int current, int target);
