/*
 * Implements a flat-drawn combo box and a completing look-up box built on it. When Flat is set,
 * TCustomComboBox97 paints its own border and drop button and lights them while the mouse is
 * inside or the box has focus. The button shows as pressed from a press that opens the list until
 * the pointer leaves the button or the list closes; hidePopup calls CloseUp for subclasses.
 * TLookUpComboBox feeds editTextChanged into Change, which completes typed text from the items and
 * emits Changed, while m_inChange keeps the box's own text changes from re-entering it. Escape
 * restores the text the box had on entry, the shortcut toggles the list, and leaving the box can
 * snap the text to an item.
 */
#include "ui/controls/LookUpComboBox.h"

#include "base/HotKeyWord.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

// ---------------------------------------------------------------- flat box

TCustomComboBox97::TCustomComboBox97(QWidget* parent) : QComboBox(parent) {
    // The drop button is as wide as a scroll bar in the current style; SetSlimButton takes 2
    // pixels off that width.
    m_buttonWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    setAttribute(Qt::WA_Hover);
}

void TCustomComboBox97::SetFlat(bool flat) {
    if (flat == m_flat)
        return;
    m_flat = flat;
    update();
}

void TCustomComboBox97::SetSlimButton(bool slim) {
    if (slim == m_slimButton)
        return;
    m_slimButton = slim;
    m_buttonWidth =
        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) - (slim ? 2 : 0);
    update();
}

bool TCustomComboBox97::Highlighted() const {
    return m_mouseInside || hasFocus();
}

bool TCustomComboBox97::PopupVisible() const {
    return view() && view()->isVisible();
}

QRect TCustomComboBox97::ButtonRect() const {
    // Inset 2 pixels from the right, top and bottom: width 100, height 22 and a 16-pixel button
    // give (82, 2, 16, 18).
    return QRect(width() - 2 - m_buttonWidth, 2, m_buttonWidth, height() - 4);
}

void TCustomComboBox97::paintEvent(QPaintEvent* event) {
    if (!m_flat) {
        // A box that is not flat is left to the style.
        QComboBox::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QPalette& pal = palette();
    const QColor face = pal.color(QPalette::Button);
    p.fillRect(rect(), pal.color(QPalette::Base));

    QRect r = rect();
    // Highlighted: a sunken 1-pixel shade, then a ring in the button face colour and a ring in the
    // base colour, each 1 pixel further in. Otherwise only a face-coloured outline is drawn.
    if (Highlighted()) {
        qDrawShadeRect(&p, r, pal, true, 1, 0);
        r.adjust(1, 1, -1, -1);
        p.setPen(face);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
        p.setPen(pal.color(QPalette::Base));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else {
        p.setPen(face);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }

    const QRect button = ButtonRect();
    // Unhighlighted, the button is a face fill inside a 1-pixel margin; pressed (bit 0), a face
    // fill with a dark outline; otherwise, a raised panel.
    if (!Highlighted()) {
        p.fillRect(button.adjusted(1, 1, -1, -1), face);
    } else if (m_buttonState & 1) {
        p.fillRect(button, face);
        p.setPen(pal.color(QPalette::Dark));
        p.drawRect(button.adjusted(0, 0, -1, -1));
    } else {
        qDrawShadePanel(&p, button, pal, false, 1, &pal.brush(QPalette::Button));
    }
    QStyleOption arrow;
    arrow.initFrom(this);
    // The arrow sits 3 pixels inside the button and shifts 1 pixel right and down while the button
    // is pressed.
    arrow.rect = button.adjusted(3, 3, -3, -3)
                     .translated((m_buttonState & 1) ? 1 : 0, (m_buttonState & 1) ? 1 : 0);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
}

void TCustomComboBox97::enterEvent(QEnterEvent* event) {
    QComboBox::enterEvent(event);
    // Only an enabled box tracks the mouse for highlighting.
    if (isEnabled()) {
        m_mouseInside = true;
        update();
    }
}

void TCustomComboBox97::leaveEvent(QEvent* event) {
    QComboBox::leaveEvent(event);
    if (isEnabled()) {
        m_mouseInside = false;
        update();
    }
}

void TCustomComboBox97::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    update();
}

void TCustomComboBox97::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    update();
}

void TCustomComboBox97::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    // Palettes are swapped only when a flat box is enabled or disabled.
    if (event->type() != QEvent::EnabledChange || !m_flat)
        return;
    // A disabled flat box takes its parent's colour and gets its own back
    // when enabled again.
    if (!isEnabled() && !m_paletteSaved) {
        m_savedPalette = palette();
        // Records whether the palette was set on the widget itself. Re-enabling then restores that
        // palette or, if none was set, clears back to the inherited one.
        m_savedOwnPalette = testAttribute(Qt::WA_SetPalette);
        m_paletteSaved = true;
        if (const QWidget* p = parentWidget()) {
            QPalette pal = palette();
            pal.setColor(QPalette::Base, p->palette().color(QPalette::Window));
            setPalette(pal);
        }
    } else if (isEnabled() && m_paletteSaved) {
        m_paletteSaved = false;
        if (m_savedOwnPalette)
            setPalette(m_savedPalette);
        else
            setPalette(QPalette());
    }
}

void TCustomComboBox97::mousePressEvent(QMouseEvent* event) {
    QComboBox::mousePressEvent(event);
    // The button shows as pressed (bit 0) and follows the mouse (bit 1) only if the press opened
    // the list.
    if (PopupVisible()) {
        m_buttonState |= 3;
        update();
    }
}

