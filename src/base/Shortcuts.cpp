/*
 * Maps the 17 hot-key slots to their key names in the "Shortcuts" settings section and reads and
 * writes them there. Both loading and saving go slot by slot through HotKeyName, so the name
 * table's order, which follows THotKeyIndex, is the stored layout.
 */
#include "base/Shortcuts.h"

#include "base/ConfigClass.h"
#include "base/SettingsKeys.h"

namespace {
const char* const Section = "Shortcuts";
const char* const Names[17] = {
    "FilmFormSelect",   "FilmFormDel",  "FilmFormAdd",    "FilmFormView", "FilmFormNew",
    "MenuOpenBase",     "MenuSaveBase", "MenuCloseBase",  "MenuCalc",     "MenuFindBase",
    "MenuFindTextBase", "MenuShowNew",  "MenuShowViewed", "MenuWindow1",  "FilmSendBegin",
    "FilmSendEnd",      "FilmSendCopy",
};
} // namespace

QString HotKeyName(int index) {
    // An index outside 0..16 gives an empty name.
    return index >= 0 && index < 17 ? QString::fromLatin1(Names[index]) : QString();
}

THotKeys DefaultHotKeys() {
    return {0x0020, 0x002E, 0x002D, 0x8056, 0x804E, 0x404F, 0x4053, 0x4045, 0x4075,
            0xC046, 0x4046, 0xC04E, 0xC056, 0x4070, 0,      0,      0};
}

void SaveShortcuts(TConfig& config, const THotKeys& hotKeys) {
    for (int i = 0; i < 17; ++i)
        config.WriteWord(Section, HotKeyName(i), hotKeys[i]);
}

THotKeys LoadShortcuts(const TConfig& config) {
    THotKeys keys{};
    for (int i = 0; i < 17; ++i)
        keys[i] = CfgReadWord(config, Section, HotKeyName(i), 0);
    return keys;
}
