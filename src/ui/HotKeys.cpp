#include "ui/HotKeys.h"

namespace {

int KeyOfCode(int code) {
    if (code >= 0x41 && code <= 0x5A)
        return Qt::Key_A + (code - 0x41);
    if (code >= 0x30 && code <= 0x39)
        return Qt::Key_0 + (code - 0x30);
    if (code >= 0x70 && code <= 0x87)
        return Qt::Key_F1 + (code - 0x70);
    if (code >= 0x60 && code <= 0x69)
        return int(Qt::KeypadModifier) | (Qt::Key_0 + (code - 0x60));
    switch (code) {
    case 0x08:
        return Qt::Key_Backspace;
    case 0x09:
        return Qt::Key_Tab;
    case 0x0D:
        return Qt::Key_Return;
    case 0x13:
        return Qt::Key_Pause;
    case 0x1B:
        return Qt::Key_Escape;
    case 0x20:
        return Qt::Key_Space;
    case 0x21:
        return Qt::Key_PageUp;
    case 0x22:
        return Qt::Key_PageDown;
    case 0x23:
        return Qt::Key_End;
    case 0x24:
        return Qt::Key_Home;
    case 0x25:
        return Qt::Key_Left;
    case 0x26:
        return Qt::Key_Up;
    case 0x27:
        return Qt::Key_Right;
    case 0x28:
        return Qt::Key_Down;
    case 0x2D:
        return Qt::Key_Insert;
    case 0x2E:
        return Qt::Key_Delete;
    case 0x6A:
        return int(Qt::KeypadModifier) | Qt::Key_Asterisk;
    case 0x6B:
        return int(Qt::KeypadModifier) | Qt::Key_Plus;
    case 0x6D:
        return int(Qt::KeypadModifier) | Qt::Key_Minus;
    case 0x6E:
        return int(Qt::KeypadModifier) | Qt::Key_Period;
    case 0x6F:
        return int(Qt::KeypadModifier) | Qt::Key_Slash;
    case 0xBA:
        return Qt::Key_Semicolon;
    case 0xBB:
        return Qt::Key_Equal;
    case 0xBC:
        return Qt::Key_Comma;
    case 0xBD:
        return Qt::Key_Minus;
    case 0xBE:
        return Qt::Key_Period;
    case 0xBF:
        return Qt::Key_Slash;
    case 0xC0:
        return Qt::Key_QuoteLeft;
    case 0xDB:
        return Qt::Key_BracketLeft;
    case 0xDC:
        return Qt::Key_Backslash;
    case 0xDD:
        return Qt::Key_BracketRight;
    case 0xDE:
        return Qt::Key_Apostrophe;
    }
    return 0;
}

} // namespace

QKeySequence HotKeyToKeySequence(uint16_t word) {
    const int key = KeyOfCode(word & 0xFF);
    if (key == 0)
        return {};
    int modifiers = 0;
    if (word & 0x2000)
        modifiers |= int(Qt::ShiftModifier);
    if (word & 0x4000)
        modifiers |= int(Qt::ControlModifier);
    if (word & 0x8000)
        modifiers |= int(Qt::AltModifier);
    return QKeySequence(key | modifiers);
}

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
