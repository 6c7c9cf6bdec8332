// The script editor's window: keys and panels, the save check, the setup
// dialog and stored settings, the routines it gives scripts, a paused
// script's marks and watches, the add-watch dialog, and the roads into the
// editor from the main window and the film edit dialog.
#include "base/Win1251.h"
#include "ext/EditorDialogs.h"
#include "ext/IdeEditor.h"
#include "ext/SetupEditor.h"
#include "modal_kit.h"
#include "script_prompts.h"
#include "ui/Unit2.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

namespace {

const QString kPaused = QStringLiteral("var I: Integer; S: string; C: Char;\n"
                                       "  R: record A: Integer end;\n"
                                       "procedure Show(N: Integer);\n"
                                       "begin\n"
                                       "  Writeln('N=' + IntToStr(N));\n"
                                       "end;\n"
                                       "begin\n"
                                       "  I := 42; S := 'Сталкер'; C := 'A';\n"
                                       "  Show(I);\n"
                                       "  I := I + 1;\n"
                                       "end.\n");

// Sends only the press, synchronously; no release event follows.
void SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
}

} // namespace

class TestScriptEditor : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Shared by every editor this class creates; NewEditor resets it, so queued answers and
    // recorded texts never carry over between tests.
    TScriptPrompts m_prompts;

    std::unique_ptr<TEditor> NewEditor() {
        m_prompts = TScriptPrompts();
        auto e = std::make_unique<TEditor>(&m_prompts);
        // Returns the default text unchanged, so scripts that ask for input never block on a
        // dialog.
        e->InputQuery = [](const QString&, const QString&, const QString& text) {
            return std::optional<QString>(text);
        };
        return e;
    }
    // Writes the bytes exactly as given into the temporary folder, with no conversion, and returns
    // the full path.
    QString File(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // Runs Source with a breakpoint on Row; Act runs while it is paused there.
    void RunPaused(TEditor& e, const QString& source, int row, std::function<void()> act) {
        e.ed->setText(source);
        e.ed->setCursorPosition(row - 1, 0);
        e.BreakpointClick();
        TEditor* editor = &e;
        e.Debugger->OnPaused = [editor, act] {
            // Resetting the hook ends this closure: keep what it holds first.
            TEditor* ed = editor;
            std::function<void()> run = act;
            ed->Debugger->OnPaused = nullptr;
            // Deferred so that act runs from the paused wait's event loop, not inside the hook;
            // later pauses are no longer handled.
            QTimer::singleShot(0, [ed, run] {
                run();
                ed->ResetClick();
            });
        };
        e.RunClick();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Test mode plus the ini path in the temporary folder keep SaveSettings away from the
        // user's real settings, and let a second editor read what the first one wrote.
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }

    void layoutAndCaptions() {
        auto e = NewEditor();
        QCOMPARE(e->windowTitle(), QStringLiteral("Редактор скриптов - Kinolent"));
        // Every listed object name must exist as a child widget; the names are checked exactly as
        // spelled.
        for (const char* name :
             {"Log", "WatchListBox", "ed", "WebPage", "WebBar", "DebugOut", "StatusBar",
              "CompileButton", "StepButton", "TraceButton", "PauseButton", "RunButton",
              "EvaulateButton", "WatchButton", "BpxButton"})
            QVERIFY2(e->findChild<QWidget*>(QLatin1String(name)), name);
        QStringList groups;
        for (auto* g : e->findChildren<QGroupBox*>())
            groups << g->title();
        QVERIFY(groups.contains("System Messages : ") && groups.contains("Watch : ") &&
                groups.contains(" Принятая WEB-страница : ") && groups.contains("Debug Out : "));
        for (const char* item : {"CompileItem", "DecompileItem", "StepOverItem", "StepIntoItem",
                                 "PauseItem", "ResetItem", "RunItem", "EvaulateItem",
                                 "AddWatchItem", "BreakpointItem", "SetupItem"})
            QVERIFY2(e->Action(QLatin1String(item)), item);
        QCOMPARE(e->Action("DecompileItem")->text(), QStringLiteral("&Decompile"));
    }

    void compileMovesCaretAndLogs() {
        auto e = NewEditor();
        e->ed->setText("begin\n  Y := 1;\nend.");
        e->CompileClick();
        QVERIFY(e->Log->item(0)->text().startsWith("[Error] (2:3)"));
        int line, index;
        e->ed->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QCOMPARE(index, 2);
        e->ed->setText("var A: Integer;\nbegin\n  A := 0;\n  A := 1 div A;\nend.");
        e->RunClick();
        QVERIFY(e->Log->item(e->Log->count() - 1)->text().startsWith("Runtime Error: "));
        e->ed->getCursorPosition(&line, &index);
        QCOMPARE(line, 3);
        e->DecompileClick();
        QVERIFY(!e->DebugOut->toPlainText().isEmpty());
    }

    void pausedAtBreakpoint() {
        auto e = NewEditor();
        // Names are set before the run; RefreshWatches fills the list box with their idle lines.
        e->Debugger->WatchNames = {"I", "S", "C", "R", "Nope"};
        e->Debugger->RefreshWatches();
        QString caption;
        QStringList watches;
        QList<unsigned> marks;
        QString hint, caretWord;
        // Pauses on Show(I), after row 8 has set I, S and C.
        RunPaused(*e, kPaused, 9, [&] {
            caption = e->windowTitle();
            for (int i = 0; i < e->WatchListBox->count(); ++i)
                watches << e->WatchListBox->item(i)->text();
            // Line 9 holds the breakpoint and the script: red wins.
            marks << e->ed->markersAtLine(8) << e->ed->markersAtLine(7);
            // Index 3 is the space just after "I" in "  I := 42"; as with IdentifierAt, a caret
            // right after a word still picks that word.
            e->ed->setCursorPosition(7, 3);
            caretWord = e->CaretWord();
            // HintAt takes an absolute document position, hence the conversion from line and
            // index.
            hint = e->HintAt(int(e->ed->positionFromLineIndex(7, 3)));
        });
        QCOMPARE(caption, QStringLiteral("Editor - Paused"));
        // As in the debugger tests, the record R and the unknown Nope stay blank while paused.
        QCOMPARE(watches, (QStringList{"I = 42", "S = 'Сталкер'", "C = #A", "", ""}));
        QCOMPARE(marks.value(0), 0b110u);
        QCOMPARE(marks.value(1), 0u);
        QCOMPARE(caretWord, QStringLiteral("I"));
        QCOMPARE(hint, QStringLiteral("I = 42"));
        QCOMPARE(e->windowTitle(), QStringLiteral("Editor"));
        QCOMPARE(e->ed->markersAtLine(8), 0b110u);
        QVERIFY(e->HintAt(0).isEmpty());
    }

    void stepShowsActiveLineAndWriteln() {
        auto e = NewEditor();
        e->ed->setText(kPaused);
        QList<unsigned> marks;
        // Each pause records the marks on the active line (made 0-based), then schedules the next
        // step, so the run walks to its end.
        e->Debugger->OnPaused = [&] {
            marks << e->ed->markersAtLine(e->Debugger->ActiveLine - 1);
            QTimer::singleShot(0, [&] { e->StepOverClick(); });
        };
        e->StepOverClick();
        QCOMPARE(marks.value(0), 0b1u); // the active line alone: blue
        // Writeln output goes to DebugOut; Show prints N=42 once.
        QCOMPARE(e->DebugOut->toPlainText(), QStringLiteral("N=42"));
        QCOMPARE(e->Log->item(e->Log->count() - 1)->text(), QStringLiteral("Succesfully Execute"));
    }

    void routines() {
        auto e = NewEditor();
        QStringList asked;
        // Records each call as caption|prompt|default text and always answers with the same word.
        e->InputQuery = [&](const QString& caption, const QString& prompt, const QString& text) {
            asked << caption + "|" + prompt + "|" + text;
            return std::optional<QString>(QStringLiteral("ответ"));
        };
        e->ed->setText("var S, T: string; L: TStringList;\n"
                       "begin\n"
                       "  readln(S); T := Input('Cap', 'Prompt', 'def');\n"
                       "  Writeln(S + '/' + T);\n"
                       "  L := TStringList.Create; L.Add('first'); L.Add('второй'); L.Add('x');\n"
                       "  ShowWEBPage(L); SetWEBPos(3, 1); L.Free;\n"
                       "end.");
        e->RunClick();
        // readln asks with caption "Script" and empty prompt and default; Input passes its three
        // arguments as given.
        QCOMPARE(asked, (QStringList{"Script||", "Cap|Prompt|def"}));
        QCOMPARE(e->DebugOut->toPlainText(), QStringLiteral("ответ/ответ"));
        // ShowWEBPage puts the list's lines into WebPage in order.
        QCOMPARE(e->WebPage->toPlainText(), QStringLiteral("first\nвторой\nx"));
        QTextCursor c = e->WebPage->textCursor();
        // SetWEBPos(3, 1) leaves the caret in block 1 at offset 2, and the bar shows "2:3".
        QCOMPARE(c.blockNumber(), 1);
        QCOMPARE(c.positionInBlock(), 2);
        QCOMPARE(e->WebBar->currentMessage(), QStringLiteral("2:3"));
        // Outside the page the caret goes to its nearest place.
        e->ed->setText("var L: TStringList;\nbegin\n  L := TStringList.Create; L.Add('ab');\n"
                       "  ShowWEBPage(L); SetWEBPos(99, 99); L.Free;\nend.");
        // With one line "ab", the position (99, 99) ends up at block 0, offset 2, the end of that
        // line.
        e->RunClick();
        c = e->WebPage->textCursor();
        QCOMPARE(c.blockNumber(), 0);
        QCOMPARE(c.positionInBlock(), 2);
    }

    void keys() {
        auto e = NewEditor();
        e->ed->setText("alpha beta alpha");
        // Ctrl+Q only arms the prefix; the following key decides what happens.
        SendKey(e->ed, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(e->CtrlQPrefix);
        // Ctrl+Q then Ctrl+A opens the replace dialog and clears the prefix instead of selecting
        // all.
        SendKey(e->ed, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(!e->CtrlQPrefix);
        auto* replace = e->findChild<TFindDialog*>("ReplaceDialog");
        QVERIFY(replace && replace->isVisible());
        QVERIFY(!e->ed->hasSelectedText()); // the Ctrl+A was taken
        replace->FindEdit->setText("alpha");
        replace->ReplaceEdit->setText("gamma");
        // ReplaceAll returns the number of replacements: both "alpha"s.
        QCOMPARE(replace->ReplaceAll(), 2);
        QCOMPARE(e->ed->text(), QStringLiteral("gamma beta gamma"));
        replace->hide();

        // Another key cancels the prefix: Ctrl+A then selects all.
        SendKey(e->ed, Qt::Key_Q, Qt::ControlModifier);
        SendKey(e->ed, Qt::Key_Right);
        QVERIFY(!e->CtrlQPrefix);

        QCOMPARE(e->InsertPanel->text(), QStringLiteral("Insert"));
        // Insert alone toggles overwrite mode, and the status panel follows it.
        SendKey(e->ed, Qt::Key_Insert);
        QVERIFY(e->ed->overwriteMode());
        QCOMPARE(e->InsertPanel->text(), QStringLiteral("Overwrite"));
        // With Shift held, Insert does not toggle, so the panel keeps its text.
        SendKey(e->ed, Qt::Key_Insert, Qt::ShiftModifier); // not the toggle
        QCOMPARE(e->InsertPanel->text(), QStringLiteral("Overwrite"));

        SendKey(e->ed, Qt::Key_F, Qt::ControlModifier);
        auto* find = e->findChild<TFindDialog*>("FindDialog");
        QVERIFY(find && find->isVisible());
        e->ed->setCursorPosition(0, 0);
        find->FindEdit->setText("GAMMA");
        // Matching ignores case unless CaseCheck is ticked; an empty search text finds nothing.
        QVERIFY(find->FindNext());
        find->CaseCheck->setChecked(true);
        QVERIFY(!find->FindNext());
        find->FindEdit->clear();
        QVERIFY(!find->FindNext());
    }

    // answer is the reply to the save question. saveAs is "saved" for a chosen file name, "" for a
    // cancelled save dialog, and "-" when no save dialog is expected. cleared is whether NewClick
    // emptied the text.
    void saveCheck_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveAs");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("yes, saved") << int(TModalResult::Yes) << "saved" << true;
        QTest::newRow("yes, dialog cancelled") << int(TModalResult::Yes) << "" << false;
        QTest::newRow("no") << int(TModalResult::No) << "-" << true;
        QTest::newRow("cancel") << int(TModalResult::Cancel) << "-" << false;
    }
    void saveCheck() {
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, cleared);
        auto e = NewEditor();
        e->ed->setText("begin end.");
        // setText marks the text modified, which is what makes NewClick ask.
        QVERIFY(e->ed->isModified());
        m_prompts.Answers = {TModalResult(answer)};
        const QString target = m_dir.filePath(saveAs);
        // The queued file name is empty when the save dialog is cancelled; a cancel keeps the text
        // as it is.
        if (saveAs != "-")
            m_prompts.Files = {saveAs.isEmpty() ? QString() : target};
        e->NewClick();
        QCOMPARE(m_prompts.Texts.value(0), QStringLiteral("File has not been saved, save now?"));
        QCOMPARE(e->ed->text().isEmpty(), cleared);
        if (saveAs == "saved") {
            // The chosen name is saved with ".kvs" added.
            QFile f(target + ".kvs");
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("begin end."));
        }
        // Unmodified text goes on without a question.
        m_prompts.Texts.clear();
        // With the modified flag off, NewClick must not ask at all.
        e->ed->setModified(false);
        e->NewClick();
        QVERIFY(m_prompts.Texts.isEmpty());
    }

    void filesInWindows1251() {
        auto e = NewEditor();
        // A single-byte Windows-1251 file; it must load as the Cyrillic text below.
        const QString path = File("cp.kvs", QByteArray("// \xCF\xF0\xE8\xEC\xE5\xF0"));
        QVERIFY(e->LoadFile(path));
        QCOMPARE(e->ed->text(), QStringLiteral("// Пример"));
        QCOMPARE(e->FileName, path);
        // A character the code page lacks: asked first, No keeps the file.
        e->ed->setText("// 漢");
        m_prompts.Answers = {TModalResult::No};
        // Answering No to the code-page question makes SaveClick return false and leaves the
        // file's bytes untouched.
        QVERIFY(!e->SaveClick());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("// \xCF\xF0\xE8\xEC\xE5\xF0"));
        // A missing file: a message, the text stays.
        QVERIFY(!e->LoadFile(m_dir.filePath("none.kvs")));
        QCOMPARE(e->ed->text(), QStringLiteral("// 漢"));
        QVERIFY(m_prompts.Texts.last().contains("none.kvs"));
    }

    // A script is read as UTF-8 when it has a byte-order mark or is valid
    // UTF-8 with non-ASCII bytes, otherwise as Windows-1251; saving keeps
    // the encoding it was read in.
    void filesKeepTheirEncoding_data() {
        // Each row gives the file's bytes, the text they must load as, and the bytes after
        // appending "!" and saving.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("saved"); // after adding "!" at the end
        const QString ru = QStringLiteral("// Сталкер ё");
        QTest::newRow("Windows-1251") << Win1251::Encode(ru) << ru << Win1251::Encode(ru + "!");
        QTest::newRow("UTF-8") << ru.toUtf8() << ru << (ru + "!").toUtf8();
        const QByteArray bom("\xEF\xBB\xBF");
        QTest::newRow("UTF-8 with a byte-order mark")
            << bom + ru.toUtf8() << ru << bom + (ru + "!").toUtf8();
        QTest::newRow("ASCII") << QByteArray("begin end.") << QStringLiteral("begin end.")
                               << QByteArray("begin end.!");
        // A byte that cannot stand alone in UTF-8 reads as Windows-1251.
        QTest::newRow("Windows-1251, not valid UTF-8")
            << QByteArray("'\xD0'") << QStringLiteral("'Р'") << QByteArray("'\xD0'!");
    }
    void filesKeepTheirEncoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QByteArray, saved);
        auto e = NewEditor();
        const QString path = File("enc.kvs", bytes);
        QVERIFY(e->LoadFile(path));
        QCOMPARE(e->ed->text(), text);
        // Appends at the very end; the saved rows expect "!" with no newline before it.
        e->ed->append(QStringLiteral("!"));
        QVERIFY(e->SaveClick());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), saved);
        // A new text is Windows-1251 again.
        e->NewClick();
        e->ed->setText(QStringLiteral("// ё"));
        // The new text has no file name, so the save dialog's queued answer supplies it.
        m_prompts.Files = {m_dir.filePath("new.kvs")};
        QVERIFY(e->SaveClick());
        QFile n(m_dir.filePath("new.kvs"));
        QVERIFY(n.open(QIODevice::ReadOnly));
        QCOMPARE(n.readAll(), QByteArray("// \xB8"));
    }

    void emptyEditorOffersOpen() {
        auto e = NewEditor();
        const QString path = File("open.kvs", "begin end.");
        m_prompts.Files = {path};
        // Showing an empty editor offers the open dialog. This happens after show returns, so QTRY
        // waits for FileName to change.
        e->show();
        QTRY_COMPARE(e->FileName, path);
        QCOMPARE(e->ed->text(), QStringLiteral("begin end."));
        e->close();
    }

    void watchListKeysAndAddWatch() {
        auto e = NewEditor();
        e->ed->setText("begin end.");
        for (const char* name : {"A", "B", "C"}) {
            // The same add-watch form is reused for each name; each AddClick appends one watch.
            e->AddWatchForm().WatchEdit->setText(QLatin1String(name));
            e->AddWatchForm().AddClick();
        }
        QCOMPARE(e->WatchListBox->count(), 3);
        QCOMPARE(e->WatchListBox->item(1)->text(), QStringLiteral("B: Unknown variable"));
        e->WatchListBox->setCurrentRow(1);
        // Delete on the selected row removes both the name and its line, so "C" moves up to row 1.
        SendKey(e->WatchListBox, Qt::Key_Delete);
        QCOMPARE(e->Debugger->WatchNames, (QStringList{"A", "C"}));
        QCOMPARE(e->WatchListBox->item(1)->text(), QStringLiteral("C: Unknown variable"));
        QCOMPARE(e->WatchListBox->count(), 2);

        // From the caret: the word becomes a watch at once.
        e->ed->setText("var Total: Integer;\nbegin end.");
        // Index 6 falls inside "Total" on "var Total: Integer;"; a word at the caret is added
        // directly, without the dialog.
        e->ed->setCursorPosition(0, 6);
        e->AddWatchClick();
        QCOMPARE(e->Debugger->WatchNames.last(), QStringLiteral("Total"));
        QCOMPARE(e->WatchListBox->item(2)->text(), QStringLiteral("Total: Unknown variable"));

        // Without a word at the caret the dialog opens; "Add Watch" on an
        // empty field still adds one watch.
        e->ed->setText("begin\n\nend.");
        e->ed->setCursorPosition(1, 0);
        // The handler runs once the dialog is shown modally, and presses the button with that
        // exact text.
        WhenModal<TAddWatchForm>([](TAddWatchForm* form) {
            QVERIFY(form->WatchEdit->text().isEmpty());
            for (QPushButton* b : form->findChildren<QPushButton*>())
                if (b->text() == QLatin1String("Add Watch"))
                    b->click();
        });
        e->AddWatchClick();
        QCOMPARE(e->Debugger->WatchNames.size(), 4);
        QCOMPARE(e->WatchListBox->count(), 4);
        // An empty name still gives a line, with nothing before the colon.
        QCOMPARE(e->WatchListBox->item(3)->text(), QStringLiteral(": Unknown variable"));
        // Removed so that the watches added while paused start again at index 3.
        e->Debugger->RemoveWatch(3);

        // While paused: the dialog's first line, then the refreshed one.
        QStringList lines;
        // Pauses on row 4, "X := 4;", so X is 3.
        RunPaused(*e,
                  "var X: Integer; Rec: record A: Integer end;\nbegin\n  X := 3;\n  X := 4;\n"
                  "end.",
                  4, [&] {
                      for (const char* name : {"X", "Rec", "Nope"}) {
                          e->AddWatchForm().WatchEdit->setText(QLatin1String(name));
                          e->AddWatchForm().AddClick();
                          // While paused, the dialog adds "name: value", or the reason when there
                          // is no value. RefreshWatches then rewrites X's line at index 3 as "X =
                          // 3".
                          lines << e->WatchListBox->item(e->WatchListBox->count() - 1)->text();
                      }
                      e->Debugger->RefreshWatches();
                      lines << e->WatchListBox->item(3)->text();
                      // The evaluate form finds X from the lower-case "x" and shows only the
                      // value.
                      TEvaulateForm eval(*e->Debugger, e.get());
                      eval.ExpressionBox->setEditText("x");
                      eval.Evaluate();
                      lines << eval.ResultMemo->toPlainText();
                  });
        QCOMPARE(lines, (QStringList{"X: 3", "Rec: Unknown type", "Nope: Unknown variable", "X = 3",
                                     "3"}));
    }

    void setupCancelAndOkAndRestart() {
        auto e = NewEditor();
        // Copied so the cancelled round can be checked as leaving Styles unchanged.
        const TEditorStyles before = e->Styles;
        for (bool ok : {false, true}) {
            // The first round cancels and the second accepts. The stubs stand in for the colour
            // and font choosers, so no real dialog opens.
            WhenModal<TSetupEditForm>([ok](TSetupEditForm* f) {
                f->ChooseColor = [](const QColor&) { return QColor(Qt::yellow); };
                f->ChooseFontStyle = [](THighlightAttr& a) {
                    a.Bold = false;
                    a.Underline = true;
                    a.Foreground = Qt::darkGreen;
                    return true;
                };
                f->ListBox->setCurrentRow(2); // keywords
                f->FontClick();
                f->ListBox->setCurrentRow(0); // the base background
                f->ColorClick();
                // The dialog's preview lexer shows the new background before the dialog is
                // accepted.
                QCOMPARE(f->PasSyn->paper(QsciLexerPascal::Default), QColor(Qt::yellow));
                ok ? f->accept() : f->reject();
            });
            e->SetupClick();
            if (!ok)
                QVERIFY(e->Styles == before);
        }
        // After OK, the keyword font and the base background are stored in Styles, and the
        // editor's own lexer uses them.
        QCOMPARE(e->Styles.Attr[attrKey].Foreground, QColor(Qt::darkGreen));
        QVERIFY(e->Styles.Attr[attrKey].Underline && !e->Styles.Attr[attrKey].Bold);
        QCOMPARE(e->Styles.Attr[attrSpace].Background, QColor(Qt::yellow));
        QCOMPARE(e->ed->lexer()->color(QsciLexerPascal::Keyword), QColor(Qt::darkGreen));
        e->Panel1->setSizes({100, 500});
        const QList<int> sizes = e->Panel1->sizes();
        // Writes the styles and the splitter state into the ini file set up in initTestCase.
        e->SaveSettings();

        // A fresh editor reads those settings back: same styles, same splitter state, and keyword
        // paper yellow as well, so the base background reaches the keyword style.
        auto again = NewEditor();
        QVERIFY(again->Styles == e->Styles);
        QCOMPARE(again->Panel1->saveState(), e->Panel1->saveState());
        QCOMPARE(again->ed->lexer()->paper(QsciLexerPascal::Keyword), QColor(Qt::yellow));
    }

    void reachedFromMainWindowAndFilmDialog() {
        TScriptPrompts prompts;
        auto form = NewScriptedForm(prompts);
        QVERIFY(form->Command("ScriptEditorMenuItem")->isEnabled());
        const QString path = File("film.kvs", "begin\nend.");
        TEditFilmDlg* dlg = form->EditFilmDialog();
        // The dialog lists scripts from the temporary folder, which holds film.kvs, so the list is
        // not empty and the edit button is enabled.
        dlg->ScriptFolders = {m_dir.path()};
        dlg->BuildScriptList();
        QVERIFY(dlg->EditButton->isEnabled());
        // Selects the row whose stored path is the file just written.
        dlg->ScriptsListBox->setCurrentRow(dlg->ScriptFiles.indexOf(path));
        QString seen;
        // Records the opened editor's file and text, then closes it so the modal call returns.
        WhenModal<TEditor>([&](TEditor* e) {
            seen = e->FileName + "|" + e->ed->text();
            e->close();
        });
        dlg->EditButtonClick();
        QCOMPARE(seen, path + "|begin\nend.");

        // The menu item shows the same editor, its script still loaded.
        WhenModal<TEditor>([&](TEditor* e) {
            seen = e->FileName;
            e->close();
        });
        form->Command("ScriptEditorMenuItem")->trigger();
        QCOMPARE(seen, path);
        // No prompt appeared that the test had not queued.
        QVERIFY(!prompts.Unexpected);
    }

    void screenshot() {
        // Runs only when KINO_SCREENSHOT names a target image file.
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        auto e = NewEditor();
        e->resize(1100, 760);
        e->FileName = "film.kvs";
        e->Debugger->WatchNames = {"I", "S", "C"};
        e->show();
        bool saved = false;
        // Pauses on row 10. The wait lets the window repaint the selection before it is grabbed.
        RunPaused(*e, kPaused, 10, [&] {
            e->WatchListBox->setCurrentRow(0);
            QTest::qWait(200);
            saved = e->grab().save(target);
        });
        QVERIFY(saved);
    }
};

QTEST_MAIN(TestScriptEditor)
#include "tst_scripteditor.moc"
