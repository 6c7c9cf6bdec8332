#pragma once
// A progress bar that can hide its frame (the status bar's bar has none).
#include <QProgressBar>

class TNProgressBar : public QProgressBar {
    Q_OBJECT
    Q_PROPERTY(bool ShowFrame READ ShowFrame WRITE SetShowFrame)

public:
    explicit TNProgressBar(QWidget* parent = nullptr);
    bool ShowFrame() const { return m_showFrame; }
    void SetShowFrame(bool show);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_showFrame = true;
};
