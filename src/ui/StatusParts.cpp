/*
 * Two status-bar widgets drawn from Qt resource pictures. Each constructor registers the resources
 * first, so the ":/ui/..." paths resolve. The layout indicator stores no layout: every paint asks
 * the input method for its current locale and picks picture 0 or 1, and localeChanged only
 * schedules that repaint. The busy animation steps through its eight frames on a 100 ms timer that
 * SetActive starts from frame 0 or stops.
 */
#include "ui/StatusParts.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>

void InitMainWindowResources() {
    Q_INIT_RESOURCE(mainwindow);
}

int LayoutPictureIndex(const QLocale& locale) {
    // Both parts must match: English in the United States gives 0, while English in the United
    // Kingdom gives 1.
    return locale.language() == QLocale::English && locale.territory() == QLocale::UnitedStates ? 0
                                                                                                : 1;
}

TLayoutIndicator::TLayoutIndicator(QWidget* parent) : QWidget(parent) {
    InitMainWindowResources();
    m_pictures[0] = QPixmap(QStringLiteral(":/ui/LAYOUT_EN"));
    m_pictures[1] = QPixmap(QStringLiteral(":/ui/LAYOUT_OTHER"));
    setFixedWidth(20);
    // qOverload<> selects the argument-free update(), since QWidget::update is overloaded.
    connect(QGuiApplication::inputMethod(), &QInputMethod::localeChanged, this,
            qOverload<>(&QWidget::update));
}

int TLayoutIndicator::PictureIndex() const {
    return LayoutPictureIndex(QGuiApplication::inputMethod()->locale());
}

void TLayoutIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    // Centres a 16-pixel-high picture: in a panel 22 pixels high it starts at y 3.
    painter.drawPixmap(0, (height() - 16) / 2, m_pictures[size_t(PictureIndex())]);
}

TBusyAnimation::TBusyAnimation(QWidget* parent) : QLabel(parent) {
    InitMainWindowResources();
    // Loads ":/ui/BUSY0" through ":/ui/BUSY7", one per slot of m_frames.
    for (size_t i = 0; i < m_frames.size(); ++i)
        m_frames[i] = QPixmap(QStringLiteral(":/ui/BUSY%1").arg(i));
    setFixedSize(16, 16);
    setPixmap(m_frames[0]);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &TBusyAnimation::NextFrame);
}

void TBusyAnimation::SetActive(bool active) {
    if (active) {
        // Every start shows frame 0 again; stopping leaves the current frame on screen.
        m_frame = 0;
        setPixmap(m_frames[0]);
        m_timer.start();
    } else {
        m_timer.stop();
    }
}

void TBusyAnimation::NextFrame() {
    // Wraps from frame 7 back to 0.
    m_frame = (m_frame + 1) % int(m_frames.size());
    setPixmap(m_frames[size_t(m_frame)]);
}
