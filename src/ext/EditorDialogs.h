#pragma once
// The small dialogs of the script editor: adding a watch, evaluating a
// variable, and finding or replacing in the script text.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QsciScintilla;
class TScriptDebugger;

class TAddWatchForm : public QDialog {
    Q_OBJECT
public:
    TAddWatchForm(TScriptDebugger& debugger, QWidget* parent = nullptr);
    // The watched names (the debugger keeps them with their lines).
    QStringList& WatchNames();
    QLineEdit* WatchEdit = nullptr;
    QPushButton* AddButton = nullptr;
    // Adds the typed name as one watch, empties the field and closes.
    void AddClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TScriptDebugger& m_debugger;
};

class TEvaulateForm : public QDialog {
    Q_OBJECT
public:
    TEvaulateForm(const TScriptDebugger& debugger, QWidget* parent = nullptr);
    QComboBox* ExpressionBox = nullptr;
    QPlainTextEdit* ResultMemo = nullptr;
    void Evaluate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const TScriptDebugger& m_debugger;
};

// Find (forward or backward) or replace (forward, once or all) in a text.
class TFindDialog : public QDialog {
    Q_OBJECT
public:
    TFindDialog(QsciScintilla& text, bool replace, QWidget* parent = nullptr);
    QLineEdit* FindEdit = nullptr;
    QLineEdit* ReplaceEdit = nullptr; // replace dialog only
    QCheckBox* CaseCheck = nullptr;
    QCheckBox* WordCheck = nullptr;
    QRadioButton* BackwardRadio = nullptr; // find dialog only
    // True when a match was found (and selected).
    bool FindNext();
    // Replaces the selected match, then selects the next one.
    bool ReplaceOnce();
    // The number of replacements.
    int ReplaceAll();

private:
    bool Search(bool forward);
    QsciScintilla& m_text;
};
