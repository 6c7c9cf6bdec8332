#pragma once
// The time calculator: adds and subtracts durations typed as h:mm:ss, and
// reads the length of a video file. Not modal; it keeps its state from one
// opening to the next.
#include "base/TimeCalcKeys.h"

#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

class TTimeCalcForm : public QWidget {
    Q_OBJECT
public:
    explicit TTimeCalcForm(QWidget* owner = nullptr);
    ~TTimeCalcForm() override;

    static const QString MediaFilter;

    // The open dialog of "Ctrl+O из файла" (tests replace it); "" cancels.
    std::function<QString()> ChooseFile;

    QLineEdit* Edit1() const { return m_edit1; }
    // "0".."9", "C", ":", "+", "-", "=", "Backspace", "Ctrl+O из файла".
    QPushButton* Button(const QString& name) const;
    TTimeCalcState& State() { return m_state; }

    void FormActivate();
    // Reads the length of a chosen video file into the field.
    void LoadFromFile();
    // The field's change: only digits and ":" stay.
    void Edit1Change();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetText(const QString& text);
    bool Edit1KeyPress(QKeyEvent* event);

    TTimeCalcState m_state;
    QLineEdit* m_edit1;
    QLabel* m_label;
    std::vector<QPushButton*> m_buttons;
    bool m_filtering = false;
    bool m_placed = false;
};
