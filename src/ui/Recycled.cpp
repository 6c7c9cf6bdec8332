/*
 * Builds the badge with a fixed layout: a square picture on the left and, beside it, a bold title
 * over two centred text lines. UpdateBadge takes the deleted count of the active base (0 when
 * there is none), sets both lines and the full or empty picture from BadgeTexts, and asks the host
 * to repaint. The labels ignore the mouse, so presses, drags and double clicks all reach the
 * widget. The widget then moves itself by the offset taken at the left-button press.
 */
#include "ui/Recycled.h"

#include "base/FilmClass.h"
#include "base/PaneTexts.h"
#include "ui/Unit1.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int PictureSide = 49;

} // namespace

TRecycledForm::TRecycledForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("RecycledForm"));
    setFixedSize(162, 50);
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setGeometry(0, 0, PictureSide, PictureSide);
    auto* title = new QLabel(QStringLiteral(" \"Мусорная корзина\""), this);
    title->setObjectName(QStringLiteral("RxLabel1"));
    // The labels start at the picture's edge and leave 2 pixels on the right: 162 - 49 - 2 = 111
    // wide.
    title->setGeometry(PictureSide, 2, 162 - PictureSide - 2, 16);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setAlignment(Qt::AlignCenter);
    m_label1->setGeometry(PictureSide, 18, 162 - PictureSide - 2, 15);
    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setAlignment(Qt::AlignCenter);
    m_label2->setGeometry(PictureSide, 33, 162 - PictureSide - 2, 15);
    // Clicks reach the badge itself: it is dragged by any point.
    for (QLabel* label : {m_image, title, m_label1, m_label2})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The labels are filled at once, so the badge is never shown blank.
    UpdateBadge();
}

void TRecycledForm::UpdateBadge() {
    const TBadgeTexts texts = BadgeTexts(ActiveBase ? ActiveBase->DeletedCount : 0);
    m_label1->setText(texts.Line1);
    m_label2->setText(texts.Line2);
    m_picture = texts.Full ? QStringLiteral("RECYCLED_FULL") : QStringLiteral("RECYCLED_EMPTY");
    // The pictures come from the panes resources; TSidePanes registers them before it makes the
    // badge.
    m_image->setPixmap(QPixmap(QStringLiteral(":/panes/") + m_picture));
    if (OnRepaintHost)
        OnRepaintHost();
}

void TRecycledForm::DoubleClickAt(const QPoint& pos) {
    // The bounds are inclusive, so a double click at (49, 49), just past the picture's last pixel,
    // still toggles the bin.
    if (pos.x() <= PictureSide && pos.y() <= PictureSide && OnToggleTrash)
        OnToggleTrash();
}

void TRecycledForm::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // Shrinking the rectangle by one keeps the right and bottom edges inside the widget: a 162 by
    // 50 badge is outlined from (0, 0) to (161, 49).
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TRecycledForm::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void TRecycledForm::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void TRecycledForm::mouseDoubleClickEvent(QMouseEvent* event) {
    DoubleClickAt(event->position().toPoint());
    QWidget::mouseDoubleClickEvent(event);
}

void TRecycledForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // TSidePanes ties this signal to the check mark of the badge's menu item.
    emit VisibilityChanged(true);
}

void TRecycledForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit VisibilityChanged(false);
}
