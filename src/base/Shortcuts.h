#pragma once
// The 17 hot keys of a base and section "Shortcuts" of its settings block.
#include <QString>
#include <array>
#include <cstdint>

class TConfig;

// A shortcut word: the virtual key code in the low byte, plus 0x2000 for
// Shift, 0x4000 for Ctrl and 0x8000 for Alt; 0 is no hot key.
using THotKeys = std::array<uint16_t, 17>;

enum THotKeyIndex {
    hkFilmFormSelect = 0,
    hkFilmFormDel,
    hkFilmFormAdd,
    hkFilmFormView,
    hkFilmFormNew,
    hkMenuOpenBase,
    hkMenuSaveBase,
    hkMenuCloseBase,
    hkMenuCalc,
    hkMenuFindBase,
    hkMenuFindTextBase,
    hkMenuShowNew,
    hkMenuShowViewed,
    hkMenuWindow1,
    hkFilmSendBegin,
    hkFilmSendEnd,
    hkFilmSendCopy,
};

// The key of entry i in section "Shortcuts".
QString HotKeyName(int index);
// The hot keys a new base gets.
THotKeys DefaultHotKeys();

// Writes the 17 words into section "Shortcuts", in table order.
void SaveShortcuts(TConfig& config, const THotKeys& hotKeys);
// Reads them back, each with default 0. Putting them on the main menu
// (ApplyShortcuts) is the host's job, done by the caller.
THotKeys LoadShortcuts(const TConfig& config);
