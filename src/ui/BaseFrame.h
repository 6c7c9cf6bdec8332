#pragma once
// The frame of an open base in the docking area: a caption bar with the
// base's caption and a close box above the base's own window. A click or
// the focus anywhere inside activates the base.
#include <QFrame>

class QLabel;
class QToolButton;

class TBaseFrame : public QFrame {
    Q_OBJECT
public:
    explicit TBaseFrame(QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    QString Caption() const;
    // The widget the frame carries (owned by the frame from then on).
    void SetContent(QWidget* content);
    QWidget* Content() const { return m_content; }
    // Drawn as the active window.
    void SetActiveLook(bool active);
    bool ActiveLook() const { return m_active; }

signals:
    void Activated();
    void CloseRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QObject* object);

    QWidget* m_titleBar;
    QLabel* m_caption;
    QToolButton* m_closeButton;
    QWidget* m_content = nullptr;
    bool m_active = false;
};
