#pragma once
// A progress bar that can hide its frame (the status bar's bar has none).
#include <QElapsedTimer>
#include <QProgressBar>

class TNProgressBar : public QProgressBar {
    Q_OBJECT
    Q_PROPERTY(bool ShowFrame READ ShowFrame WRITE SetShowFrame)

public:
    explicit TNProgressBar(QWidget* parent = nullptr);
    bool ShowFrame() const { return m_showFrame; }
    void SetShowFrame(bool show);

    // The position reported by long work of the core, which calls far more
    // often than a screen can follow and never returns to the event loop on
    // the way. The bar takes a value at most every FollowIntervalMs (at
    // once after a new range, and the end of the range always) and paints
    // through update(); that pending paint is then delivered, so the bar
    // moves while the work goes on. Values in between are dropped.
    void Follow(int value);
    static constexpr int FollowIntervalMs = 80;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_showFrame = true;
    QElapsedTimer m_followed; // since the value last taken by Follow
    int m_followedMin = 0;
    int m_followedMax = 0;
};
