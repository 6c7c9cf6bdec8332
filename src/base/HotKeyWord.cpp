/*
 * Converts among the one-byte key codes stored in hot-key words, Qt key values and native scan
 * codes, and packs a code with Shift, Ctrl and Alt bits into a 16-bit word. CaptureHotKey drives a
 * hot-key edit: it lets dialog keys pass, previews bare modifiers, and otherwise seeks a code by
 * scan code, then by Qt key, then by layout character. HotKeyToKeySequence and HotKeyText turn a
 * stored word back into a sequence or its text.
 */
#include "base/HotKeyWord.h"

#include <array>

namespace {

// Pairs a one-byte code with a Qt key; the tables are searched linearly in both directions.
struct TKeyPair {
    int Code;
    int Key;
};

// The named keys beyond the letter, digit and function-key ranges.
constexpr TKeyPair NamedKeys[] = {
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},          {0x0D, Qt::Key_Return},
    {0x13, Qt::Key_Pause},     {0x1B, Qt::Key_Escape},       {0x20, Qt::Key_Space},
    {0x21, Qt::Key_PageUp},    {0x22, Qt::Key_PageDown},     {0x23, Qt::Key_End},
    {0x24, Qt::Key_Home},      {0x25, Qt::Key_Left},         {0x26, Qt::Key_Up},
    {0x27, Qt::Key_Right},     {0x28, Qt::Key_Down},         {0x2D, Qt::Key_Insert},
    {0x2E, Qt::Key_Delete},    {0xBA, Qt::Key_Semicolon},    {0xBB, Qt::Key_Equal},
    {0xBC, Qt::Key_Comma},     {0xBD, Qt::Key_Minus},        {0xBE, Qt::Key_Period},
    {0xBF, Qt::Key_Slash},     {0xC0, Qt::Key_QuoteLeft},    {0xDB, Qt::Key_BracketLeft},
    {0xDC, Qt::Key_Backslash}, {0xDD, Qt::Key_BracketRight}, {0xDE, Qt::Key_Apostrophe},
};

// Keypad operators (the keypad digits are a range).
constexpr TKeyPair KeypadKeys[] = {
    {0x6A, Qt::Key_Asterisk}, {0x6B, Qt::Key_Plus},  {0x6D, Qt::Key_Minus},
    {0x6E, Qt::Key_Period},   {0x6F, Qt::Key_Slash},
};

// X key codes (evdev + 8) of the letter and digit keys of a PC keyboard.
int VirtualKeyOfScanCode(quint32 scan) {
    static constexpr char rows[][11] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static constexpr quint32 starts[] = {24, 38, 52};
    // Scan 10..18 give '1'..'9' and 19 gives '0': 12 gives '3'.
    if (scan >= 10 && scan <= 19) // 1..9, 0
        return scan == 19 ? '0' : int('1' + (scan - 10));
    for (int r = 0; r < 3; ++r) {
        const quint32 length = quint32(std::char_traits<char>::length(rows[r]));
        // Each row starts at its code in starts: scan 38 gives 'A', 40 gives 'D'. The result
        // depends on the physical key, not the layout.
        if (scan >= starts[r] && scan < starts[r] + length)
            return rows[r][scan - starts[r]];
    }
    return 0;
}

// The Latin key under a letter of the Russian layout, and the digit under a
// shifted symbol of the Latin one.
int VirtualKeyOfLayoutChar(int key) {
    static const QString russian = QStringLiteral("ЙЦУКЕНГШЩЗФЫВАПРОЛДЯЧСМИТЬ");
    static constexpr char latin[] = "QWERTYUIOPASDFGHJKLZXCVBNM";
    // A key that cannot be one QChar is skipped. A letter found in russian maps to the Latin
    // letter at the same position in latin.
    const int at = key > 0 && key <= 0xFFFF ? int(russian.indexOf(QChar(key))) : -1;
    if (at >= 0)
        return latin[at];
    static constexpr TKeyPair cyrillicMarks[] = {
        {0xDB, 0x0425}, {0xDD, 0x042A}, {0xBA, 0x0416}, {0xDE, 0x042D},
        {0xBC, 0x0411}, {0xBE, 0x042E}, {0xC0, 0x0401},
    };
    // A few more letters map straight to the codes of the punctuation keys listed for them.
    for (const TKeyPair& p : cyrillicMarks)
        if (p.Key == key)
            return p.Code;
    static constexpr char shifted[] = ")!@#$%^&*(";
    // A shifted digit symbol gives its digit: '!' gives '1', ')' gives '0'.
    for (int digit = 0; digit < 10; ++digit)
        if (key == shifted[digit])
            return '0' + digit;
    return 0;
}

} // namespace

int QtKeyOfVirtualKey(int code) {
    if ((code >= 0x41 && code <= 0x5A) || (code >= 0x30 && code <= 0x39))
        return code; // Qt's letter and digit keys are their ASCII codes
    // 0x70..0x87 are F1..F24: 0x72 gives Key_F3.
    if (code >= 0x70 && code <= 0x87)
        return Qt::Key_F1 + (code - 0x70);
    // Keypad keys carry KeypadModifier in the result: 0x65 gives KeypadModifier | Key_5.
    if (code >= 0x60 && code <= 0x69)
        return int(Qt::KeypadModifier) | (Qt::Key_0 + (code - 0x60));
    for (const TKeyPair& p : KeypadKeys)
        if (p.Code == code)
            return int(Qt::KeypadModifier) | p.Key;
    for (const TKeyPair& p : NamedKeys)
        if (p.Code == code)
            return p.Key;
    return 0;
}

