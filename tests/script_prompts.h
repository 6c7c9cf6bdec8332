#pragma once
// Scripted answers for the main window's questions and file dialogs.
#include "base/FilmClass.h"
#include "ui/Prompts.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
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

// A test of the main window in a home of its own, so nothing of the real
// user's is read or written: the window, its scripted prompts, its commands.
class TScriptedWindowTest : public QObject {
protected:
    QTemporaryDir m_home;
    TScriptPrompts m_prompts;
    std::unique_ptr<TForm1> m_form;

    TForm1& Form() { return *m_form; }
    QAction* Command(const char* name) { return Form().Command(QString::fromLatin1(name)); }

    // For initTestCase: the user's folders and settings inside the home.
    bool UseOwnHome() {
        if (!m_home.isValid())
            return false;
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath("share").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toUtf8());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_home.filePath("ini"));
        return true;
    }
    // For cleanup: no question went unanswered; the open bases close
    // without one.
    void DropForm() {
        QVERIFY2(!m_prompts.Unexpected, qPrintable(m_prompts.Texts.join(" | ")));
        for (TFilmClass* base : Form().OpenBases())
            base->SetModified(false);
        m_form.reset();
    }
};
