#include "ui/HotKeys.h"

#include "ui/Unit1.h"

#include <QAction>
#include <algorithm>
#include <vector>

const char* HotKeyMenuItem(int index) {
    static const char* const items[17] = {
        nullptr,                // FilmFormSelect
        "DeleteMenuItem",       // FilmFormDel
        "CreateMenuItem",       // FilmFormAdd
        nullptr,                // FilmFormView
        nullptr,                // FilmFormNew
        "OpenBaseMenu",         // MenuOpenBase
        "SaveMenuItem",         // MenuSaveBase
        "CloseBaseMenu",        // MenuCloseBase
        "TimeCalcMenuItem",     // MenuCalc
        "BaseFindMenuItem",     // MenuFindBase
        "BaseFindTextMenuItem", // MenuFindTextBase
        "ShowNewMenuItem",      // MenuShowNew
        "ShowViewedMenuItem",   // MenuShowViewed
        "ContentsMenuItem",     // MenuWindow1
        "DiskSwapMenuItem",     // FilmSendBegin
        nullptr,                // FilmSendEnd: the menu item while the mode is on
        "CopyFilmsMenuItem",    // FilmSendCopy
    };
    return index >= 0 && index < 17 ? items[index] : nullptr;
}

void TForm1::FreeFixedShortcuts() {
    // The hot keys on the menu now, the transfer item's included. (A
    // vector, not Qt's set: inserting into that may not throw, and running
    // out of memory there would end the program.)
    std::vector<QKeySequence> hotKeys;
    hotKeys.reserve(THotKeys().size());
    for (int i = 0; i < int(THotKeys().size()); ++i)
        if (const char* item = HotKeyMenuItem(i))
            hotKeys.push_back(Command(QString::fromLatin1(item))->shortcut());
    for (QAction* action : std::as_const(m_commands)) {
        const QVariant fixed = action->property(FixedShortcutProperty);
        if (!fixed.isValid())
            continue;
        const QKeySequence key = fixed.value<QKeySequence>();
        const bool taken = std::find(hotKeys.begin(), hotKeys.end(), key) != hotKeys.end();
        action->setShortcut(taken ? QKeySequence() : key);
    }
}
