#pragma once
// The window of an open base as the main window docks it: until the film
// tree arrives it shows how many films the base holds. A click or the focus
// anywhere inside activates the base; closing the window (its caption
// strip's close box) asks the main window first.
#include <QWidget>
#include <functional>

class QLabel;

class TBaseWindow : public QWidget {
    Q_OBJECT
public:
    explicit TBaseWindow(QWidget* mainWindow);

    void SetCaption(const QString& caption);
    void SetFilmCount(int count);
    // The caption Tag the docking area draws: 2 active and 1 inactive with a
    // gradient caption, 4 and 3 with a plain one.
    void SetActiveTag(bool active, bool gradient);

    // Fired when the user activates the window.
    std::function<void()> OnActivated;
    // Asked before the window closes; false keeps it open.
    std::function<bool()> OnClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QLabel* m_body;
};

// A component name no other window has: "Moravik" and eight hex digits of
// the millisecond clock, moved on while another window holds it.
QString UniqueBaseWindowName(const QWidget* mainWindow);
