#pragma once
// The what's-new window: a borderless strip, always on top, whose news
// ticker shows eleven lines about the changes of this version. The user
// drags the window by its strip; its menu hides it, changes the speed and
// turns the direction round.
#include <QImage>
#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class TGsScroller;

// The text of news entry n (0..10), empty for another number.
QString GetNewsEntry(int n);

class TWEBNewsForm : public QWidget {
    Q_OBJECT
public:
    explicit TWEBNewsForm(QWidget* parent = nullptr);

    TGsScroller* WebInfo() const { return m_webInfo; }
    QMenu* PopupMenu1() const { return m_popupMenu1; }
    QAction* N1() const { return m_n1; }
    QAction* N3() const { return m_n3; }
    QAction* N4() const { return m_n4; }
    QAction* N6() const { return m_n6; }
    int SpeedIndex() const { return m_speedIndex; }
    // The first picture of the window's image list, which opens every entry.
    const QImage& NewsPicture() const { return m_newsPicture; }

    void RadioButton2Click();
    void WebInfoMouseDown(Qt::MouseButton button, const QPoint& pos);
    void N1Click();
    void N3Click();
    void N4Click();
    void N6Click();

    // "Показывать" hides the window: the main window's menu tick follows.
    std::function<void()> OnHideByMenu;

private:
    void ApplySpeedIndex();

    TGsScroller* m_webInfo;
    QMenu* m_popupMenu1;
    QAction* m_n1;
    QAction* m_n3;
    QAction* m_n4;
    QAction* m_n6;
    int m_speedIndex = 1;
    QImage m_newsPicture;
};
