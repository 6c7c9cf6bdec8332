/*
 * Catches what an event handler throws at the edge of the event loop. Notify passes each event on;
 * a std::exception that escapes is turned into text by UnhandledFailureText, shown through Report
 * or a message box, and then AfterFailure runs.
 */
#include "ui/AppGuard.h"

#include "base/Errors.h"
#include "base/gui/WidgetPrompts.h"

#include <new>

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception&) {
        // Exception and std::bad_alloc derive from std::exception.
        Tell(std::current_exception());
        if (AfterFailure) {
            // A std::exception thrown by AfterFailure is swallowed, so notify still returns
            // normally.
            try {
                AfterFailure();
            } catch (const std::exception&) {
                // The failure was told; what still fails stays as it is.
            }
        }
    }
    // Reached only after a caught failure: the event is reported as not handled.
    return false;
}

void TGuardedApplication::Tell(std::exception_ptr failure) {
    const QString text = UnhandledFailureText(failure);
    if (Report) {
        Report(text);
        return;
    }
    TWidgetPrompts(activeWindow()).MessageDlg(text, TMsgDlgType::Error, mbOK);
}

QString UnhandledFailureText(std::exception_ptr failure) {
    const QString lead = QStringLiteral("Команда не выполнена: ");
    try {
        // Rethrowing sorts the failure by type, trying Exception first, then bad_alloc, then any
        // other std::exception.
        std::rethrow_exception(failure);
    } catch (const Exception& e) {
        return lead + FileErrorText(e);
    } catch (const std::bad_alloc&) {
        return lead + QStringLiteral("недостаточно памяти.");
    } catch (const std::exception& e) {
        return lead + QString::fromUtf8(e.what());
    } catch (...) {
    }
    // Reached when the failure has none of the handled types.
    return lead + QStringLiteral("неизвестная ошибка.");
}
