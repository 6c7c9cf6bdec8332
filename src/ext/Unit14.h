#pragma once
// The import dialog: lists the import plug-ins of "plugins/import", lets the
// user pick the source and adds the films the chosen plug-in delivers to the
// active base.
#include "ext/PluginDialog.h"
#include "ext/PluginImport.h"

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class THost;
class TPrompts;

class TImportPluginsForm : public TPluginDialog {
    Q_OBJECT
public:
    explicit TImportPluginsForm(QWidget* parent = nullptr, THost* host = nullptr,
                                TPrompts* prompts = nullptr);
    ~TImportPluginsForm() override;

    QComboBox* ComboBox1() const { return m_comboBox1; }
    QLineEdit* Edit1() const { return m_edit1; }
    QPushButton* OpenFileButton() const { return m_openFileButton; }
    QProgressBar* ProgressBar1() const { return m_progressBar1; }
    QPushButton* ImportButton() const { return m_importButton; }
    QPushButton* CloseButton() const { return m_closeButton; }
    const std::vector<TPlugins>& Plugins() const { return m_plugins; }
    // The open dialog's filter, "Name|mask|...|All files|*.*".
    const QString& Filter() const { return m_filter; }

    // The open dialog (caption, folder, filter, preselected entry); a file
    // dialog unless a test sets another. Empty means cancelled.
    std::function<QString(const QString&, const QString&, const QString&, int)> ChooseOpenFile;

    void FormActivate() override;
    void ComboBox1Change(int index);
    void Edit1Change();
    void OpenFileButtonClick();
    void ImportButtonClick();
    void FormClose() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const TPlugins* Chosen() const;

    QComboBox* m_comboBox1;
    QLineEdit* m_edit1;
    QPushButton* m_openFileButton;
    QProgressBar* m_progressBar1;
    QPushButton* m_importButton;
    QPushButton* m_closeButton;
    std::vector<TPlugins> m_plugins;
    QString m_filter;
};
