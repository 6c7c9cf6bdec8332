/*
 * Implements the ticker widget on top of the ring and item collection from the core. A timer,
 * whose interval comes from the scroll speed, moves the ring one pass per tick and asks for a
 * repaint. paintEvent then asks the ring for the items of the current pass and draws their images
 * at their x positions inside the frame. The timer runs only while the ticker is both active and
 * visible. A left-button drag stops the ring and moves it with the mouse; on release it is thrown
 * in a new direction and speed and restarted, while a press and release at the same x follows the
 * item's link.
 */
#include "ext/GsScroller.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>

TGsScroller::TGsScroller(QWidget* parent) : QFrame(parent), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("GsScroller"));
    resize(240, 32);
    SetBorderStyle(bsSingle);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The collection calls back into the control for its client height, its active flag and a
    // repaint.
    m_items.ClientHeight = [this] { return contentsRect().height(); };
    m_items.OwnerActive = [this] { return m_active; };
    m_items.Repaint = [this] { update(); };
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &TGsScroller::TimerTick);
    // The ring starts with the frame's sizes; resize and border changes keep Width up to date
    // afterwards.
    m_ring.EndX = width();
    m_ring.Width = contentsRect().width();
}

TGsScroller::~TGsScroller() = default;

void TGsScroller::SetActive(bool value) {
    m_active = value;
    UpdateTimer();
}

void TGsScroller::UpdateTimer() {
    // SetActive, showEvent and hideEvent each call here. Hiding therefore stops the timer, and
    // showing restarts it only if the ticker is active.
    if (m_active && isVisible())
        m_timer->start();
    else
        m_timer->stop();
}

void TGsScroller::SetBorderStyle(TBorderStyle value) {
    m_borderStyle = value;
    // A single frame is drawn as a sunken client edge.
    setFrameStyle(value == bsSingle ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
    m_ring.Width = contentsRect().width();
    update();
}

void TGsScroller::SetColor(const QColor& value) {
    m_color = value;
    update();
}

void TGsScroller::SetItems(const TScrollerCollection& items) {
    m_items.Assign(items);
    update();
}

void TGsScroller::SetOptions(TScrollerOptions value) {
    if (value == m_options)
        return;
    m_options = value;
    // An open hand shows the strip can be grabbed. When the option is cleared, a cursor of another
    // shape set by the caller is left in place.
    if (value & opActiveMouse)
        setCursor(Qt::OpenHandCursor);
    else if (cursor().shape() == Qt::OpenHandCursor)
        unsetCursor();
    update();
}

void TGsScroller::SetScrollSpeed(TScrollSpeed value) {
    m_ring.Speed = value;
    // Speed changes only the tick interval here.
    m_timer->setInterval(SpeedStep(value).Interval);
}

void TGsScroller::TimerTick() {
    m_ring.Pass(true);
    update();
}

void TGsScroller::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect client = contentsRect();
    painter.fillRect(client, m_color);
    // Without items only the background is drawn.
    if (m_items.Count() == 0)
        return;
    // The interval is set from the ring's speed again on every paint.
    m_timer->setInterval(SpeedStep(m_ring.Speed).Interval);
    m_ring.Mend();
    painter.setClipRect(client);
    // Item positions are in client coordinates. Translating to the client's top-left lets them be
    // drawn as they are, and the clip keeps images off the frame.
    painter.translate(client.topLeft());
    // Pass(false) lists the drawn items and their x positions. An item with no image leaves the
    // background showing.
    for (const TDrawnItem& d : m_ring.Pass(false)) {
        const QImage& image = m_items.GetItem(d.Index)->GetImage();
        if (!image.isNull())
            painter.drawImage(d.X, 0, image);
    }
    if (m_focusFrame) {
        const TScrollerItem* item = m_items.GetItem(m_ring.DragItem);
        const int w = item ? item->ImageWidth() : 0;
        painter.setBrush(palette().color(QPalette::Base));
        painter.setPen(palette().color(QPalette::Text));
        // One pixel is taken off each size because a rectangle drawn with a pen covers one pixel
        // more. An image 100 wide gives a 99-wide rectangle spanning its 100 columns; a missing
        // item gives a width of 0.
        painter.drawRect(m_ring.DragItemX, 0, std::max(0, w - 1), std::max(0, client.height() - 1));
    }
}

