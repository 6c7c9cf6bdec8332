#pragma once
// A modal window that closes gives the activation back to the window that was
// active when it opened. The window system gives it to the modal window's
// parent instead, and the program's dialogs and questions are children of the
// main window: after one asked from a floating base window, the next key
// would act on the base docked in the main window.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

class TModalActivation : public QObject {
public:
    // Watches every window of the application while it lives.
    explicit TModalActivation(QObject* parent = nullptr);
    ~TModalActivation() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TOpenModal {
        QPointer<QWidget> Modal;
        // Active when the modal window opened; the window it returns to.
        QPointer<QWidget> Before;
    };

    void Opened(QWidget* modal);
    void Closed(QWidget* modal);
    void Activated();
    void DropGone();

    // The modal windows open, the last opened last.
    std::vector<TOpenModal> m_open;
    // Given the activation as its modal window closed: an activation of
    // another window that arrives first (the window system's) is undone.
    QPointer<QWidget> m_returning;
};
