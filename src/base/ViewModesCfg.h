#pragma once
// The 13 film-list columns in section "ViewModes" of the settings block.
#include "base/FilmTypes.h"

class TConfig;

// Writes the 18 keys of every column, "BefText0" .. "NoSelCursor12".
void WriteViewModes(TConfig& config, const TViewModes& viewModes);
// Reads column after column. A column kind above 12 resets the whole array
// with DefaultViewModes and stops reading: the columns read before it keep
// their colours and fonts, the others keep those they had.
void ReadViewModes(const TConfig& config, TViewModes& viewModes);
// Kinds 0..12 in order, width 100, no texts, only column 2 visible; colours
// and fonts stay as they are.
void DefaultViewModes(TViewModes& viewModes);
// The columns of a new base, colours and fonts included.
TViewModes NewBaseViewModes();
