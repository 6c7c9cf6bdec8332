#pragma once
// What the side panes, the recycle-bin window and its badge show, apart
// from their widgets: Russian plural forms, the bin's caption and badge
// lines, the title line of a film, the rows of the disk-links tree, the
// moving of detail rows, pane snapping, the lazy description read and the
// restoring of films from the bin.
#include "base/FilmTexts.h"
#include "base/FilmTypes.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

class TFilmClass;

// Form1 for 1, 21, 101; Form2 for 2-4, 22, 104; Form3 for 0, 5-20, 111.
// Only the last two characters of NumberText count; a text that is no
// number counts as 0.
QString PluralForm(const QString& NumberText, const QString& Form1, const QString& Form2,
                   const QString& Form3);

// The recycle-bin window's caption for the active base (null: none).
QString TrashCaption(const TFilmClass* base);

// The two lines and the picture of the bin badge.
struct TBadgeTexts {
    QString Line1;
    QString Line2;
    bool Full = false; // "RECYCLED_FULL", else "RECYCLED_EMPTY"
};
TBadgeTexts BadgeTexts(int deletedCount);

// Original titles joined by "/", " | ", second titles joined by "/".
QString FilmTitleLine(const TFilmType& film);

// One node of the disk-links tree: a disk (Kind 0, Film null) or a film on it.
struct TLinkNode {
    uint8_t Kind = 0;
    int32_t Number = 0;
    TFilmType* Film = nullptr;
    std::vector<TLinkNode> Children;
};
// Column tags of the links tree, in display order.
inline constexpr int LinkColumnTags[5] = {10, 1, 0, 2, 3};
// One disk node per distinct numbered disk of Film, each with the other
// films of the base's index entry for that number (looked up by binary
// search). Empty for no base or no film.
std::vector<TLinkNode> LinkNodes(TFilmClass* base, const TFilmType* film);
// The text of a cell by its column's tag; Boxes are the active base's.
QString LinkCellText(const TLinkNode& node, int tag, const QStringList& boxes);

// A detail row dragged from From to To: the order moves the same way.
// Positions outside 0..6 change nothing.
void MoveRemarkOrder(TRemarkOrder& order, int from, int to);

// Where a pane at Pane goes when it comes within 10 pixels of an edge of
// the main window's rectangle Main (size unchanged).
QPoint SnapPane(const QRect& pane, const QRect& main);

// The largest selected or unselected font size over all column records.
int LargestColumnFont(const TViewModes& modes);

// The description block of a film, unpacked. A block not yet in memory is
// read from FileName (offset and size checked against the file first) and
// kept in the record. Returns "" and sets Unpacked (empty when the film has
// no description), or the reason it could not be read or unpacked.
QString UnpackFilmDescription(TFilmType& film, const QString& fileName, QByteArray& unpacked);

// Restores films of the recycle bin: each leaves the bin with status 0,
// rejoins the disk-number index, gets a node when it matches the filter and
// has none; the tree is sorted again once and the base is marked modified.
// Films not in the bin are skipped. Returns how many were restored.
int RestoreBinFilms(TFilmClass& base, const std::vector<TFilmType*>& films);
