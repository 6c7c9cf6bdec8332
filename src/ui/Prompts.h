#pragma once
// The questions and file dialogs of the main window: the core's prompts plus
// the open dialog. The main window asks through this interface only, so
// tests answer from a script.
#include "base/Host.h"
#include "base/gui/WidgetPrompts.h"

class QWidget;

class TWindowPrompts : public TPrompts {
public:
    // An open dialog; an empty result means cancelled.
    virtual QString ChooseOpenFile(const QString& caption, const QString& folder,
                                   const QString& filter) = 0;
};

// The prompts as the user sees them: the core's message boxes and read-error
// dialog, and file dialogs, all over the main window. File filters come in
// the "Name|*.ext|..." form of the design.
class TQtPrompts : public TWindowPrompts {
public:
    explicit TQtPrompts(QWidget* parent = nullptr) : m_parent(parent), m_widgets(parent) {}

    TModalResult MessageDlg(const QString& text, TMsgDlgType type,
                            TMsgDlgButtons buttons) override {
        return m_widgets.MessageDlg(text, type, buttons);
    }
    TReadErrorChoice ReadError(const TReadErrorReport& report) override {
        return m_widgets.ReadError(report);
    }
    QString ChooseSaveFile(const QString& caption, const QString& folder,
                           const QString& filter) override;
    QString ChooseOpenFile(const QString& caption, const QString& folder,
                           const QString& filter) override;

private:
    QWidget* m_parent;
    TWidgetPrompts m_widgets;
};

// "Name|*.ext|..." as the file dialog's "Name (*.ext);;...".
QString DialogFilter(const QString& pipeFilter);
