#pragma once
// The flat image button of the toolbars: a 32-bit glyph with alpha blended
// onto a 24-bit buffer, with a raised frame under the mouse and a sunken one
// while pressed or latched down.
#include <QImage>
#include <QWidget>

class QAction;

class TAlphaButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString BitmapResourceName READ BitmapResourceName WRITE SetBitmapResourceName)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(bool AutoSwitch READ AutoSwitch WRITE SetAutoSwitch)

public:
    explicit TAlphaButton(QWidget* parent = nullptr);

    // Glyphs are program resources under ":/glyphs/", named like "NEW" or
    // "OPENBASE" (a 32-bit picture with alpha). A missing one leaves no glyph.
    static QString GlyphResourcePath(const QString& name);
    QString BitmapResourceName() const { return m_bitmapResourceName; }
    void SetBitmapResourceName(const QString& name);
    // The glyph from a picture in memory (converted to 32 bits with alpha).
    void SetGlyph(const QImage& glyph);
    const QImage& Glyph() const { return m_glyph; }

    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    bool Down() const { return m_down; }
    void SetDown(bool down);
    bool AutoSwitch() const { return m_autoSwitch; }
    void SetAutoSwitch(bool on) { m_autoSwitch = on; }

    // 0 no frame, 1 raised, 2 sunken, 3 sunken and darkened (flat and down
    // with the mouse inside).
    int State() const { return m_state; }
    bool Pressed() const { return m_pressed; }
    bool MouseInside() const { return m_mouseInside; }
    // The picture of the last painting.
    const QImage& Buffer() const { return m_buffer; }
    // Composes the buffer as the next painting shows it.
    void RenderBuffer();

    QSize sizeHint() const override { return {23, 22}; }

signals:
    // A left-button release inside the button after a press; fired before an
    // automatic switch toggles Down.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateState();
    void Frame(QRect& r, QColor topLeft, QColor bottomRight);

    QImage m_glyph;
    QImage m_buffer;
    QString m_bitmapResourceName;
    int m_state = 0;
    bool m_flat = true;
    bool m_pressed = false;
    bool m_mouseInside = false;
    bool m_down = false;
    bool m_autoSwitch = false;
};

// A toolbar button of the main window for a command: 34 x 32, flat, the
// command's picture as its glyph, its tool tip as the hint; it follows the
// command's enabled state (greyed when disabled), hint and picture, and a
// click triggers it. The
// button's objectName is the command's.
TAlphaButton* AlphaButtonFor(QAction* action, QWidget* parent);
