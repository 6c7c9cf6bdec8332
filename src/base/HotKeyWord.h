#pragma once
// Shortcut words (virtual key code in the low byte, 0x2000 Shift, 0x4000
// Ctrl, 0x8000 Alt) as Qt keys and texts, and the capture of a new word from
// a key press.
#include <QKeySequence>
#include <QString>
#include <cstdint>

// The Qt key of a virtual key code (keypad keys carry Qt::KeypadModifier);
// 0 for a code this program has no key for.
int QtKeyOfVirtualKey(int code);
// The virtual key code of a Qt key; 0 for a key no code names.
int VirtualKeyOfQtKey(int key, Qt::KeyboardModifiers modifiers = {});

// The shortcut word of a virtual key code with the modifiers held; 0 for
// code 0.
uint16_t ShortcutWord(int code, Qt::KeyboardModifiers modifiers);

// The key sequence of a shortcut word; empty for 0 and for a key code this
// program has no key for.
QKeySequence HotKeyToKeySequence(uint16_t word);
// The text shown for a word: "Ctrl+Alt+F"; a word whose key has no name here
// shows its code ("Ctrl+0xE5"); 0 shows nothing.
QString HotKeyText(uint16_t word);

// What a key press in the hot-key edit does.
struct THotKeyCapture {
    enum TKind {
        Ignore,  // left to the edit and the dialog (Ctrl+Insert, Tab, Shift+Tab, Esc, Return)
        Preview, // only modifiers held: Text shows them, the word stays
        Swallow, // a key without a code: consumed, nothing changes
        NewWord, // Word (and its Text) replace the action's shortcut
    };
    TKind Kind = Ignore;
    QString Text;
    uint16_t Word = 0;
};

// A key press as the edit gets it. Letters and digits are taken by their
// physical key (the X key code in NativeScanCode, else the Latin key of the
// Russian layout or the digit under a shifted symbol), so a shortcut does
// not depend on the keyboard layout active while it was captured.
THotKeyCapture CaptureHotKey(int qtKey, quint32 nativeScanCode, Qt::KeyboardModifiers modifiers);
