#pragma once
// The recycle-bin badge: a small frameless window on top of the others with
// a full or empty bin and the number of deleted films of the active base.
// It is dragged by any point; a double click on the picture shows or hides
// the recycle-bin window.
#include <QWidget>
#include <functional>

class QLabel;

class TRecycledForm : public QWidget {
    Q_OBJECT
public:
    explicit TRecycledForm(QWidget* parent = nullptr);

    QLabel* Image1() const { return m_image; }
    QLabel* Label1() const { return m_label1; }
    QLabel* Label2() const { return m_label2; }
    // "RECYCLED_FULL" or "RECYCLED_EMPTY", as shown now.
    QString PictureName() const { return m_picture; }

    void UpdateBadge();
    // A double click at Pos (client coordinates).
    void DoubleClickAt(const QPoint& pos);

    // Shows or hides the recycle-bin window.
    std::function<void()> OnToggleTrash;
    std::function<void()> OnRepaintHost;

signals:
    void VisibilityChanged(bool visible);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_image;
    QLabel* m_label1;
    QLabel* m_label2;
    QString m_picture;
    QPoint m_dragOffset;
};
