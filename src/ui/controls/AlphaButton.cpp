/*
 * Draws the toolbar image buttons by composing each paint in a 24-bit buffer. The frames and face
 * are filled with FillRect, the glyph (or its grey copy when disabled) is blended in with
 * AlphaDraw, and the buffer is then copied to the screen. The mouse handlers keep m_pressed and
 * m_mouseInside, and the setters keep m_flat and m_down. Every change runs UpdateState, which
 * reduces these flags to a state from 0 to 3 and repaints only when that state changes.
 * AlphaButtonFor builds a button that mirrors a QAction and keeps it in step through the action's
 * changed signal.
 */
#include "ui/controls/AlphaButton.h"

#include "ui/controls/AlphaBitmaps.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>

TAlphaButton::TAlphaButton(QWidget* parent) : QWidget(parent) {
    // The default size matches sizeHint.
    resize(23, 22);
    setMouseTracking(true);
    // The buffer covers every pixel, so nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Derives the starting state from the default flags: flat, not down and the mouse outside give
    // state 0.
    UpdateState();
}

QString TAlphaButton::GlyphResourcePath(const QString& name) {
    return QStringLiteral(":/glyphs/") + name;
}

void TAlphaButton::SetBitmapResourceName(const QString& name) {
    // A resource that fails to load gives a null image, which leaves the button without a glyph;
    // the name is stored either way.
    SetGlyph(QImage(GlyphResourcePath(name)));
    m_bitmapResourceName = name;
}

void TAlphaButton::SetGlyph(const QImage& glyph) {
    // Converting once here means a non-null glyph is always in a format AlphaDraw accepts as its
    // source.
    m_glyph = glyph.isNull() ? QImage() : glyph.convertToFormat(QImage::Format_ARGB32);
    update();
}

void TAlphaButton::SetFlat(bool flat) {
    m_flat = flat;
    UpdateState();
}

void TAlphaButton::SetDown(bool down) {
    m_down = down;
    UpdateState();
}

void TAlphaButton::UpdateState() {
    // A non-flat button is never unframed; a flat one shows a frame only under the mouse, unless
    // it is latched down. For example, flat and down with the mouse outside gives 2, and moving
    // the mouse in gives 3.
    int state;
    if (!m_flat)
        state = (m_pressed || m_down) ? 2 : 1;
    else if (!m_down)
        state = m_mouseInside ? (m_pressed ? 2 : 1) : 0;
    else
        state = m_mouseInside ? 3 : 2;
    // Repaints only on a real change of state, so mouse moves within the button do not redraw it.
    if (state != m_state) {
        m_state = state;
        update();
    }
}

void TAlphaButton::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // Records whether the left button is among the buttons held at the moment of the press.
    m_pressed = event->buttons().testFlag(Qt::LeftButton);
    m_mouseInside = rect().contains(event->position().toPoint());
    UpdateState();
}

void TAlphaButton::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    m_mouseInside = rect().contains(event->position().toPoint());
    UpdateState();
}

void TAlphaButton::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    const bool wasPressed = m_pressed;
    // At release, buttons() no longer includes the button just released, so this reflects only the
    // buttons still held.
    m_pressed = event->buttons().testFlag(Qt::LeftButton);
    m_mouseInside = rect().contains(event->position().toPoint());
    // A click needs the release to happen inside the button; dragging out and releasing there
    // cancels it. clicked fires before the automatic switch flips m_down.
    if (event->button() == Qt::LeftButton && m_mouseInside) {
        if (wasPressed)
            emit clicked();
        if (m_autoSwitch)
            m_down = !m_down;
    }
    UpdateState();
}

void TAlphaButton::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Leaving clears the hover, so a flat button that is not down loses its frame.
    m_mouseInside = false;
    UpdateState();
}

void TAlphaButton::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Enabling or disabling changes the colours and the glyph but not m_state, so the button
    // repaints directly.
    if (event->type() == QEvent::EnabledChange)
        update();
}

// A one-pixel frame: the top-left colour up the left edge and along the top,
// the bottom-right colour down the right edge and back along the bottom; the
// rectangle then shrinks by one pixel on every side.
void TAlphaButton::Frame(QRect& r, QColor topLeft, QColor bottomRight) {
    const int left = r.left(), top = r.top();
    const int right = r.right(), bottom = r.bottom(); // inclusive edges
    FillRect(m_buffer, QRect(QPoint(left, top), QPoint(left, bottom)), topLeft);
    FillRect(m_buffer, QRect(QPoint(left, top), QPoint(right - 1, top)), topLeft);
    FillRect(m_buffer, QRect(QPoint(right, top), QPoint(right, bottom - 1)), bottomRight);
    FillRect(m_buffer, QRect(QPoint(left, bottom), QPoint(right, bottom)), bottomRight);
    r.adjust(1, 1, -1, -1);
}

