#pragma once
// Small widgets of the main window's status bar: the keyboard-layout
// indicator of its first panel and the busy animation.
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <array>

// 0 (the US English picture) for a US English layout, 1 for any other.
int LayoutPictureIndex(const QLocale& locale);

// The first status panel: shows whether the keyboard types US English. It
// repaints whenever the input method reports another layout.
class TLayoutIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TLayoutIndicator(QWidget* parent = nullptr);
    // The picture shown at the moment.
    int PictureIndex() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<QPixmap, 2> m_pictures;
};

// A busy animation of eight 16 x 16 frames.
class TBusyAnimation : public QLabel {
    Q_OBJECT
public:
    explicit TBusyAnimation(QWidget* parent = nullptr);
    bool Active() const { return m_timer.isActive(); }
    void SetActive(bool active);

private:
    void NextFrame();

    std::array<QPixmap, 8> m_frames;
    int m_frame = 0;
    QTimer m_timer;
};

// Makes the main window's pictures available (they live in a static library).
void InitMainWindowResources();
