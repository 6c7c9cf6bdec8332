#pragma once
// The colour dialog of one film-list column: background, text and cursor
// colours and the font, for marked and for other films. Every choice goes
// into the column's colours at once; "Отмена" takes nothing back.
#include "base/SetupColumns.h"
#include "settings/SetupChoosers.h"

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;

class TColorsForm : public QDialog {
    Q_OBJECT
public:
    explicit TColorsForm(const TSetupChoosers& choosers, QWidget* parent = nullptr);

    // The colours edited; set before the form is shown.
    TColumnColors* ColumnColors = nullptr;

    void FormActivate();
    // Side 0 is the marked film, 1 the others; What 0 background, 1 text,
    // 2 cursor.
    void ColorButtonClick(int side, int what);
    void FontButtonClick(int side);

    QWidget* Panel(int side, int what) const { return m_panels[size_t(side)][size_t(what)]; }
    QLabel* Sample(int side) const { return m_samples[size_t(side)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TColorValue& Color(int side, int what);
    TStoredFont& Font(int side);
    void ShowSample(int side);

    const TSetupChoosers& m_choosers;
    std::array<std::array<QWidget*, 3>, 2> m_panels{};
    std::array<std::array<QPushButton*, 3>, 2> m_colorButtons{};
    std::array<QPushButton*, 2> m_fontButtons{};
    std::array<QLabel*, 2> m_samples{};
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

// A column font as the pages draw it (the tree's own conversion).
QFont StoredFontToQFont(const TStoredFont& font);
TStoredFont QFontToStored(const QFont& font);
