#pragma once
// The deferred-jobs window: a small borderless picture that stays on top;
// dragging its body moves it.
#include <QImage>
#include <QWidget>

class TJobsForm : public QWidget {
    Q_OBJECT
public:
    explicit TJobsForm(QWidget* parent = nullptr);
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
};
