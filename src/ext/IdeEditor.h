#pragma once
// The script editor and debugger: the user writes, compiles, runs and steps
// look-up scripts here, with the same routines the film edit dialog offers
// them. The debugger state lives in TScriptDebugger; this window shows it.
#include "ext/EditorHighlight.h"
#include "ext/script/MyCompiler.h"
#include "ext/script/ScriptDebugger.h"
#include "ext/script/ScriptFile.h"

#include <QDialog>
#include <QPersistentModelIndex>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class QsciScintilla;
class TAddWatchForm;
class TEvaulateForm;
class TFindDialog;
class TSetupEditForm;
class TWindowPrompts;

class TEditor : public QDialog {
    Q_OBJECT
public:
    // Prompts are not owned; null gives message boxes and file dialogs.
    explicit TEditor(TWindowPrompts* prompts = nullptr, QWidget* parent = nullptr);
    ~TEditor() override;

    std::unique_ptr<TCompiler> Compiler;
    std::unique_ptr<TScriptDebugger> Debugger;
    // The title picker node under which MovieTreeAdd puts items.
    QPersistentModelIndex CurrentGroup;
    QString FileName;
    // How FileName was written; a save keeps it. New texts are Windows-1251.
    ScriptFile::TEncoding FileEncoding = ScriptFile::TEncoding::Win1251;
    // Set after Ctrl+Q in the text, waiting for Ctrl+A.
    bool CtrlQPrefix = false;
    // The input boxes of readln and Input (tests answer them); no value is
    // a cancelled box.
    std::function<std::optional<QString>(const QString& caption, const QString& prompt,
                                         const QString& text)>
        InputQuery;
    // The highlighter's seven attributes as the text shows them.
    TEditorStyles Styles;

    // ---- Components by their names.
    QToolBar* ToolBar = nullptr;
    QToolButton *CompileButton = nullptr, *StepButton = nullptr, *TraceButton = nullptr,
                *PauseButton = nullptr, *RunButton = nullptr, *EvaulateButton = nullptr,
                *WatchButton = nullptr, *BpxButton = nullptr;
    QListWidget* Log = nullptr;
    QListWidget* WatchListBox = nullptr;
    QsciScintilla* ed = nullptr;
    QGroupBox* WebGroupBox = nullptr;
    QPlainTextEdit* WebPage = nullptr;
    QStatusBar* WebBar = nullptr;
    QGroupBox* DebugGroupBox = nullptr;
    QPlainTextEdit* DebugOut = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* CaretPanel = nullptr;
    QLabel* InsertPanel = nullptr;
    QMenu* EdPopup = nullptr;
    QSplitter *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr;

    // Loads a script file into the text (the film edit dialog's entry): a
    // clear message and the text unchanged when it cannot be read.
    bool LoadFile(const QString& path);
    // Opens the editor modally on that script.
    void EditScriptFile(const QString& path);
    QAction* Action(const QString& name) const;

    // ---- Commands of the menu and tool bar.
    void NewClick();
    void OpenClick();
    bool SaveClick();
    bool SaveAsClick();
    void CompileClick();
    void DecompileClick();
    void StepOverClick();
    void StepIntoClick();
    void PauseClick();
    void ResetClick();
    void RunClick();
    void EvaulateClick();
    void AddWatchClick();
    void BreakpointClick();
    void SetupClick();
    void FindClick();
    void ReplaceClick();
    // Whether New and Open may go on (the save question).
    bool SaveCheck();
    // The word at the caret; empty without one.
    QString CaretWord() const;
    // The value hint for the word at a position of the text.
    QString HintAt(int position) const;
    // The editor's dialogs, made on first use and kept.
    TAddWatchForm& AddWatchForm();
    TEvaulateForm& EvaulateForm();
    TSetupEditForm& SetupEditForm();

    // The settings in "Position2": splitters and highlighter attributes.
    void LoadSettings();
    void SaveSettings() const;
    void ApplyStyles();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateLayout();
    void CreateActions();
    void CreateRoutines();
    void BindDebugger();
    QByteArray Source() const;
    bool WriteFile(const QString& path);
    void SetCaret(int row, int col);
    void RefreshMarks();
    void RefreshWatchList();
    void RefreshLog();
    void FinishPendingClose();
    void UpdateCaretPanel();
    void UpdateInsertPanel();
    bool EdKey(QKeyEvent* key);
    bool WatchKey(QKeyEvent* key);
    std::optional<QString> Ask(const QString& caption, const QString& prompt, const QString& text);
    QString ScriptsFolder() const;

    TWindowPrompts* m_prompts;
    std::unique_ptr<TWindowPrompts> m_ownPrompts;
    TAddWatchForm* m_addWatch = nullptr;
    TEvaulateForm* m_evaluate = nullptr;
    TSetupEditForm* m_setupEdit = nullptr;
    TFindDialog* m_find = nullptr;
    TFindDialog* m_replace = nullptr;
    QList<int> m_painted; // lines carrying the white-text indicator
    // Exit while a script runs: the window closes once the run has ended.
    bool m_closePending = false;
};

// The one editor of the program, made on first use under Owner, asking
// Prompts (not owned).
extern TEditor* Editor;
TEditor& EditorFor(QWidget* owner, TWindowPrompts* prompts);
