#include "ui/ModalActivation.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>

TModalActivation::TModalActivation(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

TModalActivation::~TModalActivation() {
    qApp->removeEventFilter(this);
}

bool TModalActivation::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide: {
        // A window minimized or restored hears a spontaneous one: it stays
        // open.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow() || event->spontaneous())
            break;
        if (event->type() == QEvent::Show)
            Opened(widget);
        else
            Closed(widget);
        break;
    }
    case QEvent::WindowActivate:
        Activated();
        break;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        // The user acts: whatever is active now is the user's choice.
        m_returning = nullptr;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TModalActivation::Opened(QWidget* modal) {
    if (!modal->isModal())
        return;
    DropGone();
    const auto same = [modal](const TOpenModal& open) { return open.Modal == modal; };
    if (std::any_of(m_open.begin(), m_open.end(), same))
        return;
    // Over another modal window the user can only have been in that one,
    // though its own activation may not have arrived yet.
    QWidget* before = m_open.empty() ? QApplication::activeWindow() : m_open.back().Modal.data();
    m_returning = nullptr;
    m_open.push_back({modal, before != modal ? before : nullptr});
}

void TModalActivation::Closed(QWidget* modal) {
    DropGone();
    const auto it = std::find_if(m_open.begin(), m_open.end(),
                                 [modal](const TOpenModal& open) { return open.Modal == modal; });
    if (it == m_open.end())
        return;
    const QPointer<QWidget> before = it->Before;
    const bool last = it + 1 == m_open.end();
    // One that opened over this one returns where this one would have.
    if (!last && (it + 1)->Before == modal)
        (it + 1)->Before = before;
    m_open.erase(it);
    if (!last || !before || !before->isVisible() || QApplication::activeWindow() == before)
        return;
    m_returning = before;
    before->activateWindow();
}

void TModalActivation::Activated() {
    if (!m_returning)
        return;
    QWidget* active = QApplication::activeWindow();
    if (!active)
        return;
    // Once: whichever window comes first, the next activation is left alone.
    const QPointer<QWidget> returning = m_returning;
    m_returning = nullptr;
    if (active != returning && returning->isVisible())
        returning->activateWindow();
}

void TModalActivation::DropGone() {
    // A modal window destroyed while open never hid.
    m_open.erase(std::remove_if(m_open.begin(), m_open.end(),
                                [](const TOpenModal& open) { return !open.Modal; }),
                 m_open.end());
}
