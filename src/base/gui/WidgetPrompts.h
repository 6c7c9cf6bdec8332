#pragma once
// The prompts of the core as the program shows them: message boxes, the
// read-error dialog and the save dialog, centred on the main window.
#include "base/Host.h"

class Exception;

class QWidget;

class TWidgetPrompts : public TPrompts {
public:
    explicit TWidgetPrompts(QWidget* mainWindow = nullptr) : m_parent(mainWindow) {}

    TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
    TReadErrorChoice ReadError(const TReadErrorReport& report) override;
    QString ChooseSaveFile(const QString& caption, const QString& folder,
                           const QString& filter) override;

private:
    QWidget* m_parent;
};

// The text of an error for the user. A failed file operation is worded in
// Russian with its file and reason (not found, no permission, a folder, disk
// full, ...) in place of the system's English; any other error keeps its
// message.
QString FileErrorText(const Exception& error);
// Why a file operation failed, in Russian, from the system's error number;
// empty for a number without a text here.
QString FileReason(int error);