void TCustomComboBox97::mouseMoveEvent(QMouseEvent* event) {
    QComboBox::mouseMoveEvent(event);
    // Moving out of the button while following clears only the pressed bit; bit 1 stays set.
    if ((m_buttonState & 2) && !ButtonRect().contains(event->position().toPoint()) &&
        (m_buttonState & 1)) {
        m_buttonState &= ~1;
        update();
    }
}

void TCustomComboBox97::hidePopup() {
    // The pressed look ends with the list, and CloseUp runs before the base class hides the list.
    m_buttonState &= ~1;
    CloseUp();
    QComboBox::hidePopup();
    update();
}

// ------------------------------------------------------------- look-up box

TLookUpComboBox::TLookUpComboBox(QWidget* parent) : TCustomComboBox97(parent) {
    setEditable(true);
    // Completion is this box's own; new texts never become items.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    // Text set by Change, by Escape or when focus leaves is set under m_inChange, so only other
    // edits reach Change and it never re-enters itself.
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (!m_inChange)
            Change();
    });
    // Key presses in the open list come through eventFilter, so the shortcut can also close the
    // list while the list has focus.
    view()->installEventFilter(this);
}

int TLookUpComboBox::ShortCutOf(int qtKey, Qt::KeyboardModifiers modifiers) {
    return ShortcutWord(VirtualKeyOfQtKey(qtKey), modifiers);
}

bool TLookUpComboBox::IsShortCut(const QKeyEvent* event) const {
    // The keypad modifier is dropped, so the shortcut matches from either the keypad or the main
    // keys. A key with no word (0) never matches, even when ShortCut is 0.
    const int word = ShortCutOf(event->key(), event->modifiers() & ~Qt::KeypadModifier);
    return word != 0 && word == m_shortCut;
}

void TLookUpComboBox::TogglePopup() {
    if (PopupVisible())
        hidePopup();
    else
        showPopup();
}

void TLookUpComboBox::SelectItem(int index) {
    setCurrentIndex(index);
    // Selecting the item that is already current must still bring its text
    // back into the edit part.
    setEditText(itemText(index));
}

void TLookUpComboBox::Change() {
    m_inChange = true;
    const QString text = currentText();
    // An empty text has nothing to complete; other texts only while typing.
    if (m_complete && m_typing && !text.isEmpty()) {
        const int length = int(text.size());
        QLineEdit* edit = lineEdit();
        // Both searches ignore case, so the edit takes the item's spelling. With items "abc" and
        // "ab" and "ab" typed, the exact search picks index 1, then the prefix search picks index
        // 0, leaving "abc" with "c" selected.
        const int exact = findText(text, Qt::MatchFixedString);
        if (exact >= 0) {
            SelectItem(exact);
            m_lastIndex = exact;
            edit->setCursorPosition(length);
        }
        const int prefix = findText(text, Qt::MatchStartsWith);
        if (prefix >= 0) {
            SelectItem(prefix);
            m_lastIndex = prefix;
            const int full = int(itemText(prefix).size());
            edit->setCursorPosition(length);
            // The completed rest stays selected so the next typed character replaces it: with "fi"
            // typed and the item "film", "lm" is selected from position 2.
            if (full > length)
                edit->setSelection(length, full - length);
        }
    }
    m_inChange = false;
    // Changed is emitted for every edit, whether or not completion ran.
    emit Changed();
}

void TLookUpComboBox::keyPressEvent(QKeyEvent* event) {
    // Escape restores the text from focus entry under m_inChange, so no completion runs, and then
    // selects it all.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_inChange = true;
        setEditText(m_textAtEntry);
        m_inChange = false;
        emit Changed();
        lineEdit()->selectAll();
        event->accept();
        return;
    }
    if (IsShortCut(event)) {
        TogglePopup();
        event->accept();
        return;
    }
    // Deleting and moving keys are not typing, so completion cannot add back text the user has
    // just removed; every other key counts as typing.
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        m_typing = false;
        break;
    default:
        m_typing = true;
        break;
    }
    TCustomComboBox97::keyPressEvent(event);
    // Text set by the program later is not typing.
    m_typing = false;
}

bool TLookUpComboBox::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses reaching the open list are checked; the shortcut closes the list and the
    // key press is consumed.
    if (watched == view() && event->type() == QEvent::KeyPress &&
        IsShortCut(static_cast<QKeyEvent*>(event))) {
        hidePopup();
        return true;
    }
    return TCustomComboBox97::eventFilter(watched, event);
}

void TLookUpComboBox::focusInEvent(QFocusEvent* event) {
    TCustomComboBox97::focusInEvent(event);
    // Coming back from the drop-down list is not entering the box.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    m_textAtEntry = currentText();
}

void TLookUpComboBox::focusOutEvent(QFocusEvent* event) {
    TCustomComboBox97::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // Snapping on focus loss needs AlwaysComplete, Complete and at least one item.
    if (!m_alwaysComplete || !m_complete || count() == 0)
        return;
    // A last index that is unset or out of range falls back to the first item.
    if (m_lastIndex < 0 || m_lastIndex >= count())
        m_lastIndex = 0;
    const QString text = currentText();
    const int found = findText(text, Qt::MatchFixedString);
    m_inChange = true;
    // If an item matches the text exactly, including case, that item is kept. Any other text is
    // replaced by the item completion last picked, or by item 0.
    if (found >= 0 && itemText(found) == text)
        SelectItem(found);
    else
        SelectItem(m_lastIndex);
    m_inChange = false;
    emit Changed();
}
