#include "ui/controls/MyPBar.h"

#include <QPainter>
#include <QStyleOptionProgressBar>

TNProgressBar::TNProgressBar(QWidget* parent) : QProgressBar(parent) {}

void TNProgressBar::SetShowFrame(bool show) {
    if (show == m_showFrame)
        return;
    m_showFrame = show;
    update();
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
