#pragma once
// The export dialog: lists the info plug-ins of "plugins1" and sends the
// selected films of the active base through the chosen one.
#include "ext/PluginDialog.h"

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class THost;
class TPluginFunctions;
class TPrompts;

class TExportPluginsForm : public TPluginDialog {
    Q_OBJECT
public:
    // Host (keyboard layout) and prompts are not owned; null gives none and
    // message boxes.
    explicit TExportPluginsForm(QWidget* parent = nullptr, THost* host = nullptr,
                                TPrompts* prompts = nullptr);
    ~TExportPluginsForm() override;

    QComboBox* ComboBox1() const { return m_comboBox1; }
    QLineEdit* FileNameEdit() const { return m_fileNameEdit; }
    QPushButton* SaveFileButton() const { return m_saveFileButton; }
    QCheckBox* CheckBox1() const { return m_checkBox1; }
    QProgressBar* ProgressBar() const { return m_progressBar; }
    QPushButton* Button1() const { return m_button1; }
    QPushButton* Button2() const { return m_button2; }
    QPushButton* SetupButton() const { return m_setupButton; }
    // The plug-in of list item Index; null outside the list.
    TPluginFunctions* Plugin(int index) const;

    void FormActivate() override;
    void ComboBox1Change(int index);
    void SaveFileButtonClick();
    void SetupButtonClick();
    // The export run on the active base; the dialog closes afterwards.
    void Button1Click();
    void FormClose() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateExportButton();

    QComboBox* m_comboBox1;
    QLineEdit* m_fileNameEdit;
    QPushButton* m_saveFileButton;
    QCheckBox* m_checkBox1;
    QProgressBar* m_progressBar;
    QPushButton* m_button1;
    QPushButton* m_button2;
    QPushButton* m_setupButton;
    std::vector<std::unique_ptr<TPluginFunctions>> m_plugins;
};
