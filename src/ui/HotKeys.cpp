#include "ui/HotKeys.h"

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
