#pragma once
// The edge of the event loop: whatever a command, dialog or timer raises ends
// here. The user is told what failed and the program goes on; the open bases
// keep their films and their unsaved changes.
#include <QApplication>
#include <exception>
#include <functional>

class TGuardedApplication : public QApplication {
public:
    TGuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the text of a failure; without one, a message box over the
    // active window.
    std::function<void(const QString&)> Report;
    // Runs once a failure was told: the main window shows its state afresh,
    // since a command cut short may have left part of it as before.
    std::function<void()> AfterFailure;

private:
    void Tell(std::exception_ptr failure);
};

// The message for a failure that reached the event loop: it names the
// failure (a file and its reason, memory, the error's own message).
QString UnhandledFailureText(std::exception_ptr failure);
