/*
 * Implements the top-level widget for an open base: a centred label showing the film count, two
 * std::function hooks for activation and closing, and a "Tag" property that the parent widget
 * paints from. OnActivated fires on a mouse press or focus-in on the window or its label, and also
 * when the window becomes the active window. It also generates object names that no child of the
 * main window already uses.
 */
#include "ui/BaseWindow.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QVBoxLayout>

// Qt::Window makes this a separate top-level window even though it has a parent.
TBaseWindow::TBaseWindow(QWidget* mainWindow) : QWidget(mainWindow, Qt::Window) {
    setToolTip(QStringLiteral("Выбор фильма"));
    resize(280, 356);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_body = new QLabel(this);
    m_body->setAlignment(Qt::AlignCenter);
    m_body->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(m_body);
    installEventFilter(this);
    m_body->installEventFilter(this);
    setFocusPolicy(Qt::ClickFocus);
}

void TBaseWindow::SetCaption(const QString& caption) {
    setWindowTitle(caption);
}

void TBaseWindow::SetFilmCount(int count) {
    m_body->setText(QStringLiteral("Фильмов в базе: %1").arg(count));
}

void TBaseWindow::SetActiveTag(bool active, bool gradient) {
    // For example, active with a plain caption gives 4, inactive with a gradient gives 1.
    setProperty("Tag", gradient ? (active ? 2 : 1) : (active ? 4 : 3));
    // The caption strip around the window draws the Tag.
    if (parentWidget())
        parentWidget()->update();
}

bool TBaseWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) &&
        OnActivated)
        OnActivated();
    return QWidget::eventFilter(watched, event);
}

void TBaseWindow::changeEvent(QEvent* event) {
    // A floating base window is a window of its own.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && OnActivated)
        OnActivated();
    QWidget::changeEvent(event);
}

void TBaseWindow::closeEvent(QCloseEvent* event) {
    // Without an OnClose hook the close is always accepted.
    if (OnClose && !OnClose())
        event->ignore();
    else
        event->accept();
}

QString UniqueBaseWindowName(const QWidget* mainWindow) {
    // Truncated to 32 bits so the hex form never exceeds eight digits: a tick of 6699 gives
    // "Moravik00001A2B".
    auto tick = uint32_t(QDateTime::currentMSecsSinceEpoch());
    for (;;) {
        const QString name =
            QStringLiteral("Moravik") +
            QString::number(tick, 16).toUpper().rightJustified(8, QLatin1Char('0'));
        // With no main window the first name is returned unchecked. findChild searches all
        // descendants, not only direct children.
        if (!mainWindow || !mainWindow->findChild<QWidget*>(name))
            return name;
        // The counter wraps at 2^32 because it is uint32_t.
        ++tick;
    }
}
