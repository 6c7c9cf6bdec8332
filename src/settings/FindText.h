#pragma once
// The prompt of the case-insensitive text search over the active base. It
// lives as long as the main window, so the last text is offered (selected)
// the next time.
#include <QDialog>

class QLineEdit;
class QPushButton;
class TPrompts;

class TFindTextForm : public QDialog {
    Q_OBJECT
public:
    // Prompts (not owned) say why a text is refused; null gives message boxes.
    explicit TFindTextForm(QWidget* mainForm = nullptr, TPrompts* prompts = nullptr);
    ~TFindTextForm() override;

    QLineEdit* Edit1() const { return m_edit1; }
    QPushButton* Button1() const { return m_button1; }

    // A text the search cannot take keeps the prompt open with it.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormActivate();
    bool Edit1KeyPress(int key);

    QLineEdit* m_edit1;
    QPushButton* m_button1;
    TPrompts* m_prompts;
};
