#pragma once
// What one cell of the film tree shows, decided apart from the painting:
// the background (back colour, texture or cell cursor), the state icons and
// their places, the text with its font and colour, and the grid lines. The
// base window's delegate paints a plan; tests read it.
#include "base/FilmTypes.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

// A stored colour (blue-green-red; system colours have the high byte set)
// as a colour of the current palette.
QColor TColorToQColor(TColorValue color);

// The state icons of the tree, in the order their slots are laid out.
enum class TStateIcon { DVD, Subtitles, Eye, New, SendDisk, Request, FromMy, BaseDel };
inline constexpr int StateIconCount = 8;

// The base's settings that drawing reads.
struct TCellLook {
    const TViewModes* ViewModes = nullptr;
    bool HorzLines = false;
    bool VertLines = false;
    int LineStyle = 0;
    TColorValue LineColor = 0;
    // Highlight switches (one icon slot each when on).
    bool ShowDVD = false;
    bool ShowSubtitles = false;
    bool View = false;
    bool New = false;
    bool Sended = false;
    bool ReqFilms = false;
    bool FromFilms = false;
    bool ShowDeleted = false;
    bool HasTexture = false;
    int RowHeight = 20;
    int DpiY = 96;
};

// Where the cell stands.
struct TCellState {
    bool Selected = false;
    bool FocusedNode = false;
    bool FocusedColumn = false; // the column of the cell cursor
    bool FirstColumn = false;   // the leftmost visible column: icons go here
};

enum class TCellBackground {
    Back,         // the column's back colour
    Texture,      // the base's texture, tiled
    Cursor,       // the cursor colour over the whole cell
    FocusedCursor // back colour, then the cursor colour inset by one pixel
};

struct TCellIcon {
    TStateIcon Icon;
    int X = 0;
};

struct TCellPlan {
    bool HasFilm = false;
    TCellBackground Background = TCellBackground::Back;
    QColor Back;
    QColor Cursor;
    QRect CursorRect; // FocusedCursor: the inset rectangle, cell coordinates
    std::vector<TCellIcon> Icons;
    int IconY = 0;
    QString Text;
    QFont Font;
    QColor TextColor;
    QRect TextRect; // cell coordinates
    bool FocusRect = false;
    bool TopLine = false;
    bool RightLine = false;
    QColor LineColor;
    Qt::PenStyle LinePen = Qt::SolidLine;
};

// The font of a column setting: Size in points at DpiY dots per inch; style
// bit 0 bold, 1 italic, 2 underline, 3 strike-out.
QFont ColumnFont(const QString& name, int size, uint8_t style, int dpiY);

// The plan of the cell of Film (null for a node without film) in the column
// of kind Kind, showing Text, Cell pixels large.
TCellPlan PlanFilmCell(const TFilmType* film, const QString& text, int kind, QSize cell,
                       const TCellLook& look, const TCellState& state);
