#pragma once
// The information sheet of one info plug-in.
#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TPluginFunctions;

// "Экспорт данных", "Импорт данных", "Планирование/временное хранение" for
// the classes 1..3, the number for any other.
QString PluginClassText(int pluginClass);

class TPluginInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TPluginInfoForm(QWidget* parent = nullptr);

    // The plug-in shown (not owned); set before the sheet is shown.
    TPluginFunctions* Plugin = nullptr;

    QLineEdit* Field(const char* objectName) const;
    QPlainTextEdit* CommentMemo() const { return m_commentMemo; }
    QPushButton* SetupButton() const { return m_setupButton; }
    QPushButton* OkButton() const { return m_okButton; }

    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_commentMemo;
    QPushButton* m_setupButton;
    QPushButton* m_okButton;
};
