#pragma once
// Scripted answers for the main window's questions and file dialogs.
#include "ui/Prompts.h"
#include "ui/Unit1.h"

#include <QStringList>
#include <deque>
#include <memory>

// Answers the window's questions and file dialogs from a script and keeps
// every text asked. An unscripted question fails the test.
class TScriptPrompts : public TWindowPrompts {
public:
    QStringList Texts;
    std::deque<TModalResult> Answers;
    std::deque<QString> Files; // save and open dialogs, in order; "" cancels
    QStringList DialogFolders;
    bool Unexpected = false;

    TModalResult MessageDlg(const QString& text, TMsgDlgType, TMsgDlgButtons buttons) override {
        Texts << text;
        if (!Answers.empty()) {
            const TModalResult answer = Answers.front();
            Answers.pop_front();
            return answer;
        }
        if (buttons == mbOK)
            return TModalResult::OK;
        Unexpected = true;
        return TModalResult::No;
    }
    TReadErrorChoice ReadError(const TReadErrorReport&) override {
        Texts << QStringLiteral("<read error>");
        return TReadErrorChoice::Stop;
    }
    QString ChooseSaveFile(const QString&, const QString& folder, const QString&) override {
        return NextFile(folder);
    }
    QString ChooseOpenFile(const QString&, const QString& folder, const QString&) override {
        return NextFile(folder);
    }

private:
    QString NextFile(const QString& folder) {
        DialogFolders << folder;
        if (Files.empty()) {
            Unexpected = true;
            return {};
        }
        const QString file = Files.front();
        Files.pop_front();
        return file;
    }
};

// A main window asking Prompts (reset to an empty script), with no Ctrl key
// held at start and no tray.
inline std::unique_ptr<TForm1> NewScriptedForm(TScriptPrompts& prompts) {
    prompts = TScriptPrompts();
    auto form = std::make_unique<TForm1>(&prompts);
    form->CtrlHeld = [] { return false; };
    form->TrayAvailable = false;
    return form;
}