void TGsScroller::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    m_ring.Width = contentsRect().width();
    update();
}

void TGsScroller::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    UpdateTimer();
}

void TGsScroller::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    UpdateTimer();
}

void TGsScroller::mousePressEvent(QMouseEvent* event) {
    QFrame::mousePressEvent(event);
    // Positions are made relative to the client area, as the ring's are.
    const QPoint pos = event->position().toPoint() - contentsRect().topLeft();
    if (OnMouseDown)
        OnMouseDown(event->button(), pos);
    // OnMouseDown has already seen every button. A drag needs the left button, a running ticker
    // and the active-mouse option.
    if (event->button() != Qt::LeftButton || !m_active || !(m_options & opActiveMouse))
        return;
    m_ring.Dragging = true;
    // The ring stops under the mouse. DownX keeps the press point so that the release can tell a
    // click from a drag.
    SetActive(false);
    m_ring.DownX = pos.x();
    m_ring.ItemAtX(pos.x());
    m_focusFrame = (m_options & opDrawFocus) != 0;
    setCursor(Qt::ClosedHandCursor);
    update();
}

void TGsScroller::mouseMoveEvent(QMouseEvent* event) {
    QFrame::mouseMoveEvent(event);
    if (!m_ring.Dragging || !(m_options & opActiveMouse))
        return;
    const int x = int(event->position().x()) - contentsRect().left();
    m_ring.DragTo(x - m_ring.DragOffset);
    // The focus frame goes as soon as the strip moves.
    m_focusFrame = false;
    update();
}

void TGsScroller::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const int x = int(event->position().x()) - contentsRect().left();
    // A release at exactly the press x counts as a click. Any movement, even one pixel, makes it a
    // drag and follows no link.
    if ((m_options & opExecuteHyperlinks) && x == m_ring.DownX)
        FollowLink(x);
    if (m_ring.Dragging && (m_options & opActiveMouse)) {
        m_ring.Dragging = false;
        m_focusFrame = false;
        setCursor(Qt::OpenHandCursor);
        if (x != m_ring.DownX) {
            // The drag distance, for example -40 after a 40-pixel pull to the left, decides the
            // new direction and speed together with the current ones.
            const TThrow t = ReleaseThrow(x - m_ring.DownX, m_ring.Direction, m_ring.Speed);
            SetDirection(t.Direction);
            SetScrollSpeed(t.Speed);
        }
        // The ring restarts after every drag, whether or not it moved.
        SetActive(true);
        update();
    }
}

void TGsScroller::FollowLink(int x) {
    const TScrollerItem* item = m_items.GetItem(m_ring.ItemAtX(x));
    if (!item)
        return;
    QString link = item->Hyperlink.trimmed();
    if (link.isEmpty())
        return;
    bool execute = true;
    if (OnHyperlinkClick)
        OnHyperlinkClick(this, link, execute);
    // The handler may have emptied the link or cleared execute; either one stops here.
    if (!execute || link.trimmed().isEmpty())
        return;
    switch (ClassifyLink(link)) {
    case TLinkKind::Web:
    case TLinkKind::Mail:
        // Web and mail links go to the system's handler. Tolerant parsing accepts common slips in
        // hand-typed addresses.
        QDesktopServices::openUrl(QUrl(link.trimmed(), QUrl::TolerantMode));
        break;
    case TLinkKind::Exec: // never starts a program
    case TLinkKind::None:
        break;
    }
}
