#pragma once
// The 12 x 13 indicator light of the column toolbar: red, green or yellow,
// on or off, grey while disabled. All lights share one picture sheet.
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class TLED;

enum TLEDColor { lcRed = 0, lcGreen = 1, lcYellow = 2 };

// The picture sheet "LED_PICS" shared by every light: two columns of 12
// pixels (off, on) and four rows of 13 (red, green, yellow, disabled). It
// exists exactly while at least one light does.
class TLEDBitmap {
public:
    static TLEDBitmap* Instance() { return s_instance.get(); }
    const QImage& Picture() const { return m_picture; }
    QRgb TransparentColor() const { return m_transparent; }
    // The 12 x 13 cell of the sheet with the transparent colour replaced.
    QImage Cell(int column, int row, QColor background) const;

private:
    friend class TLED;
    TLEDBitmap();
    static void Join(TLED* led);
    static void Leave(TLED* led);

    static std::unique_ptr<TLEDBitmap> s_instance;
    QImage m_picture;
    QRgb m_transparent = 0;
    std::vector<TLED*> m_lights;
};

class TLED : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Lit READ Lit WRITE SetLit)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    explicit TLED(QWidget* parent = nullptr);
    ~TLED() override;

    bool Lit() const { return m_lit; }
    void SetLit(bool lit);
    TLEDColor Color() const { return m_color; }
    void SetColor(TLEDColor color);
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // Column and row of the sheet the light shows now.
    int Column() const;
    int Row() const;

    // Fired when Lit, Color or Enabled changes.
    std::function<void(TLED*)> OnChangeState;

signals:
    void clicked();
    void doubleClicked();

protected:
    // Draws the light's cell; Paint calls it.
    virtual void DrawLED(QPainter& painter);
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QColor Background() const;
    void StateChanged();

    bool m_lit = false;
    TLEDColor m_color = lcRed;
    int m_tag = 0;
};
