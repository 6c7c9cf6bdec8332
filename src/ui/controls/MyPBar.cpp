#include "ui/controls/MyPBar.h"

#include <QCoreApplication>
#include <QPainter>
#include <QStyleOptionProgressBar>
#include <algorithm>

TNProgressBar::TNProgressBar(QWidget* parent) : QProgressBar(parent) {}

void TNProgressBar::SetShowFrame(bool show) {
    if (show == m_showFrame)
        return;
    m_showFrame = show;
    update();
}

void TNProgressBar::Follow(int value) {
    value = std::clamp(value, minimum(), maximum());
    const bool newRange = m_followedMin != minimum() || m_followedMax != maximum();
    if (!newRange && m_followed.isValid() && m_followed.elapsed() < FollowIntervalMs &&
        value != maximum())
        return;
    m_followed.start();
    m_followedMin = minimum();
    m_followedMax = maximum();
    if (value == this->value())
        return;
    // QProgressBar::setValue repaints at once; with updates held back it
    // only stores the value, and enabling them again asks for an update().
    setUpdatesEnabled(false);
    setValue(value);
    setUpdatesEnabled(true);
    if (isVisible())
        QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
}

void TNProgressBar::paintEvent(QPaintEvent* event) {
    if (m_showFrame) {
        QProgressBar::paintEvent(event);
        return;
    }
    // Without the frame: the background in the control's own colour, then
    // only the bar and its text.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(backgroundRole()));
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    style()->drawControl(QStyle::CE_ProgressBarContents, &option, &painter, this);
    if (isTextVisible())
        style()->drawControl(QStyle::CE_ProgressBarLabel, &option, &painter, this);
}
