#pragma once
// The questions and file dialogs of the main window. The core's prompts plus
// the open dialog; the main window asks through this interface only, so tests
// answer from a script.
#include "base/Host.h"

class QWidget;

class TWindowPrompts : public TPrompts {
public:
    // An open dialog; an empty result means cancelled.
    virtual QString ChooseOpenFile(const QString& caption, const QString& folder,
                                   const QString& filter) = 0;
};

// The prompts as the user sees them: message boxes with their Russian texts
// and file dialogs, parented to the main window.
class TQtPrompts : public TWindowPrompts {
public:
    explicit TQtPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
    TReadErrorChoice ReadError(const TReadErrorReport& report) override;
    QString ChooseSaveFile(const QString& caption, const QString& folder,
                           const QString& filter) override;
    QString ChooseOpenFile(const QString& caption, const QString& folder,
                           const QString& filter) override;

private:
    QWidget* m_parent;
};

// The filters of the base file dialogs in the form "Name|*.ext|..." turned
// into the file dialog's "Name (*.ext);;..." form.
QString DialogFilter(const QString& pipeFilter);
