#pragma once
// The two "Режимы отображения" toolbars of the main window: thirteen column
// lights at the bottom (one per column record of the active base: shown or
// hidden, reordered by dropping one light onto another) and seven highlight
// buttons at the left (one per highlight switch of the base).
#include "ui/controls/LED.h"

#include <QObject>
#include <array>

class QToolBar;
class TAlphaButton;
class TFilmClass;
class TForm1;

// A column light that can be dragged onto another.
class TColumnLED : public TLED {
    Q_OBJECT
public:
    using TLED::TLED;
    std::function<void(TColumnLED* target, TColumnLED* source)> OnDropLight;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool m_dragging = false;
};

class TColumnLights : public QObject {
    Q_OBJECT
public:
    static constexpr int LightCount = 13;
    static constexpr int ButtonCount = 7;

    explicit TColumnLights(TForm1& form);

    QToolBar* LedsBar() const { return m_ledsBar; }
    QToolBar* MarksBar() const { return m_marksBar; }
    // SButton1 .. SButton13 by Tag 0..12.
    TColumnLED* Light(int tag) const { return m_lights[size_t(tag)]; }
    // FNewButton, FViewButton, FSFilmsButton, FReqButton, FFromButton,
    // DVDButton, SubtitleButton in that order.
    TAlphaButton* Button(int index) const { return m_buttons[size_t(index)]; }

    void RefreshLedsAndMarks();
    void UpdateColumnLed(TLED* light);
    void LoadColumnLeds(TFilmClass* base);
    void ApplyColumns(TFilmClass* base);
    void SButtonClick(TLED* light);
    void ToggleColumnLed(TLED* light) { SButtonClick(light); }
    // Dropping Source onto Target: accepted for another light of this row.
    bool SButtonDragOver(const TLED* target, const QObject* source) const;
    void SButtonDragDrop(TLED* target, TLED* source);
    void FButtonClick(TAlphaButton* button);
    // "Выделять просмотренные фильмы" and "Выделять новые фильмы".
    void ShowViewedMenuItemClick();
    void ShowNewMenuItemClick();

private:
    void RepaintTree(TFilmClass* base);

    TForm1& m_form;
    QToolBar* m_ledsBar;
    QToolBar* m_marksBar;
    std::array<TColumnLED*, LightCount> m_lights{};
    std::array<TAlphaButton*, ButtonCount> m_buttons{};
};
