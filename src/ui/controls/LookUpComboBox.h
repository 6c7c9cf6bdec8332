#pragma once
// Flat combo boxes of the film edit dialog. TCustomComboBox97 draws a flat
// box whose border and drop button light up under the mouse or with the
// focus; TLookUpComboBox completes typed text from its items, can force its
// text to an item when it is left, and opens or closes its list with a
// shortcut (Alt+Down).
#include <QComboBox>

class TCustomComboBox97 : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(bool SlimButton READ SlimButton WRITE SetSlimButton)

public:
    explicit TCustomComboBox97(QWidget* parent = nullptr);

    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    bool SlimButton() const { return m_slimButton; }
    void SetSlimButton(bool slim);
    int ButtonWidth() const { return m_buttonWidth; }
    // The border lights up while the mouse is inside or the box has focus.
    bool Highlighted() const;
    bool PopupVisible() const;

    void hidePopup() override;

protected:
    // Runs when the drop-down list closes, before it is hidden.
    virtual void CloseUp() {}

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRect ButtonRect() const;

    bool m_flat = false;
    bool m_slimButton = false;
    int m_buttonWidth = 0;
    // Bit 0: the drop button is shown pressed; bit 1: following the mouse
    // after a press.
    int m_buttonState = 0;
    bool m_mouseInside = false;
    QPalette m_savedPalette;
    bool m_savedOwnPalette = false;
    bool m_paletteSaved = false;
};

class TLookUpComboBox : public TCustomComboBox97 {
    Q_OBJECT
    Q_PROPERTY(bool AlwaysComplete READ AlwaysComplete WRITE SetAlwaysComplete)
    Q_PROPERTY(bool Complete READ Complete WRITE SetComplete)
    Q_PROPERTY(int ShortCut READ ShortCut WRITE SetShortCut)

public:
    explicit TLookUpComboBox(QWidget* parent = nullptr);

    bool AlwaysComplete() const { return m_alwaysComplete; }
    void SetAlwaysComplete(bool on) { m_alwaysComplete = on; }
    bool Complete() const { return m_complete; }
    void SetComplete(bool on) { m_complete = on; }
    int DropListCount() const { return m_dropListCount; }
    void SetDropListCount(int rows) { m_dropListCount = rows; }
    // Shortcut word: virtual key in the low byte, 0x2000 Shift, 0x4000
    // Ctrl, 0x8000 Alt. Alt+Down (0x8028) after creation.
    int ShortCut() const { return m_shortCut; }
    void SetShortCut(int shortCut) { m_shortCut = shortCut; }

    int LastIndex() const { return m_lastIndex; }
    QString TextAtEntry() const { return m_textAtEntry; }

    // The shortcut word of a key with its modifiers; 0 for a key that has
    // no virtual-key code.
    static int ShortCutOf(int qtKey, Qt::KeyboardModifiers modifiers);

signals:
    // The text changed (after any completion).
    void Changed();

protected:
    virtual void Change();
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectItem(int index);
    bool IsShortCut(const QKeyEvent* event) const;
    void TogglePopup();

    bool m_alwaysComplete = false;
    bool m_complete = true;
    int m_dropListCount = 8;
    int m_shortCut = 0x8028;
    QString m_textAtEntry;
    int m_lastIndex = -1;
    bool m_typing = false;
    bool m_inChange = false;
};