void TAlphaButton::RenderBuffer() {
    if (m_buffer.size() != size())
        m_buffer = MakeBuffer24(width(), height());
    QRect r = rect();
    // The offset centres the glyph in the area inside the 2-pixel border; for example, a 16 x 16
    // glyph in a 34 x 32 button gives dx (34 - 16 - 4) / 2 = 7 and dy (32 - 16 - 4) / 2 = 6.
    const int dx = (width() - m_glyph.width() - 4) / 2;
    int dy = (height() - m_glyph.height() - 4) / 2;
    int shiftX = 0;

    const QPalette& pal = palette();
    const QColor face = pal.color(QPalette::Button);
    const QColor light = pal.color(QPalette::Light);
    // Flat buttons use the palette's dark colour for the outer frame; non-flat ones use the
    // button-text colour.
    const QColor dark = m_flat ? pal.color(QPalette::Dark) : pal.color(QPalette::ButtonText);
    const QColor innerLight = face;
    const QColor innerDark = pal.color(QPalette::Dark);
    QColor fill = face;

    if (isEnabled()) {
        // Both pressed states move the glyph one pixel right and, because dy drops by one, one
        // pixel up.
        switch (m_state) {
        case 1:
            Frame(r, light, dark);
            if (!m_flat)
                Frame(r, innerLight, innerDark);
            break;
        case 2:
            Frame(r, dark, light);
            if (!m_flat)
                Frame(r, innerDark, innerLight);
            shiftX = 1;
            dy -= 1;
            break;
        case 3:
            Frame(r, dark, light);
            fill = pal.color(QPalette::Dark);
            shiftX = 1;
            dy -= 1;
            break;
        default:
            break;
        }
    } else if (!m_flat) {
        Frame(r, light, dark);
        Frame(r, innerLight, innerDark);
    }
    // Whatever the frames leave of r is filled, so every pixel of the buffer is written, as
    // WA_OpaquePaintEvent requires.
    FillRect(m_buffer, r, fill);

    // Negative source offsets make AlphaDraw place the glyph that far inside the 2-pixel inset;
    // for example, dx 7 puts the glyph's left edge at 2 + 7 = 9.
    const int srcX = -(dx + shiftX), srcY = -dy;
    if (isEnabled()) {
        AlphaDraw(m_buffer, 2, 2, width() - 4, height() - 4, m_glyph, srcX, srcY);
    } else if (auto grey = MakeDisabledDIB(m_glyph)) {
        AlphaDraw(m_buffer, 2, 2, width() - 4, height() - 4, *grey, srcX, srcY);
    }
}

void TAlphaButton::paintEvent(QPaintEvent*) {
    // The buffer is rebuilt on every paint, so the palette and state are current; the same picture
    // is what Buffer returns.
    RenderBuffer();
    QPainter painter(this);
    painter.drawImage(0, 0, m_buffer);
}

TAlphaButton* AlphaButtonFor(QAction* action, QWidget* parent) {
    auto* button = new TAlphaButton(parent);
    // The button takes the action's objectName, so the two share one name.
    button->setObjectName(action->objectName());
    // The button shows the command's texts: the language tool lists and
    // translates the command, under the same name, in its place.
    button->setProperty("textsOf", QVariant::fromValue(static_cast<QObject*>(action)));
    button->setFixedSize(34, 32);
    button->SetFlat(true);
    // With the automatic switch off, a click never toggles Down.
    button->SetAutoSwitch(false);
    // Copies the enabled state, the tool tip and the icon at its first listed size (16 x 16 when
    // the icon lists none). It runs once now and again on each changed signal; the button is the
    // connection's context, so the connection ends when the button is deleted.
    const auto follow = [button, action] {
        button->setEnabled(action->isEnabled());
        button->setToolTip(action->toolTip());
        const QList<QSize> sizes = action->icon().availableSizes();
        const QSize size = sizes.isEmpty() ? QSize(16, 16) : sizes.front();
        button->SetGlyph(action->icon().pixmap(size).toImage());
    };
    follow();
    QObject::connect(action, &QAction::changed, button, follow);
    // A click calls the action's trigger, so the action's own handlers run.
    QObject::connect(button, &TAlphaButton::clicked, action, &QAction::trigger);
    return button;
}
