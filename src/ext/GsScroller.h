#pragma once
// The news ticker control: a strip that moves a ring of pictures and text
// pictures sideways, driven by a timer; the user grabs, drags and throws
// it, and a click may follow an item's link. The ring's positions and
// passes are in the core (base/GsScrollerCore); a tick moves the ring on and
// repaints, and painting draws what the current pass lists.
#include "base/GsScrollerCore.h"

#include <QFrame>
#include <functional>

class QTimer;

enum TBorderStyle { bsNone, bsSingle };

class TGsScroller : public QFrame {
    Q_OBJECT
public:
    explicit TGsScroller(QWidget* parent = nullptr);
    ~TGsScroller() override;

    // Whether the ring moves. The timer itself runs only while the control
    // is visible as well.
    bool Active() const { return m_active; }
    void SetActive(bool value);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle value);
    QColor Color() const { return m_color; }
    void SetColor(const QColor& value);
    TScrollDirection Direction() const { return m_ring.Direction; }
    void SetDirection(TScrollDirection value) { m_ring.Direction = value; }
    TScrollerCollection& Items() { return m_items; }
    void SetItems(const TScrollerCollection& items);
    TScrollerOptions Options() const { return m_options; }
    void SetOptions(TScrollerOptions value);
    TScrollSpeed ScrollSpeed() const { return m_ring.Speed; }
    void SetScrollSpeed(TScrollSpeed value);

    const TScrollerRing& Ring() const { return m_ring; }
    QTimer* Timer() const { return m_timer; }
    // A tick of the timer: the ring moves on one step and is repainted.
    void TimerTick();

    // Before a link is followed: the handler may change the link and clear
    // Execute.
    std::function<void(TGsScroller* sender, QString& link, bool& execute)> OnHyperlinkClick;
    // A mouse press, before the ticker's own handling.
    std::function<void(Qt::MouseButton button, const QPoint& pos)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdateTimer();
    void FollowLink(int x);

    TScrollerCollection m_items;
    TScrollerRing m_ring{m_items};
    QTimer* m_timer;
    bool m_active = false;
    TBorderStyle m_borderStyle = bsSingle;
    QColor m_color = Qt::black;
    TScrollerOptions m_options = opActiveMouse | opDrawFocus;
    // The focus frame around the grabbed item, until the strip moves.
    bool m_focusFrame = false;
};