int VirtualKeyOfQtKey(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad is checked first so its digits and operators keep their own codes: Key_5 gives
    // 0x65 with KeypadModifier and 0x35 without.
    if (modifiers & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return 0x60 + (key - Qt::Key_0);
        for (const TKeyPair& p : KeypadKeys)
            if (p.Key == key)
                return p.Code;
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    // Enter shares Return's code and Backtab shares Tab's; Shift comes from the modifiers.
    if (key == Qt::Key_Enter)
        return 0x0D;
    if (key == Qt::Key_Backtab)
        return 0x09;
    for (const TKeyPair& p : NamedKeys)
        if (p.Key == key)
            return p.Code;
    return 0;
}

uint16_t ShortcutWord(int code, Qt::KeyboardModifiers modifiers) {
    // Codes outside 1..0xFF give 0, the empty word.
    if (code <= 0 || code > 0xFF)
        return 0;
    // The low byte is the code; bits 0x2000, 0x4000 and 0x8000 add Shift, Ctrl and Alt.
    // Ctrl+Shift+S (0x53) gives 0x6053.
    int word = code;
    if (modifiers & Qt::ShiftModifier)
        word |= 0x2000;
    if (modifiers & Qt::ControlModifier)
        word |= 0x4000;
    if (modifiers & Qt::AltModifier)
        word |= 0x8000;
    return uint16_t(word);
}

QKeySequence HotKeyToKeySequence(uint16_t word) {
    const int key = QtKeyOfVirtualKey(word & 0xFF);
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

QString HotKeyText(uint16_t word) {
    if (word == 0)
        return {};
    const QKeySequence sequence = HotKeyToKeySequence(word);
    // PortableText gives the same text whatever the locale.
    if (!sequence.isEmpty())
        return sequence.toString(QKeySequence::PortableText);
    // A word made elsewhere (another system, the INI file) for a key this
    // keyboard does not name: kept, and shown by its code.
    QString text;
    if (word & 0x4000)
        text += QStringLiteral("Ctrl+");
    if (word & 0x8000)
        text += QStringLiteral("Alt+");
    if (word & 0x2000)
        text += QStringLiteral("Shift+");
    // The code is shown as two upper-case hex digits: 0x400F gives "Ctrl+0x0F".
    return text + QStringLiteral("0x") +
           QString::number(word & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

namespace {

// Tab and Shift+Tab move the focus, Esc and Return close the dialog: with
// no other modifier they keep these roles in the hot-key edit.
bool KeepsDialogRole(int qtKey, Qt::KeyboardModifiers modifiers) {
    // Only Shift, Ctrl and Alt count, so a keypad Enter with nothing else held also keeps its
    // role.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (qtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return held == Qt::NoModifier || held == Qt::ShiftModifier;
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return held == Qt::NoModifier;
    default:
        return false;
    }
}

} // namespace

THotKeyCapture CaptureHotKey(int qtKey, quint32 nativeScanCode, Qt::KeyboardModifiers modifiers) {
    THotKeyCapture result;
    // Both early returns give the default-constructed result, leaving the key to the edit or
    // dialog.
    if (qtKey == Qt::Key_Insert && modifiers == Qt::ControlModifier)
        return result; // the edit's own copy key
    if (KeepsDialogRole(qtKey, modifiers))
        return result;
    if (qtKey == Qt::Key_Shift || qtKey == Qt::Key_Control || qtKey == Qt::Key_Alt) {
        // The pressed modifier is not always among the event's modifiers yet.
        if (qtKey == Qt::Key_Shift)
            modifiers |= Qt::ShiftModifier;
        else if (qtKey == Qt::Key_Control)
            modifiers |= Qt::ControlModifier;
        else
            modifiers |= Qt::AltModifier;
        // Shows the held modifiers in the same order HotKeyText uses: Ctrl held, then Shift
        // pressed, gives "Ctrl+Shift+".
        result.Kind = THotKeyCapture::Preview;
        if (modifiers & Qt::ControlModifier)
            result.Text += QStringLiteral("Ctrl+");
        if (modifiers & Qt::AltModifier)
            result.Text += QStringLiteral("Alt+");
        if (modifiers & Qt::ShiftModifier)
            result.Text += QStringLiteral("Shift+");
        return result;
    }
    // The scan code comes first, so a letter or digit gets the same code under any layout. The Qt
    // key follows, and the layout character comes last.
    int code = VirtualKeyOfScanCode(nativeScanCode);
    if (code == 0)
        code = VirtualKeyOfQtKey(qtKey, modifiers);
    if (code == 0)
        code = VirtualKeyOfLayoutChar(qtKey);
    if (code == 0) {
        // A key with no code is swallowed and no word is made.
        result.Kind = THotKeyCapture::Swallow;
        return result;
    }
    result.Kind = THotKeyCapture::NewWord;
    // The word keeps the modifiers as given; its text is rebuilt from the word, so it shows what
    // would be stored.
    result.Word = ShortcutWord(code, modifiers);
    result.Text = HotKeyText(result.Word);
    return result;
}
