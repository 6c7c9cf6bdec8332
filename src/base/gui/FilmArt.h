#pragma once
// The pictures of the film tree, painted at first use: the eight 16 x 16
// state icons (32-bit with alpha) and the two sort glyphs of the header.
#include "base/FilmCellPlan.h"

#include <QImage>

const QImage& StateIconImage(TStateIcon icon);
// Ascending ("SORT1") or descending ("SORT2").
const QImage& SortGlyphImage(bool ascending);
