#pragma once
// Acting on modal windows from a test: the action runs once a window of the
// wanted type is the active modal window (polled from the event loop that
// exec() runs).
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

template <typename W> void WhenModal(std::function<void(W*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}
