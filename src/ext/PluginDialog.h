#pragma once
// What the export and import dialogs share: a plug-in list whose choice is
// kept from one showing to the next, the US keyboard layout while open, a
// run that cannot be closed midway, and the folder their file dialog
// remembers.
#include <QDialog>
#include <QPointer>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class QComboBox;
class THost;
class TPrompts;

class TPluginDialog : public QDialog {
    Q_OBJECT
public:
    // The plug-in chosen last, -1 before any.
    int LastIndex = -1;

    void reject() override;
    // Closing lets the plug-ins go.
    void done(int result) override;

    virtual void FormActivate() = 0;
    virtual void FormClose() = 0;

protected:
    // Host (keyboard layout) and prompts are not owned; null gives none and
    // message boxes.
    TPluginDialog(QWidget* parent, THost* host, TPrompts* prompts, const QString& objectName,
                  const QString& caption);
    ~TPluginDialog() override;

    TPrompts& Prompts() const { return *m_prompts; }
    // On activation, after the list is filled: the remembered choice while it
    // is inside the list, else the first item; the US layout switched on;
    // a cut plug-in text said once.
    void ActivateList(QComboBox* list, bool textCut);
    // On closing: the layout of before.
    void RestoreLayout();
    // The folder the file dialog starts in, and remembering the chosen one.
    QString StartFolder(const char* valueName) const;
    void RememberFolder(const char* valueName, const QString& fileName) const;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // While it lives the dialog runs its plug-in: it cannot be closed and
    // these controls are off. However the run ends, even by a failure that
    // only the event loop catches, each control gets its state of before
    // and the dialog can close again.
    class TRunScope {
    public:
        TRunScope(TPluginDialog& dialog, std::initializer_list<QWidget*> controls);
        ~TRunScope();
        TRunScope(const TRunScope&) = delete;
        TRunScope& operator=(const TRunScope&) = delete;

    private:
        TPluginDialog& m_dialog;
        std::vector<std::pair<QPointer<QWidget>, bool>> m_controls;
    };

    bool m_running = false;

private:
    THost* m_host;
    TPrompts* m_prompts;
    std::unique_ptr<TPrompts> m_ownPrompts;
    QString m_savedLayout;
    bool m_open = false;
};
