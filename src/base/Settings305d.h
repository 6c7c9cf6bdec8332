#pragma once
// The settings block of 3.05d bases: an untyped binary block, read value
// after value in a fixed order. A block may end after any part; what it does
// not hold keeps what the base held before.
#include "base/BaseSettings.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

class TFilmClass;
class TStream;

// What a 3.05d block held, parsed without touching the base. Parts counts
// the parts read whole (1 friends .. 26 sort); the values of the other parts
// are those of the base the parse started from.
struct TSettings305d {
    int Parts = 0;
    TBaseSettings Settings;
    std::array<TWindowPlace, 3> Windows{}; // main window, base window, description pane
    QString Lang;
    uint8_t Page = 0xFF; // page of the settings dialog
    bool Search = false;
    QString SearchText;
    int32_t FilterIndex = 0;
    QString Selected; // film ids joined by ","
    int32_t SortCol = 0;
};

// The parts of the block, in their stored order.
enum TPart305d {
    p305Friends = 1,
    p305Windows,
    p305Unused1,
    p305BackColor,
    p305Unused2,
    p305Remarks,
    p305Lang,
    p305Switches,
    p305Page,
    p305HotKeys,
    p305Masks,
    p305Search,
    p305Columns,
    p305Genres,
    p305Boxes,
    p305Filter,
    p305Nodes,
    p305Selected,
    p305Texture,
    p305NewDays,
    p305CommColors,
    p305CommentHeight,
    p305Lists,
    p305ScanMasks,
    p305Options,
    p305Sort,
};

// Parses the block at the stream's position over a copy of Current. Every
// count is checked against the bytes left; reading stops at the first part
// that does not fit.
TSettings305d ParseSettings305d(TStream& Stream, const TBaseSettings& Current);

// Reads the block into the base and applies it through the host: windows,
// columns, filter box, hot keys, box picker and tree position. A block cut
// short is no error.
void ReadSettings305d(TStream& Stream, TFilmClass& Base);
