#pragma once
// The hot keys of a base on the main window's menu: shortcut words (virtual
// key code in the low byte, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt) as Qt key
// sequences.
#include "base/HotKeyWord.h"
#include "base/Shortcuts.h"

// The objectName of the main-menu item that each hot key sets, or null for
// the four keys the menu does not carry.
const char* HotKeyMenuItem(int index);

// The property of a menu item that holds its fixed key, which it has while
// no hot key claims that key.
inline constexpr char FixedShortcutProperty[] = "FixedShortcut";
